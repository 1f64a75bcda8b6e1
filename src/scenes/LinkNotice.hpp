#pragma once
// The notice "LinkNotice" near the top of a screen that tells the player a link could not be opened
// ("No store on this device", "No browser to open the link", ...): the text shows on the card
// "LinkNoticeCard" for 2.5 s of real time. While the notice object is active it is the link opener's
// notice (platform/os/Os.hpp). Built while a scene is built (main thread).
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace scenes {

inline constexpr float kLinkNoticeSeconds = 2.5f;

platform::GameObject& buildLinkNotice(platform::World& world, platform::GameObject& canvas);

}  // namespace scenes

#pragma once
// Loads one of the publisher's pictures (a consent page, the splash) into a scene object: the picture is
// requested at `address` (a file:// address of the shipped-asset folder), decoded (PNG or JPEG) and, when
// the object has an Image, the Image is enabled and shows it as a sprite of the whole picture, pivot at
// the centre, 128 pixels per unit. A failed request writes "filenotfound" followed by the error text; a
// picture that does not decode is refused (platform/render/OutsidePictures.hpp: one line, and the address
// is not read again in this run); either way the object stays as laid out and `done` hears nullptr. A target
// destroyed meanwhile is left alone. Runs as a routine of the calling script (it ends with that script's
// object); main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
class GameObject;
class Sprite;
class World;
}  // namespace platform

namespace ads {

using PictureLoaded = std::function<void(const std::shared_ptr<const platform::Sprite>& sprite)>;

platform::Routine loadPublisherPicture(platform::World& world, std::string address,
                                       platform::Ref<platform::GameObject> target, PictureLoaded done = {});

}  // namespace ads

#pragma once
// Pictures of the game screen's controls, drawn in code (anti-aliased RGBA): the steering wheel, the
// gas and brake pedals, the pause and resume icons, the steering hint's arrows and the result's stars. Each
// is drawn once per process on first use (a few milliseconds) and shared read-only. Main thread only.
#include <memory>

namespace platform {
class Sprite;
}

namespace scenes::sprites {

std::shared_ptr<const platform::Sprite> steeringWheel();
std::shared_ptr<const platform::Sprite> gasPedal();
std::shared_ptr<const platform::Sprite> brakePedal();
std::shared_ptr<const platform::Sprite> pauseIcon();
std::shared_ptr<const platform::Sprite> resumeIcon();
std::shared_ptr<const platform::Sprite> steerArrows();
// A five-pointed star, gold when earned, a dim outline-grey when not.
std::shared_ptr<const platform::Sprite> starFull();
std::shared_ptr<const platform::Sprite> starEmpty();
// The game's logo: a white parking "P" on a blue road sign with a white border.
std::shared_ptr<const platform::Sprite> gameLogo();

}  // namespace scenes::sprites

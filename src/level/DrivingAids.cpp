/*
 * Per-frame helpers that read the car and the bay and turn the result into labels, a beep, a
 * ground arrow and a camera turn. The bay is looked up once in start() and kept as a weak
 * reference, which is resolved again on each update, so a destroyed object ends the work quietly.
 * The arithmetic for beeps and camera turns sits in static functions that need no scene. Several
 * scripts remember what they last showed and touch labels or the camera only when that changes,
 * and describe() reports the remembered values.
 */
#include "level/DrivingAids.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/ParkingRule.hpp"
#include "level/PlayerCar.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "uikit/Theme.hpp"

namespace level {

namespace {

using platform::GameObject;

namespace theme = uikit::theme;

// A rule the car keeps reads as good news, one it breaks as a warning.
constexpr glm::vec4 kHolds = theme::kTextGood;
constexpr glm::vec4 kFails = theme::kTextWarning;

std::string fixed(float value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

void show(platform::ui::Label* label, bool holds, std::string text) {
  if (!label) return;
  label->text = std::string(holds ? "OK  " : "--  ") + std::move(text);
  label->color = holds ? kHolds : kFails;
}

// A label that says nothing is hidden, with the backing it may have.
void say(platform::ui::Label& label, std::string text) {
  // The active state is written only when it flips, so calling this every frame with similar text
  // does not keep switching the object.
  GameObject& o = label.gameObject();
  if (o.activeSelf() != !text.empty()) o.setActive(!text.empty());
  label.text = std::move(text);
}

GameObject* findBay(platform::World& world) {
  return world.find(PlayerCar::kFinishArea);
}

}  // namespace

// ---------------------------------------------------------------- the parking rule, live

ParkingReading readParking(const GameObject& car, const GameObject& bay, float speedKmh) {
  ParkingReading r;
  const glm::vec3 c = car.transform().position();
  const glm::vec3 b = bay.transform().position();
  const float carHeading = platform::headingOf(car.transform().rotation());
  const float bayHeading = platform::headingOf(bay.transform().rotation());
  r.axisDifference = game::axisDifference(carHeading, bayHeading);
  // Signed, and measured along the world's x and z rather than the bay's own axes, so turning the
  // bay does not alter them. The label shows them without the sign.
  r.offsetX = c.x - b.x;
  r.offsetZ = c.z - b.z;
  r.speedKmh = speedKmh;
  // The rule's own predicates, so the aid can never disagree with the markers.
  r.aligned = game::isAligned(carHeading, bayHeading);
  r.centred = game::isCentred(c, b);
  r.slow = game::isSlow(speedKmh);
  return r;
}

void ParkingAid::start() {
  if (GameObject* b = findBay(world())) bay_ = b->ref();
  if (GameObject* c = car.get()) controller_ = c->getRef<platform::vehicle::CarController>();
}

void ParkingAid::update() {
  GameObject* c = car.get();
  GameObject* b = bay_.get();
  if (!c || !b) return;
  const platform::vehicle::CarController* controller = controller_.get();
  // With no controller on the car the speed is taken as 0, which leaves the other two conditions
  // still readable.
  reading_ = readParking(*c, *b, controller ? controller->speedKmh() : 0.0f);
  // The two escaped bytes are the degree sign in UTF-8, and the space after them also ends the hex
  // escape.
  show(aligned.get(), reading_.aligned, "LINED UP  " + fixed(reading_.axisDifference, 0) + "\xC2\xB0 (< 15)");
  show(centred.get(), reading_.centred,
       "CENTRED  x " + fixed(std::abs(reading_.offsetX), 1) + "  z " + fixed(std::abs(reading_.offsetZ), 1) +
           " (< 1)");
  show(slow.get(), reading_.slow, "STOPPED  " + fixed(reading_.speedKmh, 1) + " km/h (< 1)");
}

void ParkingAid::describe(nlohmann::json& out) const {
  // Tells a real reading from a leftover one: without a bay the other values stay at their
  // defaults or at the last reading taken.
  out["bay"] = static_cast<bool>(bay_.get());
  out["axisDifference"] = reading_.axisDifference;
  out["offsetX"] = reading_.offsetX;
  out["offsetZ"] = reading_.offsetZ;
  out["speedKmh"] = reading_.speedKmh;
  out["aligned"] = reading_.aligned;
  out["centred"] = reading_.centred;
  out["slow"] = reading_.slow;
}

// ---------------------------------------------------------------- gear and speed

void GearDisplay::update() {
  platform::vehicle::CarController* c = car.get();
  if (!c) return;
  const bool reverse = c->direction() == platform::vehicle::CarController::Direction::Reverse;
  // The speed starts at -1, which forces this block on the first update. Without that test a car
  // that starts in forward gear would match the initial reverse_ and never get its "D".
  if (reverse != reverse_ || shownSpeed_ < 0) {
    reverse_ = reverse;
    if (platform::ui::Label* g = gear.get()) {
      g->text = reverse ? "R" : "D";
      g->color = reverse ? theme::kTextAccent : theme::kTextInfo;
    }
    if (GameObject* lights = reversingLights.get()) lights->setActive(reverse);
    if (platform::vehicle::FollowCamera* cam = camera.get()) cam->setLookBack(reverse);
  }
  // Compared as a whole number, so going from 12.1 to 12.4 km/h leaves the text alone and 12.6
  // changes it to 13.
  const int kmh = static_cast<int>(std::lround(c->speedKmh()));
  if (kmh != shownSpeed_) {
    shownSpeed_ = kmh;
    if (platform::ui::Label* s = speed.get()) s->text = std::to_string(kmh) + " km/h";
  }
}

void GearDisplay::describe(nlohmann::json& out) const {
  out["gear"] = reverse_ ? "R" : "D";
  out["speedKmh"] = shownSpeed_;
}

// ---------------------------------------------------------------- parking sensors

float ParkingSensors::beepInterval(float distance) {
  // Written as a negated comparison so that NaN is rejected along with the -1 that stands for no
  // hit.
  if (!(distance >= 0.0f) || distance > kRange) return 0.0f;
  // At 1.4 m, t is 1.1 / 2.2 = 0.5 and the interval 0.12 + 0.78 * 0.5 = 0.51 s. The clamp holds
  // anything nearer than 0.3 m at the fastest rate.
  const float t = std::clamp((distance - 0.3f) / (kRange - 0.3f), 0.0f, 1.0f);
  return kFastestBeep + (kSlowestBeep - kFastestBeep) * t;
}

void ParkingSensors::start() {
  // Read once here, so a change to the stored key takes effect when a sensor script next starts.
  sound_ = game::read(world(), kParkingSensorSound) != 0;
}

void ParkingSensors::update() {
  platform::vehicle::CarController* c = car.get();
  if (!c) return;
  const platform::Transform& t = c->transform();
  const auto& def = c->definition();
  const float halfW = def.bodySize.x * 0.5f, halfL = def.bodySize.z * 0.5f;
  // Low on the body, as bumper sensors sit: a kerb (0.5 m) or a wheel stop is seen as well as a wall.
  const float height = def.bodyClearance + 0.18f;
  // Rays from the body's edge outward: three across each bumper, two down each side.
  struct Ray {
    glm::vec3 from, dir;
  };
  // Given in the car's own space with +z toward the nose. The list must keep kRayCount entries:
  // one more does not compile, and one fewer leaves a ray with no direction.
  const std::array<Ray, kRayCount> rays{{
      {{0.0f, height, halfL}, {0, 0, 1}},
      {{-halfW * 0.8f, height, halfL}, glm::normalize(glm::vec3(-0.5f, 0, 1))},
      {{halfW * 0.8f, height, halfL}, glm::normalize(glm::vec3(0.5f, 0, 1))},
      {{0.0f, height, -halfL}, {0, 0, -1}},
      {{-halfW * 0.8f, height, -halfL}, glm::normalize(glm::vec3(-0.5f, 0, -1))},
      {{halfW * 0.8f, height, -halfL}, glm::normalize(glm::vec3(0.5f, 0, -1))},
      {{-halfW, height, halfL * 0.5f}, {-1, 0, 0}},
      {{-halfW, height, -halfL * 0.5f}, {-1, 0, 0}},
      {{halfW, height, halfL * 0.5f}, {1, 0, 0}},
      {{halfW, height, -halfL * 0.5f}, {1, 0, 0}},
  }};
  platform::PhysicsWorld& physics = platform::PhysicsWorld::of(world());
  float nearest = -1.0f;
  for (const Ray& r : rays) {
    // The start point is rotated and moved with the car, the direction only rotated. It keeps
    // length 1.
    const glm::vec3 origin = t.position() + t.rotation() * r.from;
    const glm::vec3 dir = t.rotation() * r.dir;
    if (auto hit = physics.raycast(origin, dir, kRange, platform::layerBit(0)))
      if (nearest < 0.0f || hit->distance < nearest) nearest = hit->distance;
  }
  nearest_ = nearest;
  const float interval = beepInterval(nearest);
  if (platform::ui::Label* l = label.get()) {
    say(*l, interval > 0.0f ? "SENSOR " + fixed(nearest, 1) + " m" : "");
    l->color = nearest >= 0.0f && nearest < 0.6f ? theme::kTextWarning : theme::kTextAccent;
  }
  sinceBeep_ += time().deltaTime;
  // Out of range the timer is held at zero, so an obstacle that comes into range is first heard
  // after one full interval, not at once.
  if (interval <= 0.0f) {
    sinceBeep_ = 0.0f;
    return;
  }
  // The wait is checked against the current interval, so closing in shortens a wait already
  // running: after 0.4 s of silence the beep is due as soon as the interval drops to 0.4.
  if (sinceBeep_ >= interval) {
    sinceBeep_ = 0.0f;
    // Counted even when the sound is off, so the count follows the timing and not the audio.
    ++beeps_;
    if (sound_)
      if (platform::AudioSource* s = beeper.get()) s->play();
  }
}

void ParkingSensors::describe(nlohmann::json& out) const {
  out["nearest"] = nearest_;
  out["beepInterval"] = beepInterval(nearest_);
  out["sound"] = sound_;
  out["beeps"] = beeps_;
}

// ---------------------------------------------------------------- the way to the bay

float BayFraming::offsetFor(float bearing, float distance, float speedKmh) {
  if (distance > kWithin || distance < kNearer || speedKmh > kSlowerThan) return 0.0f;
  const float off = std::abs(bearing);
  // In view already, or behind: a turn of the view would not bring it in.
  if (off <= kInView || off > 150.0f) return 0.0f;
  // Turns just far enough to bring the bay to the edge of the in-view cone, keeping the side. A
  // bearing of -70 gives -(70 - 25) = -45, and 100 would give 75 but is capped at 60.
  return std::copysign(std::min(off - kInView, kMaxTurn), bearing);
}

void BayFraming::start() {
  if (GameObject* b = findBay(world())) bay_ = b->ref();
}

void BayFraming::update() {
  platform::vehicle::CarController* c = car.get();
  platform::vehicle::FollowCamera* cam = camera.get();
  GameObject* b = bay_.get();
  if (!c || !cam || !b) return;
  const glm::vec3 to = b->transform().position() - c->transform().position();
  // While the camera looks back, the view's axis is the car's heading turned by 180 degrees, and
  // the bearing must be taken from that axis.
  float view = platform::headingOf(c->transform().rotation()) + (cam->lookBack() ? 180.0f : 0.0f);
  float bearing = glm::degrees(std::atan2(to.x, to.z)) - view;
  // Folds the difference into -180..180, as offsetFor expects. A bay at 170 seen from a heading of
  // -170 gives 340, which becomes -20, a small turn to the other side.
  bearing = std::remainder(bearing, 360.0f);
  const float offset = offsetFor(bearing, glm::length(glm::vec2(to.x, to.z)), c->speedKmh());
  if (offset != offset_) {
    offset_ = offset;
    cam->setHeadingOffset(offset);
  }
}

void BayFraming::describe(nlohmann::json& out) const {
  out["offset"] = offset_;
}

void BayGuide::start() {
  if (GameObject* b = findBay(world())) bay_ = b->ref();
}

void BayGuide::lateUpdate() {
  GameObject* c = car.get();
  GameObject* b = bay_.get();
  GameObject* a = arrow.get();
  if (!c || !b) {
    if (a && a->activeSelf()) a->setActive(false);
    return;
  }
  const glm::vec3 carAt = c->transform().position();
  glm::vec3 toBay = b->transform().position() - carAt;
  // Height is dropped so that the distance and the arrow's direction lie flat on the ground.
  toBay.y = 0.0f;
  distance_ = glm::length(toBay);
  shown_ = distance_ > kHideWithin;
  if (a) {
    if (a->activeSelf() != shown_) a->setActive(shown_);
    if (shown_) {
      // Division by zero cannot happen here, because shown_ means the distance is above
      // kHideWithin.
      const glm::vec3 dir = toBay / distance_;
      const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
      // The arrow's height is a fixed world value and does not follow the car's. Its yaw comes
      // from the same flat direction, with 0 along +z.
      a->transform().setPositionAndRotation({carAt.x + dir.x * kAhead, 0.02f, carAt.z + dir.z * kAhead},
                                            platform::quatFromEuler({0.0f, yaw, 0.0f}));
    }
  }
  // Zero stands for hidden. A shown distance is above 6 and rounds to at least 6, so crossing the
  // limit always changes the number and refreshes the label. The initial -1 makes the first pass
  // write it too.
  const int metres = shown_ ? static_cast<int>(std::lround(distance_)) : 0;
  if (metres != shownMetres_) {
    shownMetres_ = metres;
    if (platform::ui::Label* l = label.get()) say(*l, shown_ ? "BAY " + std::to_string(metres) + " m" : "");
  }
}

void BayGuide::onDisable() {
  // The arrow is an object of its own, so it has to be switched off here. lateUpdate() compares
  // with its real active state and brings it back if the guide runs again.
  if (GameObject* a = arrow.get()) a->setActive(false);
  shown_ = false;
}

void BayGuide::describe(nlohmann::json& out) const {
  out["bay"] = static_cast<bool>(bay_.get());
  out["distance"] = distance_;
  out["shown"] = shown_;
}

}  // namespace level

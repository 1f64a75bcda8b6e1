#pragma once
// The driver's aids in the game scene: scene scripts that read the car and the layout's bay and show
// the player what the parking rule and the car are doing. None of them changes the level's outcome.
//
//   ParkingAid      the three conditions of the parking rule (game/ParkingRule.hpp) live, each with its
//                   current value: the angle between the car's and the bay's axes (below 15 degrees,
//                   either way round), the offsets of the car's origin from the bay's in x and z (each
//                   below 1 unit) and the speed (below 1 km/h). A condition that holds turns green.
//   GearDisplay     "D" or "R" and the speed in km/h; the car's reversing lights are on while in
//                   reverse, and the follow camera looks back over the car.
//   ParkingSensors  ray casts from the car body's edge against the obstacle layer; while an obstacle is
//                   within kRange metres of the body the sensor beeps, faster as it comes nearer, and
//                   shows the distance (its label is hidden while out of range). The stored key
//                   "parkingSensorSound" (int, default 1) turns the sound off when 0; the distance shows
//                   either way.
//   BayFraming      while the car is slow and the bay near but off to the side of the view, the follow
//                   camera turns part of the way toward it (FollowCamera::setHeadingOffset), so that car
//                   and bay are framed together; otherwise it looks where the car goes.
//   BayGuide        an arrow on the ground just ahead of the car that points to the bay, and the
//                   distance to it, shown while the bay is farther than kHideWithin metres (the label is
//                   hidden otherwise).
//
// Each finds "Area_Finish" when it starts (after the level controller loaded the layout); without a bay
// the aids that need one show nothing. Owned by their scene objects; references are weak. Each updates
// every frame at the cost of a few arithmetic operations (the sensors: kRayCount ray casts a frame).
// Main thread only.
#include <array>
#include <string>

#include "game/StoredKeys.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class AudioSource;
namespace ui {
class Label;
}
namespace vehicle {
class CarController;
class FollowCamera;
}  // namespace vehicle
}  // namespace platform

namespace level {

// 1 = the parking sensors beep (the default), 0 = silent.
inline constexpr game::IntKey kParkingSensorSound{"parkingSensorSound", 1};

// The parking rule's inputs, as the car's script reads them: headings about the vertical axis, world
// positions of the objects' origins, the car controller's speed.
struct ParkingReading {
  float axisDifference = 0.0f;  // degrees, 0..90
  float offsetX = 0.0f;         // car minus bay, units
  float offsetZ = 0.0f;
  float speedKmh = 0.0f;
  bool aligned = false;
  bool centred = false;
  bool slow = false;
};
ParkingReading readParking(const platform::GameObject& car, const platform::GameObject& bay, float speedKmh);

class ParkingAid : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> car;
  platform::Ref<platform::ui::Label> aligned, centred, slow;

  void start() override;
  void update() override;
  // {"bay": bool, "axisDifference", "offsetX", "offsetZ", "speedKmh", "aligned", "centred", "slow"}
  void describe(nlohmann::json& out) const override;

  const ParkingReading& reading() const { return reading_; }

 private:
  platform::Ref<platform::GameObject> bay_;
  platform::Ref<platform::vehicle::CarController> controller_;
  ParkingReading reading_;
};

class GearDisplay : public platform::Behaviour {
 public:
  platform::Ref<platform::vehicle::CarController> car;
  platform::Ref<platform::ui::Label> gear, speed;
  platform::Ref<platform::GameObject> reversingLights;
  platform::Ref<platform::vehicle::FollowCamera> camera;

  void update() override;
  // {"gear": "D"|"R", "speedKmh"}
  void describe(nlohmann::json& out) const override;

 private:
  bool reverse_ = false;
  int shownSpeed_ = -1;
};

class ParkingSensors : public platform::Behaviour {
 public:
  static constexpr float kRange = 2.5f;  // metres from the body's edge
  static constexpr int kRayCount = 10;
  static constexpr float kSlowestBeep = 0.9f;   // seconds between beeps at the edge of the range
  static constexpr float kFastestBeep = 0.12f;  // at 0.3 m and nearer

  platform::Ref<platform::vehicle::CarController> car;
  platform::Ref<platform::AudioSource> beeper;
  platform::Ref<platform::ui::Label> label;

  // Seconds between beeps for an obstacle `distance` metres from the body; 0 when out of range.
  static float beepInterval(float distance);

  void start() override;
  void update() override;
  // {"nearest": metres or -1, "beepInterval": seconds (0 = silent), "sound": bool, "beeps": n}
  void describe(nlohmann::json& out) const override;

 private:
  float nearest_ = -1.0f;
  float sinceBeep_ = 0.0f;
  int beeps_ = 0;
  bool sound_ = true;
};

class BayFraming : public platform::Behaviour {
 public:
  static constexpr float kWithin = 30.0f;      // metres from the car to the bay's centre
  static constexpr float kNearer = 5.0f;       // closer than this the car is at the bay: no turn
  static constexpr float kSlowerThan = 12.0f;  // km/h
  static constexpr float kInView = 25.0f;      // degrees off the view's axis that need no turn
  static constexpr float kMaxTurn = 60.0f;     // degrees

  platform::Ref<platform::vehicle::CarController> car;
  platform::Ref<platform::vehicle::FollowCamera> camera;

  // The camera's heading offset for a bay at `bearing` degrees off the view's axis (-180..180), at
  // `distance` metres from a car going `speedKmh`.
  static float offsetFor(float bearing, float distance, float speedKmh);

  void start() override;
  void update() override;
  // {"offset": degrees}
  void describe(nlohmann::json& out) const override;

 private:
  platform::Ref<platform::GameObject> bay_;
  float offset_ = 0.0f;
};

class BayGuide : public platform::Behaviour {
 public:
  static constexpr float kHideWithin = 6.0f;  // metres from the bay's centre
  static constexpr float kAhead = 3.6f;       // the arrow's distance ahead of the car's origin

  platform::Ref<platform::GameObject> car;
  platform::Ref<platform::GameObject> arrow;  // drawn pointing along its +z
  platform::Ref<platform::ui::Label> label;

  void start() override;
  void lateUpdate() override;
  void onDisable() override;  // the arrow goes with the guide (the controls hide when a level ends)
  // {"bay": bool, "distance": metres, "shown": bool}
  void describe(nlohmann::json& out) const override;

 private:
  platform::Ref<platform::GameObject> bay_;
  float distance_ = 0.0f;
  bool shown_ = false;
  int shownMetres_ = -1;
};

}  // namespace level

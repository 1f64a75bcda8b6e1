/*
 * Builds a small world around a level layout and steps it frame by frame until the car wins or
 * loses. The referee sits on the car: its fixed step starts the engine and marks when a parking
 * check is due, and the physics callbacks then decide the outcome. The first outcome stands, since
 * the callbacks and the run loop look for Playing first. A run leaves the two factories only when
 * building succeeded, so the other methods can rely on the car and the referee being there.
 */
#include "autopilot/LevelRun.hpp"

#include <nlohmann/json.hpp>

#include "game/ParkingRule.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/RenderKinds.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"

namespace autopilot {

namespace {
constexpr int kGroundLayer = 8;
constexpr int kCarLayer = 9;
constexpr float kPlacementHeight = 0.45f;
constexpr float kEvaluationSeconds = 0.25f;
}  // namespace

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Playing:
      return "neither";
    case Outcome::Won:
      return "won";
    case Outcome::Lost:
      return "lost";
  }
  return "?";
}

// The two outcome rules of the game, on the car.
class LevelRun::Referee : public platform::Behaviour {
 public:
  Outcome outcome = Outcome::Playing;
  std::string touched;
  float engineStart = 1.0f;
  bool due = false;
  float clock = 0.0f;

  void fixedUpdate() override {
    auto* controller = gameObject().getComponent<platform::vehicle::CarController>();
    // The call toggles, so without the engineRunning() test the next step would switch the engine
    // off again.
    if (controller && !controller->engineRunning() && time().time >= engineStart &&
        outcome == Outcome::Playing)
      controller->toggleEngine();
    clock += time().fixedDeltaTime;
    if (clock >= kEvaluationSeconds) {
      // Taking off the interval instead of zeroing the clock keeps the remainder: with steps of
      // 0.02 s the check falls due at 0.26 s, and 0.01 s counts toward the next one.
      clock -= kEvaluationSeconds;
      due = true;
    }
  }
  void onTriggerStay(platform::Collider& other) override {
    // The flag stays set while the car is outside the bay, so the first overlap after a long drive
    // is checked at once, while a failed check waits for the next interval.
    if (other.gameObject().name() != "Area_Finish" || !due || outcome != Outcome::Playing) return;
    due = false;
    auto* controller = gameObject().getComponent<platform::vehicle::CarController>();
    const game::ParkingPose car{transform().position(), platform::headingOf(transform().rotation())};
    const game::ParkingPose area{other.transform().position(),
                                 platform::headingOf(other.transform().rotation())};
    if (controller && game::isParked(car, area, controller->speedKmh())) finish(Outcome::Won);
  }
  void onCollisionEnter(const platform::Collision& c) override {
    // Everything on the ground's layer is exempt, including layout objects placed on it.
    if (c.contacts.empty() || !c.gameObject || c.gameObject->layer() == kGroundLayer ||
        outcome != Outcome::Playing)
      return;
    touched = c.gameObject->name();
    finish(Outcome::Lost);
  }

 private:
  void finish(Outcome o) {
    outcome = o;
    if (auto* body = gameObject().getComponent<platform::Rigidbody>()) body->setKinematic(true);
  }
};

// Defined here because the header only declares World, and unique_ptr needs the complete type to
// delete it.
LevelRun::~LevelRun() = default;

platform::Result<std::unique_ptr<LevelRun>> LevelRun::fromLayout(const nlohmann::json& layout,
                                                                 LevelRunOptions options) {
  std::unique_ptr<LevelRun> run(new LevelRun());
  if (auto built = run->build(layout, options); !built) return platform::Error{built.error()};
  return run;
}

platform::Result<std::unique_ptr<LevelRun>> LevelRun::fromAsset(const std::string& path,
                                                                LevelRunOptions options) {
  auto document = platform::Resources::document(path);
  if (!document) return platform::Error{document.error()};
  return fromLayout(**document, std::move(options));
}

platform::Result<void> LevelRun::build(const nlohmann::json& layout, const LevelRunOptions& options) {
  world_ = std::make_unique<platform::World>();
  platform::registerPhysicsKinds(*world_);
  platform::registerRenderKinds(*world_);
  frameSeconds_ = options.frameSeconds;
  platform::World& w = *world_;
  w.addSystem(std::make_unique<platform::PhysicsWorld>());

  platform::GameObject& ground = w.createObject("Ground");
  ground.setLayer(kGroundLayer);
  // With a height of 1 m, the centre at -0.5 puts the top face at height 0.
  ground.transform().setPosition({0.0f, -0.5f, 0.0f});
  ground.addComponent<platform::BoxCollider>(platform::BoxCollider::Definition{{400.0f, 1.0f, 400.0f}});

  platform::GameObject* root = platform::Resources::instantiateNode(w, layout, nullptr, "level layout");
  if (!root) return platform::Error{"the layout could not be instantiated"};
  // The marker comes from the layout, so this lookup must follow its instantiation.
  platform::GameObject* start = w.find("Player_Position");
  if (!start) return platform::Error{"the layout has no Player_Position"};

  car_ = &w.createObject("PlayerCar");
  car_->setLayer(kCarLayer);
  car_->transform().setPosition(start->transform().position() + glm::vec3(0.0f, kPlacementHeight, 0.0f));
  car_->transform().setRotation(start->transform().rotation());
  car_->addComponent<platform::vehicle::CarController>();
  referee_ = &car_->addComponent<Referee>();
  referee_->engineStart = options.engineStartSeconds;
  if (options.withAutopilot)
    autopilot_ = &w.createObject("Autopilot").addComponent<Autopilot>(options.autopilot);
  return {};
}

void LevelRun::frame() {
  world_->frame(frameSeconds_);
}

Outcome LevelRun::run(double seconds) {
  // The limit counts from the time of this call, so run() can be called again to go on; the tiny
  // tolerance below keeps rounding in the game time from adding a frame.
  const double until = gameSeconds() + seconds;
  while (referee_->outcome == Outcome::Playing && gameSeconds() < until - 1e-9) frame();
  return referee_->outcome;
}

Outcome LevelRun::outcome() const {
  return referee_->outcome;
}
double LevelRun::gameSeconds() const {
  return world_->time().time;
}
glm::vec3 LevelRun::carPosition() const {
  return car_->transform().position();
}
float LevelRun::carHeading() const {
  return platform::headingOf(car_->transform().rotation());
}
const std::string& LevelRun::touched() const {
  return referee_->touched;
}

}  // namespace autopilot

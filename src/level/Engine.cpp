#include "level/Engine.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "character/Character.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/DriverAnimator.hpp"
#include "character/InteractiveObject.hpp"
#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "level/CarPaints.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/IntroCamera.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SameBits.hpp"
#include "platform/input/Input.hpp"
#include "platform/os/Os.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/StaticBatch.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarSceneManager.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "publisher/ads/CustomAnalytics.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace level {

namespace {

using platform::GameObject;
using platform::Ref;

void setShown(const Ref<GameObject>& panel, bool shown) {
  if (GameObject* p = panel.get()) p->setActive(shown);
}

// The progress to store once the level before `advanced` is won or skipped: a level replayed from the
// level list never takes the stored progress back; after a finished game (200) the next win starts it
// over.
int progressAfter(platform::World& world, int advanced) {
  const int stored = game::read(world, game::kCurrentLevel);
  return stored < Engine::kLevelCount ? std::max(stored, advanced) : advanced;
}

}  // namespace

// ---------------------------------------------------------------- moments

void Engine::awake() {
  ResetStaticVariables();
  // The windowed loop paces itself to the target frame rate.
  world().time().targetFrameRate = 60;
  platform::Input::of(world()).setMultiTouchEnabled(true);
  if (levelTestMode) game::StaticVariables::currentLevel = levelId;
  if (levelAutoTest) startRoutine(LevelAutoTest(levelAutoTestWaitTime));
  // A finished game (200) starts over at the first level; so does an index below 0, which no level has.
  if (game::StaticVariables::currentLevel >= kLevelCount || game::StaticVariables::currentLevel < 0)
    game::StaticVariables::currentLevel = 0;
  LoadLevel();
}

void Engine::start() {
  CarColorSettings();
  startRoutine(DelayedUpdate(kPollSeconds));
}

void Engine::update() {
  if (!game::StaticVariables::parked && !game::StaticVariables::crashed) return;
  if (platform::Rigidbody* body = carBody()) body->setKinematic(true);
}

void Engine::lateUpdate() {
  if (!startCameraEnded) watchIntro();
  if (platform::ui::Slider* gas = sliderGradualGas.get()) {
    if (platform::ui::Slider* indicator = sliderGradualGasIndicator.get()) indicator->setValue(gas->value());
    if (platform::ui::RectTransform* picture = rtGas.get())
      turnPedalPicture(picture->transform(), gas->value());
  }
}

void Engine::watchIntro() {
  platform::vehicle::FollowCamera* camera = carCamera.get();
  if (!camera) return;
  platform::Animator* intro = introAnimator_.get();
  if (!intro || &intro->gameObject() != &camera->gameObject()) {
    introAnimator_ = camera->gameObject().getRef<platform::Animator>();
    intro = introAnimator_.get();
  }
  if (intro && intro->currentStateName() == platform::kIntroCameraEndState) {
    intro->setEnabled(false);
    camera->setEnabled(true);
    camera->transform().setParent(nullptr, true);
    startRoutine(WaitSeconds(0.5f));
    startCameraEnded = true;
  }
}

// Written every frame: a rotation already held is no change (Transform skips it).
void Engine::turnPedalPicture(platform::Transform& picture, float pedal) {
  picture.setRotation(platform::quatFromEuler({pedal * 40.0f, 0.0f, 0.0f}));
}

const platform::OperationTable& Engine::operations() const {
  static const platform::OperationTable table = platform::OperationTable()
                                                    .call("successad", &Engine::successad)
                                                    .call("ca", &Engine::ca)
                                                    .call("ca_interstitial", &Engine::ca_interstitial)
                                                    .call("successadafter", &Engine::successadafter)
                                                    .call("Failad", &Engine::Failad)
                                                    .call("caf", &Engine::caf)
                                                    .call("caf_interstitial", &Engine::caf_interstitial)
                                                    .call("Failadafter", &Engine::Failadafter)
                                                    .call("pausead", &Engine::pausead)
                                                    .call("cap", &Engine::cap)
                                                    .call("pauseadafter", &Engine::pauseadafter)
                                                    .call("PauseResumeGame", &Engine::PauseResumeGame)
                                                    .call("ButtonNextLevel", &Engine::ButtonNextLevel)
                                                    .call("ButtonRestartLevel", &Engine::ButtonRestartLevel)
                                                    .call("MainMenu", &Engine::MainMenu)
                                                    .call("SkipLevelButton", &Engine::SkipLevelButton)
                                                    .call("checksteeringdir", &Engine::checksteeringdir)
                                                    .call("CarColorSettings", &Engine::CarColorSettings)
                                                    .routine("WaitAndLoadScene", &Engine::WaitAndLoadScene);
  return table;
}

void Engine::describe(nlohmann::json& out) const {
  out["egpEnded"] = egpEnded;
  out["sittingStarted"] = sittingStarted;
  out["sittingEnded"] = sittingEnded;
  out["startCameraEnded"] = startCameraEnded;
  out["levelTestMode"] = levelTestMode;
  out["levelAutoTest"] = levelAutoTest;
  out["levelId"] = levelId;
}

// ---------------------------------------------------------------- level flow

void Engine::ResetStaticVariables() {
  game::StaticVariables::parked = false;
  game::StaticVariables::crashed = false;
}

void Engine::LoadLevel() {
  platform::Resources::instantiate(
      world(), std::string(kLayoutPrefix) + std::to_string(game::StaticVariables::currentLevel));
  // The layout's props never move: a few merged meshes draw them.
  for (const char* props : {"Obstacles", "Decor"})
    if (GameObject* o = world().find(props)) platform::combineStaticMeshes(*o);
  GameObject* marker = world().find(kStartMarker);
  GameObject* car = playerCar.get();
  if (!marker || !car) return;
  car->transform().setPosition(marker->transform().position() + glm::vec3(0.0f, kCarLift, 0.0f));
  car->transform().setRotation(marker->transform().rotation());
}

void Engine::IsEnded() {
  if (demonstration && (game::StaticVariables::crashed || game::StaticVariables::parked) && !egpEnded) {
    setShown(uiControls, false);
    egpEnded = true;
    return;
  }
  if (game::StaticVariables::crashed && !egpEnded) {
    if (GameObject* marker = world().find(kStartMarker)) world().destroy(*marker);
    setShown(uiControls, false);
    if (character::Character* c = character.get()) c->InterruptInteraction();
    invoke("Failad", 3.0f);
    egpEnded = true;
  }
  if (game::StaticVariables::parked && !egpEnded) {
    if (GameObject* marker = world().find(kStartMarker)) world().destroy(*marker);
    invoke("successad", 3.0f);
    setShown(uiControls, false);
    game::StaticVariables::currentLevel += 1;
    game::write(world(), game::kCurrentLevel, progressAfter(world(), game::StaticVariables::currentLevel));
    if (character::Character* c = character.get()) c->InterruptInteraction();
    egpEnded = true;
  }
}

platform::Routine Engine::DelayedUpdate(float delay) {
  co_await platform::wait(delay);
  for (;;) {
    IsEnded();
    character::Character* driver = character.get();
    bool seatCheck = true;
    if (!sittingStarted) {
      character::CharacterInteraction* interaction = driver ? driver->interaction.get() : nullptr;
      character::InteractiveObject* closest =
          interaction ? interaction->closestInteractiveObject.get() : nullptr;
      if (closest) {
        driver->StartGoToInteraction(closest);
        sittingStarted = true;
      } else {
        seatCheck = false;
      }
    }
    if (seatCheck && !sittingEnded && driver) {
      platform::Animator* animator = driver->animator.get();
      if (animator && animator->currentStateName() == character::kSteeringState) {
        if (platform::vehicle::CarController* car = carController()) car->toggleEngine();
        sittingEnded = true;
        if (platform::Transform* rig = driver->transform().parent()) rig->setLocalPosition(driverPosition);
      }
    }
    if (driver)
      if (platform::vehicle::CarController* car = carController()) driver->steering = car->appliedSteering();
    co_await platform::wait(delay);
  }
}

platform::Routine Engine::WaitAndLoadScene() {
  co_await platform::wait(0.5f);
  setShown(egCrashed, false);
  setShown(panelLoading, true);
  reloadActiveScene();
}

platform::Routine Engine::WaitSeconds(float seconds) {
  co_await platform::wait(seconds);
  if (platform::vehicle::FollowCamera* camera = carCamera.get()) {
    camera->setRotationDamping(3.0f);
    camera->setLowestVerticalOrbitAngle(5.0f);
  }
  if (platform::vehicle::CarSceneManager* manager = carSceneManager.get()) manager->setEnabled(true);
}

platform::Routine Engine::LevelAutoTest(float t) {
  co_await platform::wait(t);
  GameObject* finish = world().find("Area_Finish");
  GameObject* car = playerCar.get();
  if (!finish || !car) co_return;
  car->transform().setPosition(finish->transform().position() + glm::vec3(0.0f, kAutoTestLift, 0.0f));
  car->transform().setRotation(finish->transform().rotation());
}

// ---------------------------------------------------------------- controls

void Engine::PauseResumeGame() {
  if (platform::AudioListener::volume() == 1.0f) {
    setShown(uiControls, false);
    setShown(paused, true);
    if (platform::Rigidbody* body = carBody()) body->setKinematic(true);
    platform::AudioListener::setVolume(0.0f);
    invoke("pausead", 1.0f);
  } else {
    setShown(uiControls, true);
    setShown(paused, false);
    if (platform::Rigidbody* body = carBody()) body->setKinematic(false);
    platform::AudioListener::setVolume(1.0f);
    showChild(paused, 0, false);
    showChild(paused, 1, false);
  }
}

void Engine::ButtonNextLevel() {
  setShown(egCompleted, false);
  setShown(panelLoading, true);
  reloadActiveScene();
}

void Engine::ButtonRestartLevel() {
  setShown(egCrashed, false);
  setShown(panelLoading, true);
  reloadActiveScene();
}

void Engine::MainMenu() {
  platform::AudioListener::setVolume(1.0f);
  world().loadScene(kMenuScene);
}

void Engine::RateUs(std::string_view GameUrl) {
  platform::os::openLink(GameUrl);
}

void Engine::SkipLevelButton() {
  const int balance = game::read(world(), game::kTokenBalance);
  if (balance >= 1) {
    game::write(world(), game::kTokenBalance, balance - 1);
    setShown(skipPanel, false);
    SkipLevel();
  }
  platform::log::info("Skip Level Button Pressed");
}

void Engine::SkipLevel() {
  game::StaticVariables::currentLevel += 1;
  // The load happens at the start of the next frame, so the steps below still run first.
  if (game::StaticVariables::currentLevel == kLevelCount) world().loadScene(kMenuScene);
  game::write(world(), game::kCurrentLevel, progressAfter(world(), game::StaticVariables::currentLevel));
  game::write(world(), game::kSkipCount, game::read(world(), game::kSkipCount) + 1);
  platform::log::info("Skip Processed Starting Next Level");
  startRoutine(WaitAndLoadScene());
}

void Engine::checksteeringdir() {
  const bool right = game::StaticVariables::steerPosition != 0;
  setShown(righthand, right);
  setShown(lefthand, !right);
}

void Engine::CarColorSettings() {
  if (game::read(world(), game::kIsPicking) == 10) {
    const int preset = game::read(world(), game::kCarColorSelected, game::read(world(), game::kCb));
    if (preset < 0 || static_cast<std::size_t>(preset) >= materialColors.size()) {
      platform::log::error("Car colour: preset " + std::to_string(preset) + " is not one of the " +
                           std::to_string(materialColors.size()) + " paints; the car keeps its paint");
      return;
    }
    const auto& paint = materialColors[static_cast<std::size_t>(preset)];
    paintPartSlot(world(), "body", bodyMaterialIndex, paint);
    paintPartSlot(world(), "doorLeft", doorMaterialIndex, paint);
    if (isHaveRightDoor) paintPartSlot(world(), "doorRight", doorMaterialIndex, paint);
    return;
  }
  const glm::vec4 color = game::read(world(), game::kCpp);
  tintPartSlot(world(), "body", 0, color, true);
  tintPartSlot(world(), "doorLeft", 1, color, true);
  // A car with a right door of its own wears the free colour there too, not a preset beside it.
  if (isHaveRightDoor) tintPartSlot(world(), "doorRight", 1, color, true);
}

// ---------------------------------------------------------------- outcome chains

void Engine::successad() {
  setShown(egCompleted, true);
  if (platform::ui::Label* text = textCompleted.get())
    text->text = std::string(kCompletedPrefix) + std::to_string(game::StaticVariables::currentLevel);
  invoke("ca", 0.2f);
  invoke("successadafter", 2.0f);
}

void Engine::ca() {
  setShown(loadingads, true);
  // The level index was advanced when the win was taken, so it is the number of the level just won.
  ads::CustomAnalytics::logDesignEvent(
      world(), "LevelCompleted" + std::to_string(game::StaticVariables::currentLevel));
  platform::log::info(kAnalyticsSentLine);
  invoke("ca_interstitial", 1.5f);
}

void Engine::ca_interstitial() {
  requestInterstitial(6);
}

void Engine::successadafter() {
  setShown(loadingads, false);
  if (game::StaticVariables::currentLevel == kLevelCount) {
    world().loadScene(kMenuScene);
    return;
  }
  showChild(egCompleted, 1, true);
  showChild(egCompleted, 2, true);
}

void Engine::Failad() {
  setShown(egCrashed, true);
  invoke("caf", 0.2f);
  invoke("Failadafter", 2.0f);
}

void Engine::caf() {
  setShown(loadingads, true);
  platform::log::info(kAnalyticsSentLine);
  ads::CustomAnalytics::logDesignEvent(
      world(), "LevelFailed" + std::to_string(game::StaticVariables::currentLevel + 1));
  platform::log::info(kAnalyticsSentLine);
  invoke("caf_interstitial", 1.5f);
}

void Engine::caf_interstitial() {
  requestInterstitial(5);
}

void Engine::Failadafter() {
  setShown(loadingads, false);
  if (game::read(world(), game::kTokenBalance) >= 1) setShown(skipPanel, true);
  showChild(egCrashed, 1, true);
}

void Engine::pausead() {
  invoke("cap", 1.0f);
  invoke("pauseadafter", 2.0f);
}

void Engine::cap() {
  setShown(loadingads, true);
  requestInterstitial(4);
}

void Engine::pauseadafter() {
  setShown(loadingads, false);
  showChild(paused, 0, true);
  showChild(paused, 1, true);
}

// ---------------------------------------------------------------- helpers

platform::Rigidbody* Engine::carBody() const {
  GameObject* car = playerCar.get();
  return car ? car->getComponent<platform::Rigidbody>() : nullptr;
}

platform::vehicle::CarController* Engine::carController() const {
  GameObject* car = playerCar.get();
  if (!car) return nullptr;
  // The first live controller of an object stays its first while it lives: components are only added
  // after it, and only destroyed ones leave.
  if (platform::vehicle::CarController* kept = carController_.get(); kept && &kept->gameObject() == car)
    return kept;
  carController_ = car->getRef<platform::vehicle::CarController>();
  return carController_.get();
}

void Engine::showChild(const Ref<GameObject>& panel, int index, bool shown) const {
  GameObject* p = panel.get();
  if (!p || index >= p->transform().childCount()) return;
  if (platform::Transform* child = p->transform().child(index)) child->gameObject().setActive(shown);
}

void Engine::requestInterstitial(int placement) {
  if (demonstration) return;
  if (ads::VelmorantAds* facade = ads::VelmorantAds::Instance(world())) facade->ShowInterstitial(placement);
}

void Engine::reloadActiveScene() {
  if (const platform::SceneInfo* scene = world().activeScene()) world().loadScene(scene->name);
}

}  // namespace level

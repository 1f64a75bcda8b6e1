#pragma once
// The level controller: the one script of a game scene that runs a level. Owned by its scene object;
// every reference below is a weak scene reference that the scene sets before the script wakes.
//
// Moments:
//   awake      clears the outcome flags, asks for 60 frames a second and multi-touch, takes the test
//              level when levelTestMode, starts the automatic test move when levelAutoTest, plays level
//              index 0 instead of an index of 200 or more (or below 0), loads the layout
//              "New Folder/Level_<index>" at the origin and puts the car 0.45 above "Player_Position"
//              with its rotation. A missing or malformed layout has written its one error line in the
//              loader and leaves an empty lot; the car then stays where the scene put it.
//   start      applies the stored car colour (CarColorSettings), then starts the end-of-level poll
//              DelayedUpdate(0.1): every 0.1 s of scaled time it takes the outcome (a loss before a win,
//              only the first outcome counts), sends the driver to the car, starts the engine once the
//              driver's animator reaches "Steering", and copies the car's applied steering to the driver.
//   update     while StaticVariables::parked or ::crashed is set, the car's body is made kinematic.
//   lateUpdate the intro hand-over (once the camera's animator is in "startcameraended": animator off,
//              follow camera on, camera detached from its parent, WaitSeconds(0.5)) and the gas pedal
//              display (indicator slider = pedal slider; pedal picture turned about x by pedal x 40).
//
// Outcome chains, each step a timed call by name (times from the poll that took the outcome, or from
// the pause press): won 3 s successad, 3.2 s ca, 4.7 s ca_interstitial (placement 6), 5 s successadafter;
// lost 3 s Failad, 3.2 s caf, 4.7 s caf_interstitial (placement 5), 5 s Failadafter; pause 1 s pausead,
// 2 s cap (placement 4), 3 s pauseadafter. Nothing cancels them; a scene load ends them.
//
// Panels are shown and hidden by activating their objects; a panel's buttons are its children by index:
// egCompleted 1 and 2 (next level, main menu), egCrashed 1 (retry), paused 0 and 1 (resume, main menu).
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
class Animator;
class Material;
class Rigidbody;
namespace ui {
class Label;
class RectTransform;
class Slider;
}  // namespace ui
namespace vehicle {
class CarController;
class CarSceneManager;
class FollowCamera;
}  // namespace vehicle
}  // namespace platform

namespace character {
class Character;
}

namespace level {

class Engine : public platform::Behaviour {
 public:
  // Texts and names the level relies on.
  static constexpr std::string_view kLayoutPrefix = "New Folder/Level_";
  static constexpr std::string_view kStartMarker = "Player_Position";
  static constexpr std::string_view kCompletedPrefix = "COMPLETED LEVEL ";
  static constexpr std::string_view kAnalyticsSentLine = "Level analytics sent";
  static constexpr float kCarLift = 0.45f;      // metres above the start marker
  static constexpr float kAutoTestLift = 0.2f;  // metres above the finish area
  static constexpr float kPollSeconds = 0.1f;
  static constexpr int kLevelCount = 200;
  static constexpr int kMenuScene = 1;

  platform::Ref<platform::GameObject> playerCar;  // the car: its Rigidbody and CarController

 private:
  bool egpEnded = false;

 public:
  platform::Ref<platform::GameObject> egCompleted;
  platform::Ref<platform::GameObject> egCrashed;
  platform::Ref<platform::GameObject> paused;
  platform::Ref<platform::GameObject> uiControls;
  platform::Ref<platform::ui::RectTransform> rtGas;  // the gas pedal picture
  platform::Ref<platform::ui::Label> textCompleted;
  platform::Ref<character::Character> character;

 private:
  bool sittingStarted = false;
  bool sittingEnded = false;

 public:
  platform::Ref<platform::vehicle::FollowCamera>
      carCamera;  // on the camera object, beside the intro animator
  platform::Ref<platform::vehicle::CarSceneManager> carSceneManager;
  glm::vec3 driverPosition{0.0f};  // local position of the seated driver's rig
  bool levelTestMode = false;
  bool levelAutoTest = false;
  std::int32_t levelId = 0;
  float levelAutoTestWaitTime = 5.0f;  // seconds
  platform::Ref<platform::GameObject> skipPanel;
  platform::Ref<platform::GameObject> panelLoading;

 private:
  bool startCameraEnded = false;

 public:
  platform::Ref<platform::ui::Slider> sliderGradualGas;
  platform::Ref<platform::ui::Slider> sliderGradualGasIndicator;
  platform::Ref<platform::GameObject> loadingads;

  // ---- car colour: the preset paints, and the material slots the menu copies here when it applies a
  // preset. Until the menu has done so in this run they hold the game's hatchback's slots (paint in slot
  // 0 of "body" and slot 1 of each door, a separately painted right door).
  std::vector<std::shared_ptr<platform::Material>> materialColors;
  static inline int bodyMaterialIndex = 0;
  static inline int doorMaterialIndex = 1;
  static inline bool isHaveRightDoor = true;

  // ---- SHOW ME (game/ShowMe.hpp): the level is being shown by the automatic driver. Its outcome is taken
  // (ended(), the car frozen, the controls hidden) but stores nothing, sends no event and schedules no
  // chain, and no interstitial is asked for.
  bool demonstration = false;

  // ---- steering side hints: the hand shown for the left and for the right steering position.
  platform::Ref<platform::GameObject> lefthand;
  platform::Ref<platform::GameObject> righthand;

  // ---- moments
  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  const platform::OperationTable& operations() const override;
  // {"egpEnded", "sittingStarted", "sittingEnded", "startCameraEnded", "levelTestMode", "levelAutoTest",
  //  "levelId"}
  void describe(nlohmann::json& out) const override;

  // ---- on-screen controls
  void PauseResumeGame();
  void ButtonNextLevel();
  void ButtonRestartLevel();
  void MainMenu();
  void RateUs(std::string_view GameUrl);
  void SkipLevelButton();
  // Shows the hand of the side of StaticVariables::steerPosition and hides the other.
  void checksteeringdir();
  // Applies the stored colour choice to the player's car ("body", "doorLeft", "doorRight").
  void CarColorSettings();

  // ---- level flow
  void ResetStaticVariables();
  void LoadLevel();
  void IsEnded();
  platform::Routine DelayedUpdate(float delay);
  platform::Routine WaitAndLoadScene();
  platform::Routine WaitSeconds(float seconds);
  platform::Routine LevelAutoTest(float t);

  // ---- outcome chains
  void successad();
  void ca();
  void ca_interstitial();
  void successadafter();
  void Failad();
  void caf();
  void caf_interstitial();
  void Failadafter();
  void pausead();
  void cap();
  void pauseadafter();

  // The outcome of this level has been taken.
  bool ended() const { return egpEnded; }
  bool driverSent() const { return sittingStarted; }
  bool driverSeated() const { return sittingEnded; }
  bool introEnded() const { return startCameraEnded; }

 private:
  void SkipLevel();
  platform::Rigidbody* carBody() const;
  // The car's controller, looked up again only when the one found last is gone or no longer the car's.
  platform::vehicle::CarController* carController() const;
  void showChild(const platform::Ref<platform::GameObject>& panel, int index, bool shown) const;
  void requestInterstitial(int placement);
  void reloadActiveScene();
  void turnPedalPicture(platform::Transform& picture, float pedal);
  // The intro hand-over, watched every frame until it happens (the first few seconds of a level).
  void watchIntro();

  mutable platform::Ref<platform::vehicle::CarController> carController_;
  // The intro animator on the camera's object, looked up there while none is kept: a kept one that
  // still lives is still that object's first live Animator (components are only added after it).
  platform::Ref<platform::Animator> introAnimator_;
};

}  // namespace level

#include "scenes/GameScreen.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/PlayerSettings.hpp"
#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "level/Engine.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "publisher/ads/LoadingAd.hpp"
#include "scenes/GameSprites.hpp"
#include "scenes/PublisherPlacements.hpp"
#include "scenes/SteeringModes.hpp"
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

constexpr float kWheelTurnDegrees = 135.0f;  // the wheel picture's turn at full lock

// Where the screen's pieces go (reference units, see uikit::Place). The controls' x is measured from
// the screen edge they stand at, inward: the wheel's edge for the wheel, the other edge for the pedals.
namespace layout {
constexpr glm::vec2 kWheel{190.0f, 185.0f};
constexpr glm::vec2 kWheelSize{290.0f, 290.0f};
constexpr Place kWheelPicture = centred({270.0f, 270.0f});
constexpr glm::vec2 kBrake{330.0f, 105.0f};
constexpr glm::vec2 kBrakeSize{150.0f, 120.0f};
constexpr glm::vec2 kGas{150.0f, 150.0f};
constexpr glm::vec2 kGasSize{110.0f, 220.0f};
constexpr Place kGasPicture{{0.5f, 0.0f}, {0.0f, 10.0f}, {96.0f, 200.0f}};  // hinged at its foot
constexpr glm::vec2 kGasIndicator{62.0f, 150.0f};
constexpr glm::vec2 kGasIndicatorSize{14.0f, 200.0f};
constexpr Place kPedalLabel{{0.5f, 0.0f}, {0.0f, -14.0f}, {150.0f, 24.0f}};  // under a pedal
constexpr glm::vec2 kHand{190.0f, 372.0f};  // a steering hint, above the wheel of its side
constexpr glm::vec2 kHandSize{230.0f, 64.0f};
constexpr Place kHandLabel{{0.5f, 0.5f}, {0.0f, 26.0f}, {230.0f, 30.0f}};
// The top bar and the keys hint along the foot.
constexpr Place kLevelTitle{{0.5f, 1.0f}, {0.0f, -42.0f}, {400.0f, 50.0f}};
constexpr Place kAutoTopCam{{0.0f, 1.0f}, {130.0f, -44.0f}, {220.0f, 52.0f}};
constexpr Place kKeysHint{{0.5f, 0.0f}, {0.0f, 22.0f}, {700.0f, 26.0f}};
constexpr Place kPause{{1.0f, 1.0f}, {-56.0f, -48.0f}, {72.0f, 72.0f}};
// The pause panel: the title above RESUME and MAIN MENU.
constexpr Place kResume{{0.5f, 0.5f}, {0.0f, 10.0f}, {320.0f, theme::kBigButtonHeight}};
constexpr Place kPauseMenu{{0.5f, 0.5f}, {0.0f, -80.0f}, {320.0f, theme::kBigButtonHeight}};
constexpr Place kPausedTitle{{0.5f, 0.5f}, {0.0f, 120.0f}, {600.0f, 80.0f}};
// The outcome cards with their title and subtitle, the buttons under them.
constexpr Place kCompletedCard{{0.5f, 0.5f}, {0.0f, 10.0f}, {600.0f, 400.0f}};
constexpr Place kCompletedTitle{{0.5f, 1.0f}, {0.0f, -70.0f}, {560.0f, 70.0f}};
constexpr Place kCompletedSubtitle{{0.5f, 1.0f}, {0.0f, -128.0f}, {560.0f, 36.0f}};
constexpr Place kNextLevel{{0.5f, 0.5f}, {0.0f, -40.0f}, {340.0f, theme::kBigButtonHeight}};
constexpr Place kCompletedMenu{{0.5f, 0.5f}, {0.0f, -130.0f}, {340.0f, theme::kBigButtonHeight}};
// Taller than the completed card: the skip offer sits under the retry button.
constexpr Place kCrashedCard{{0.5f, 0.5f}, {0.0f, -5.0f}, {600.0f, 430.0f}};
constexpr Place kCrashedTitle{{0.5f, 1.0f}, {0.0f, -55.0f}, {560.0f, 70.0f}};
constexpr Place kCrashedSubtitle{{0.5f, 1.0f}, {0.0f, -113.0f}, {560.0f, 36.0f}};
constexpr Place kRetry{{0.5f, 0.5f}, {-135.0f, -40.0f}, {250.0f, theme::kBigButtonHeight}};
constexpr Place kSkip{{0.5f, 0.5f}, {0.0f, -140.0f}, {420.0f, 110.0f}};
constexpr Place kSkipButton{{0.5f, 1.0f}, {0.0f, -35.0f}, {340.0f, theme::kBigButtonHeight}};
constexpr Place kSkipTokens{{0.5f, 0.0f}, {0.0f, 16.0f}, {420.0f, 28.0f}};
// The loading overlays' lines.
constexpr Place kLoadingAdsText{{0.5f, 0.0f}, {0.0f, 90.0f}, {600.0f, 40.0f}};
constexpr Place kLoadingText = centred({600.0f, 60.0f});
}  // namespace layout

// ---------------------------------------------------------------- the screen's scripts

// The on-screen driving controls: the wheel (an invisible rotary slider over the wheel's picture) turns
// back to the centre when let go, the gas pedal (a slider along the pedal) comes up to 0, the brake
// is held while pressed; their values go to the package's driving controls every frame. The pedal
// picture, which the level controller tilts about x, is drawn foreshortened by that tilt. When the
// controls are shown, the steering hint of the stored side is shown.
class OnScreenDrivingControls : public Behaviour {
 public:
  Ref<vehicle::CarInput> input;
  Ref<ui::Slider> wheel;
  Ref<GameObject> wheelPicture;
  Ref<ui::Slider> gas;
  Ref<ui::RectTransform> gasPicture;
  Ref<ui::Button> brake;
  Ref<level::Engine> engine;

  void onEnable() override {
    if (level::Engine* e = engine.get()) e->checksteeringdir();
  }

  void update() override {
    float steer = 0.0f;
    if (ui::Slider* w = wheel.get()) {
      // Let go, the wheel turns back to the centre.
      const bool dragged = w->isDragged();
      if (wheelHeld_ && !dragged) wheelReturning_ = true;
      wheelHeld_ = dragged;
      if (wheelHeld_) wheelReturning_ = false;
      if (wheelReturning_) {
        // The clock is read only while the wheel turns back, not every frame.
        const float dt = time().deltaTime;
        const float v = w->value();
        const float back = std::min(std::abs(v), 4.0f * dt);
        w->setValueWithoutNotify(v - std::copysign(back, v));
        wheelReturning_ = w->value() != 0.0f;
      }
      steer = w->value();
      if (GameObject* picture = wheelPicture.get()) turnWheelPicture(picture->transform(), steer);
    }
    float pedal = 0.0f;
    if (ui::Slider* g = gas.get()) {
      // Let go, the pedal comes up.
      if (gasHeld_ && !g->isDragged()) g->setValue(0.0f);
      gasHeld_ = g->isDragged();
      pedal = g->value();
    }
    if (ui::RectTransform* picture = gasPicture.get()) foreshortenGasPicture(picture->transform());
    if (vehicle::CarInput* in = input.get()) {
      const ui::Button* b = brake.get();
      vehicle::DrivingControls& controls = in->controls();
      controls.steeringWheel = steer;
      controls.gasPedal = pedal;
      controls.brakePedal = b && b->isPressed();
    }
  }

 private:
  // A write of the pose already held is no change (Transform skips it), so these run every frame.
  static void turnWheelPicture(Transform& picture, float steer) {
    picture.setLocalEulerAngles({0.0f, 0.0f, -steer * kWheelTurnDegrees});
  }

  // The pedal picture is seen at a slant: shortened by the cosine of its world tilt.
  static void foreshortenGasPicture(Transform& picture) {
    const float tilt = glm::radians(eulerFromQuat(picture.rotation()).x);
    picture.setLocalScale({1.0f, std::max(0.2f, std::cos(tilt)), 1.0f});
  }

  bool wheelHeld_ = false;
  bool wheelReturning_ = false;
  bool gasHeld_ = false;
};
// "LEVEL <n>" at the top of the screen, read once the level controller has settled the level index.
class LevelTitle : public Behaviour {
 public:
  Ref<ui::Label> label;
  void start() override {
    if (ui::Label* l = label.get())
      l->text = "LEVEL " + std::to_string(game::StaticVariables::currentLevel + 1);
  }
};

// The skip offer's count of tokens, read each time the offer shows.
class TokenCount : public Behaviour {
 public:
  Ref<ui::Label> label;
  void onEnable() override {
    const int tokens = game::read(world(), game::kTokenBalance);
    if (ui::Label* l = label.get())
      l->text = tokens == 1 ? "You have 1 skip token" : "You have " + std::to_string(tokens) + " skip tokens";
  }
};

// The pause button shows the pause icon while the game runs and the resume icon while it is paused.
class PauseIcon : public Behaviour {
 public:
  Ref<ui::Image> image;
  void update() override {
    // The icon shown already stays: no handle to it is copied and let go again.
    if (ui::Image* i = image.get()) {
      const auto& wanted = AudioListener::volume() == 1.0f ? pause_ : resume_;
      if (i->sprite() != wanted) i->setSprite(wanted);
    }
  }

 private:
  // The two icons, made once for the program and held here, so that a frame only picks one.
  const std::shared_ptr<const Sprite> pause_ = sprites::pauseIcon();
  const std::shared_ptr<const Sprite> resume_ = sprites::resumeIcon();
};

// A call of the level controller's operation, for a button.
std::function<void()> engineCall(const Ref<level::Engine>& engine, void (level::Engine::*operation)()) {
  return [engine, operation] {
    if (level::Engine* e = engine.get()) (e->*operation)();
  };
}

// The driving controls: the wheel on one side, the pedals on the other; the steering hints; the top
// bar. `s.input` takes their values.
void buildControls(World& world, GameObject& canvas, GameScreen& s, bool wheelOnLeft,
                   const Ref<level::Engine>& engine) {
  using namespace layout;
  GameObject& controls = world.createObject("uiControls", &canvas.transform());
  controls.addComponent<ui::RectTransform>().stretch();
  s.uiControls = &controls;
  vehicle::CarInput& input = controls.addComponent<vehicle::CarInput>();
  s.input = &input;

  const float wheelAnchor = wheelOnLeft ? 0.0f : 1.0f;
  const float pedalAnchor = wheelOnLeft ? 1.0f : 0.0f;
  const glm::vec2 toward{wheelOnLeft ? 1.0f : -1.0f, 1.0f};  // from the wheel's screen edge inward
  const glm::vec2 back{-toward.x, 1.0f};                     // from the pedals' screen edge inward

  GameObject& wheel =
      rect(world, controls, "SteeringWheel", {{wheelAnchor, 0.0f}, toward * kWheel, kWheelSize});
  auto& wheelSlider = wheel.addComponent<ui::Slider>();
  wheelSlider.setRange(-1.0f, 1.0f);
  wheelSlider.setValue(0.0f);
  wheelSlider.drawn = false;
  // A real wheel: it turns by the angle the finger sweeps, lock to lock as the picture turns.
  wheelSlider.direction = ui::Slider::Direction::Rotary;
  wheelSlider.rotaryDegrees = 2.0f * kWheelTurnDegrees;
  GameObject& wheelPicture = rect(world, wheel, "SteeringWheelPicture", kWheelPicture);
  wheelPicture.addComponent<ui::Image>().setSprite(sprites::steeringWheel());
  addSteeringModes(world, controls, wheel, {wheelAnchor, 0.0f}, toward * kWheel, input);

  // The pedals, seen from the driver's seat: brake inboard, gas at the edge.
  GameObject& brake = rect(world, controls, "BrakePedal", {{pedalAnchor, 0.0f}, back * kBrake, kBrakeSize});
  auto& brakeImage = brake.addComponent<ui::Image>();
  brakeImage.setSprite(sprites::brakePedal());
  auto& brakeButton = brake.addComponent<ui::Button>();
  brakeButton.pressedColor = theme::kPressedTint;
  label(world, brake, "BrakeLabel", kPedalLabel, "BRAKE", theme::kFontCaption);

  GameObject& gas = rect(world, controls, "GasPedal", {{pedalAnchor, 0.0f}, back * kGas, kGasSize});
  auto& gasSlider = gas.addComponent<ui::Slider>();
  gasSlider.direction = ui::Slider::Direction::BottomToTop;
  gasSlider.setRange(0.0f, 1.0f);
  gasSlider.setValue(0.0f);
  gasSlider.drawn = false;
  GameObject& gasPicture = world.createObject("GasPedalPicture", &gas.transform());
  auto& gasRect = gasPicture.addComponent<ui::RectTransform>();
  gasRect.place(kGasPicture.anchor, kGasPicture.position, kGasPicture.size);
  gasRect.pivot = {0.5f, 0.0f};  // the pedal hinges at its foot
  gasPicture.addComponent<ui::Image>().setSprite(sprites::gasPedal());
  label(world, gas, "GasLabel", kPedalLabel, "GAS", theme::kFontCaption);
  s.gas = &gasSlider;
  s.gasPicture = &gasRect;

  GameObject& indicator =
      rect(world, controls, "GasIndicator", {{pedalAnchor, 0.0f}, back * kGasIndicator, kGasIndicatorSize});
  auto& indicatorSlider = indicator.addComponent<ui::Slider>();
  indicatorSlider.direction = ui::Slider::Direction::BottomToTop;
  indicatorSlider.setRange(0.0f, 1.0f);
  indicatorSlider.interactable = false;
  indicatorSlider.fillColor = theme::kPrimary;
  indicatorSlider.handleColor = {1.0f, 1.0f, 1.0f, 0.0f};
  s.gasIndicator = &indicatorSlider;

  // The steering hints, one for each side; the level controller shows the one of the stored side.
  for (const bool handLeft : {true, false}) {
    const std::string name = handLeft ? "lefthand" : "righthand";
    GameObject& hand =
        rect(world, controls, name,
             {{handLeft ? 0.0f : 1.0f, 0.0f}, glm::vec2(handLeft ? 1.0f : -1.0f, 1.0f) * kHand, kHandSize});
    auto& arrows = hand.addComponent<ui::Image>();
    arrows.setSprite(sprites::steerArrows());
    arrows.raycastTarget = false;
    label(world, hand, name + "Label", kHandLabel, "DRAG TO STEER", theme::kFontCaption);
    (handLeft ? s.lefthand : s.righthand) = &hand;
  }

  // The top bar: the level's number and the automatic top camera's switch.
  auto& title = label(world, controls, "LevelTitle", kLevelTitle, "LEVEL", theme::kFontHud);
  title.gameObject().addComponent<LevelTitle>().label = refOf(title);
  GameObject& topCam = button(world, controls, "ButtonAutoTopCam", kAutoTopCam, "AUTO TOP CAM", theme::kHud,
                              {}, theme::kFontCaption);
  ui::Label& topCamLabel = captionOf(topCam);
  topCamLabel.color = theme::kTextInfo;
  s.autoTopCamLabel = &topCamLabel;
  s.autoTopCamButton = &topCam;
  label(world, controls, "KeysHint", kKeysHint, game::keysHint(world), theme::kFontSmall, theme::kTextFaint);

  auto& driving = controls.addComponent<OnScreenDrivingControls>();
  driving.input = refOf(input);
  driving.wheel = refOf(wheelSlider);
  driving.wheelPicture = wheelPicture.ref();
  driving.gas = refOf(gasSlider);
  driving.gasPicture = refOf(gasRect);
  driving.brake = refOf(brakeButton);
  driving.engine = engine;
}

// An outcome card with its title and subtitle; returns the title.
ui::Label& outcomeCard(World& world, GameObject& panel, const std::string& name, const Place& card,
                       const std::string& titleName, const Place& title, const std::string& titleText,
                       const glm::vec4& titleColor, const std::string& subtitleName, const Place& subtitle,
                       const std::string& subtitleText) {
  GameObject& c = uikit::card(world, panel, name, card).gameObject();
  ui::Label& t = label(world, c, titleName, title, titleText, theme::kFontHero, titleColor);
  label(world, c, subtitleName, subtitle, subtitleText, theme::kFontBody, theme::kTextSoft);
  return t;
}

void buildPanels(World& world, GameObject& canvas, GameScreen& s, const Ref<level::Engine>& engine) {
  using namespace layout;
  using E = level::Engine;

  // Pause: 0 resume, 1 main menu (both shown by the pause chain), 2 the title.
  GameObject& paused = fullScreen(world, canvas, "paused", theme::kOverlayDim);
  button(world, paused, "PauseResumeGame", kResume, "RESUME", theme::kPrimary,
         engineCall(engine, &E::PauseResumeGame))
      .setActive(false);
  button(world, paused, "MainMenu", kPauseMenu, "MAIN MENU", theme::kButtonLight,
         engineCall(engine, &E::MainMenu))
      .setActive(false);
  label(world, paused, "PausedTitle", kPausedTitle, "PAUSED", theme::kFontDisplay);
  paused.setActive(false);
  s.paused = &paused;

  // The pause button stays above the pause panel, so a second press resumes at once.
  GameObject& pause = rect(world, canvas, "PauseResumeGame", kPause);
  auto& pauseImage = pause.addComponent<ui::Image>();
  pauseImage.setSprite(sprites::pauseIcon());
  pause.addComponent<ui::Button>().addListener(engineCall(engine, &E::PauseResumeGame));
  pause.addComponent<PauseIcon>().image = refOf(pauseImage);

  // Completed: 0 the card with the text, 1 next level, 2 main menu.
  GameObject& completed = fullScreen(world, canvas, "egCompleted", theme::kOverlayDim);
  s.textCompleted = &outcomeCard(world, completed, "CompletedCard", kCompletedCard, "TextCompleted",
                                 kCompletedTitle, "COMPLETED LEVEL", theme::kTextGood, "CompletedSubtitle",
                                 kCompletedSubtitle, "Parked right on the mark.");
  button(world, completed, "ButtonNextLevel", kNextLevel, "NEXT LEVEL", theme::kPrimary,
         engineCall(engine, &E::ButtonNextLevel))
      .setActive(false);
  button(world, completed, "MainMenu", kCompletedMenu, "MAIN MENU", theme::kButtonLight,
         engineCall(engine, &E::MainMenu))
      .setActive(false);
  completed.setActive(false);
  s.egCompleted = &completed;

  // Crashed: 0 the card, 1 retry (2 main menu, GamePanels.cpp).
  GameObject& crashed = fullScreen(world, canvas, "egCrashed", theme::kOverlayDim);
  outcomeCard(world, crashed, "CrashedCard", kCrashedCard, "CrashedTitle", kCrashedTitle, "LEVEL FAILED",
              theme::kTextWarning, "CrashedSubtitle", kCrashedSubtitle, "The car touched something.");
  button(world, crashed, "ButtonRestartLevel", kRetry, "RETRY", theme::kPrimary,
         engineCall(engine, &E::ButtonRestartLevel))
      .setActive(false);
  crashed.setActive(false);
  s.egCrashed = &crashed;
  placements::placeOutcomePanelScripts(world, completed, crashed);

  // The skip offer, under the retry button.
  GameObject& skip = rect(world, canvas, "skipPanel", kSkip);
  button(world, skip, "SkipLevelButton", kSkipButton, "SKIP LEVEL", theme::kAccent,
         engineCall(engine, &E::SkipLevelButton));
  auto& tokens = label(world, skip, "SkipTokens", kSkipTokens, "", theme::kFontCaption, theme::kTextSoft);
  skip.addComponent<TokenCount>().label = refOf(tokens);
  skip.setActive(false);
  s.skipPanel = &skip;

  // The overlay while an interstitial is asked for; the outcome card stays readable under it.
  GameObject& ads = fullScreen(world, canvas, "loadingads", theme::kOverlayVeil);
  label(world, ads, "LoadingAdsText", kLoadingAdsText, "LOADING...", theme::kFontButton);
  ads.setActive(false);
  s.loadingads = &ads;

  GameObject& loading = fullScreen(world, canvas, "panelLoading", theme::kLoading);
  label(world, loading, "PanelLoadingText", kLoadingText, "LOADING...", theme::kFontTitle);
  loading.addComponent<ads::LoadingAd>().sceneIndex = 3;
  loading.setActive(false);
  s.panelLoading = &loading;
}

}  // namespace

GameScreen buildGameScreen(World& world, GameObject& canvas, bool wheelOnLeft,
                           const Ref<level::Engine>& engine) {
  GameScreen s;
  buildControls(world, canvas, s, wheelOnLeft, engine);
  buildPanels(world, canvas, s, engine);
  return s;
}

}  // namespace scenes

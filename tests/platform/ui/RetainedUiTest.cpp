/*
 * Drives canvas trees through a headless world and checks three things: where rects land, which
 * widget a press reaches, and what the game still sees of the input. A test builds its tree with
 * UiWorld, queues pointer, touch or script events and then runs frames; the queued events take
 * effect in the next frame, where Input runs before UiSystem. A full click therefore needs a press
 * and a release with a frame after each. Positions are measured from the bottom-left with y up.
 * The last two tests leave gestures behind and check the scene dump and the building of widgets
 * from JSON.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/Dump.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/UiKinds.hpp"
#include "platform/ui/UiTestWorld.hpp"

using namespace platform;
using namespace platform::ui;
using uitest::UiWorld;

namespace {

// One row of the placement table: the window, the RectTransform fields to set, and the results.
// canvasRect holds x, y, width and height, with x and y at the bottom-left corner. It stays in
// reference units, while screenCorner is the same corner multiplied by the canvas scale.
struct Placement {
  const char* what;
  glm::ivec2 screen;
  glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  glm::vec4 canvasRect;    // expected, reference units
  glm::vec2 screenCorner;  // expected bottom-left corner in window pixels
};

// Compares with a tolerance because rects come out of float scaling and rotation. The failing
// component's index is printed: 0 and 1 are the position, 2 and 3 the size.
void expectNear(const glm::vec4& a, const glm::vec4& b) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-3f) << "component " << i;
}

}  // namespace

// The scale is the window's shorter side over 720. At 1920 x 1080 it is 1.5, leaving a canvas of
// 1280 x 720 units; a centred 200 x 100 rect starts at 640 - 100 = 540 and 360 - 50 = 310, which
// is 810, 465 in pixels.
TEST(RetainedUi, RectsArePlacedInTheReferenceResolutionScaledToTheWindow) {
  // A rect's size is the span between its anchors plus sizeDelta, so the stretched case gives 1280
  // - 40 = 1240 by 720 - 40 = 680. The pivot is the point of the rect that anchoredPosition moves:
  // in the top-right case the right edge sits at 2560 - 10 = 2550 and the left one 100 further in,
  // at 2450.
  const std::vector<Placement> cases = {
      {"centred",
       {1280, 720},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {540, 310, 200, 100},
       {540, 310}},
      {"scaled 1.5",
       {1920, 1080},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {540, 310, 200, 100},
       {810, 465}},
      {"top-right corner of a wide window",
       {2560, 720},
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -10},
       {100, 50},
       {2450, 660, 100, 50},
       {2450, 660}},
      {"a tall window scales from its shorter side, the width: 720 x 810 units",
       {1280, 1440},
       {0, 1},
       {0, 1},
       {0, 1},
       {0, 0},
       {100, 100},
       {0, 710, 100, 100},
       {0, 710.0f * 1280.0f / 720.0f}},
      {"a phone held upright: 720 x 1280 units at scale 1",
       {720, 1280},
       {1, 0},
       {1, 0},
       {1, 0},
       {-10, 10},
       {100, 50},
       {610, 10, 100, 50},
       {610, 10}},
      {"stretched with a margin",
       {1280, 720},
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -40},
       {20, 20, 1240, 680},
       {20, 20}},
      {"bottom band", {1280, 720}, {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 40}, {0, 10, 1280, 40}, {0, 10}},
  };
  // A new world for each row keeps the window size and the canvas of one case out of the next.
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld w;
    w.input->setScreenSize(c.screen);
    auto& canvas = w.canvas();
    auto& o = w.world.createObject("Panel", &canvas.transform());
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.position;
    r.sizeDelta = c.sizeDelta;
    // Read before the first frame: the rect in reference units must follow from the fields and the
    // window size alone. The pixel corners are read only after a frame.
    expectNear(r.canvasRect(), c.canvasRect);
    w.frame();  // lays out for the screen
    const auto corners = r.screenCorners();
    EXPECT_NEAR(corners[0].x, c.screenCorner.x, 1e-3f);
    EXPECT_NEAR(corners[0].y, c.screenCorner.y, 1e-3f);
  }
}

// The bar is anchored to both ends of the panel's bottom edge, so it takes the panel's width of
// 400 and its own height of 40. rect() is relative to the pivot, here the middle of the bar's
// bottom edge, which is why its x starts at -200 and its y at 0.
TEST(RetainedUi, ChildrenArePlacedInsideTheirParentAndTurnWithIt) {
  UiWorld w;
  auto& canvas = w.canvas();
  auto& panel = w.rect(canvas, "Panel", {300, 200}, {400, 200});  // 100..500 x 100..300
  auto& bar = w.world.createObject("Bar", &panel.transform());
  auto& r = bar.addComponent<RectTransform>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 0};
  r.pivot = {0.5f, 0};
  r.sizeDelta = {0, 40};
  expectNear(r.canvasRect(), {100, 100, 400, 40});
  EXPECT_EQ(r.rect(), glm::vec4(-200, 0, 400, 40));

  // A quarter turn of the parent about its centre stands the bar on the panel's right edge.
  panel.transform().setLocalEulerAngles({0, 0, 90});
  // About the panel's centre (300, 200) the bar spans -200..200 by -100..-60. Turned
  // counter-clockwise, that becomes 60..100 by -200..200, so on the canvas it covers x 360..400
  // and y 0..400. canvasRect() reports this upright box, with width and height swapped, and the
  // hit test at x 380 falls inside it.
  w.frame();
  const glm::vec4 turned = r.canvasRect();
  EXPECT_NEAR(turned.z, 40.0f, 1e-3f);
  EXPECT_NEAR(turned.w, 400.0f, 1e-3f);
  EXPECT_TRUE(r.containsScreenPoint({turned.x + 20, 200}));
  EXPECT_FALSE(r.containsScreenPoint({150, 120})) << "where the bar was before the turn";
}

TEST(RetainedUi, HitsGoTopmostFirst) {
  UiWorld w;
  auto& canvas = w.canvas();
  // One counter per button, so a click that lands on the wrong target shows up there as well as
  // being absent from the right one.
  int below = 0, above = 0, parent = 0, child = 0, sorted = 0;
  w.button(canvas, "Below", {200, 200}, {200, 100}, &below);
  w.button(canvas, "Above", {250, 200}, {200, 100}, &above);  // later sibling, overlapping on 150..300
  auto& outer = w.button(canvas, "Outer", {700, 200}, {300, 200}, &parent);
  // The position counts from Outer's bottom-left corner at (550, 100), so Inner is centred on
  // (700, 200) and covers x 650..750, y 175..225.
  w.button(outer.gameObject(), "Inner", {150, 100}, {100, 50}, &child);  // in Outer's middle
  // A label over the inner button is not a target; an icon image inside it is, and passes the press up.
  auto& label = w.rect(outer.gameObject(), "Caption", {150, 100}, {100, 50});
  label.addComponent<Label>().text = "Go";

  // Below covers x 100..300 and Above x 150..350. At 275 both are hit and the later sibling wins;
  // at 120 only Below is there.
  w.click({275, 200});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  w.click({120, 200});
  EXPECT_EQ(below, 1);
  // Inner and Outer both lie under this point. The child takes the click and its parent does not
  // count it too; the click at (600, 130) misses Inner and so reaches Outer.
  w.click({700, 200});
  EXPECT_EQ(child, 1);
  EXPECT_EQ(parent, 0);
  w.click({600, 130});
  EXPECT_EQ(parent, 1);

  // A canvas sorted lower draws first, under the others, although it was made last.
  auto& low = w.canvas("Low", -1);
  // Covers x 250..300, inside both Below and Above. Were creation order to decide between
  // canvases, this button would take the click and Above would stay at 1.
  w.button(low, "Hidden Under", {275, 200}, {50, 50}, &sorted);
  w.click({275, 200});
  EXPECT_EQ(sorted, 0);
  EXPECT_EQ(above, 2);
}

// The panel covers the whole button, so a click reaches Play only when the panel's image is out of
// the way. Three ways of getting it out are tried in turn: hiding the object, clearing
// raycastTarget, and disabling the component. The counter is not reset, so each way must add
// exactly one.
TEST(RetainedUi, HiddenPanelsAndDisabledImagesTakeNoClicks) {
  UiWorld w;
  auto& canvas = w.canvas();
  int clicks = 0;
  w.button(canvas, "Play", {640, 360}, {200, 80}, &clicks);
  auto& panel = w.rect(canvas, "Panel", {640, 360}, {600, 400});  // a dialog over the button
  auto& panelImage = panel.addComponent<ui::Image>();

  w.click({640, 360});
  EXPECT_EQ(clicks, 0) << "the panel's image is on top and blocks the button";
  panel.setActive(false);
  w.click({640, 360});
  EXPECT_EQ(clicks, 1);
  panel.setActive(true);
  panelImage.raycastTarget = false;
  w.click({640, 360});
  EXPECT_EQ(clicks, 2) << "an image that is no raycast target lets presses through";
  // Put back first, so that the disabled component alone explains why the next click gets through.
  panelImage.raycastTarget = true;
  panelImage.setEnabled(false);
  w.click({640, 360});
  EXPECT_EQ(clicks, 3);
}

// Whoever receives the press owns the gesture until its release, wherever the pointer goes in
// between. Pause covers x 50..150, y 550..650; the drag leaves it, yet the game sees no button, no
// axis movement and no release. pointerOverUi() is separate from that ownership: it tells only
// where the pointer is now, so it turns false during the same drag.
TEST(RetainedUi, APressOnTheUiIsNotSeenByTheGame) {
  UiWorld w;
  auto& canvas = w.canvas();
  int clicks = 0;
  w.button(canvas, "Pause", {100, 600}, {100, 100}, &clicks);
  Input& in = *w.input;

  w.move({100, 600});
  w.frame();
  EXPECT_TRUE(in.pointerOverUi());
  w.press({100, 600});
  w.frame();
  EXPECT_FALSE(in.getMouseButtonDown(0));
  EXPECT_FALSE(in.getMouseButton(0));
  w.move({240, 500});  // dragging off the button
  w.frame();
  EXPECT_FALSE(in.getMouseButton(0));
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.0f) << "a drag that began on the UI does not turn the game's view";
  EXPECT_FALSE(in.pointerOverUi());
  w.release({240, 500});
  w.frame();
  EXPECT_FALSE(in.getMouseButtonUp(0));
  EXPECT_EQ(clicks, 0);

  // The same gestures on the game's part of the screen are the game's.
  w.press({640, 300});
  w.frame();
  EXPECT_TRUE(in.getMouseButtonDown(0));
  w.move({660, 300});
  w.frame();
  EXPECT_TRUE(in.getMouseButton(0));
  // 20 pixels read as 2.0, so the 140 pixel drag above would have turned the view by 14 had it
  // leaked through to the game.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 2.0f);
  w.release({660, 300});
  w.frame();
  EXPECT_TRUE(in.getMouseButtonUp(0));

  // Touches: one on the button is the UI's, one beside it the game's.
  in.queueTouch(0, TouchPhase::Began, {100, 600});
  in.queueTouch(1, TouchPhase::Began, {640, 300});
  w.frame();
  // touchCount() and touch() hold only what is left for the game, so index 0 is finger 1 here.
  // rawTouches() keeps both, with overUi marking the one the UI took.
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).fingerId, 1);
  ASSERT_EQ(in.rawTouches().size(), 2u);
  EXPECT_TRUE(in.rawTouches()[0].overUi);
  in.queueTouch(0, TouchPhase::Ended, {100, 600});
  w.frame();
  EXPECT_EQ(clicks, 1) << "a tap clicks a button as the pointer does";
}

// With simulation on, one press arrives both as the pointer and as a touch made from it. Either
// alone can click a button, so the pair must count once. The copy is still listed in rawTouches()
// but is withheld from the game.
TEST(RetainedUi, SimulatedTouchesDoNotClickTwice) {
  UiWorld w;
  int clicks = 0;
  w.button(w.canvas(), "Play", {400, 300}, {200, 100}, &clicks);
  w.input->setTouchSimulation(true);
  w.press({400, 300});
  w.frame();
  EXPECT_EQ(w.input->touchCount(), 0) << "the pointer's copy went to the UI with it";
  EXPECT_EQ(w.input->rawTouches().size(), 1u);
  w.release({400, 300});
  w.frame();
  EXPECT_EQ(clicks, 1);
}

// Only the two ends of a gesture decide: the button covers x 300..500, and x 800 is well outside
// it. Leaving the button midway does not cancel the click if the pointer is back inside for the
// release.
TEST(RetainedUi, AButtonClicksOnlyForAPressAndReleaseInsideIt) {
  struct Gesture {
    const char* what;
    glm::vec2 press, via, release;
    int clicks;
  };
  const glm::vec2 in{400, 300}, out{800, 300};
  const std::vector<Gesture> gestures = {
      {"press and release inside", in, in, in, 1},
      {"press inside, release outside", in, in, out, 0},
      {"press outside, release inside", out, out, in, 0},
      {"leave and come back before the release", in, out, in, 1},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    UiWorld w;
    int clicks = 0;
    Button& b = w.button(w.canvas(), "Play", {400, 300}, {200, 100}, &clicks);
    w.press(g.press);
    w.frame();
    // Pressed state comes from where the press landed, so it is already settled before the pointer
    // moves.
    EXPECT_EQ(b.isPressed(), g.press == in);
    w.move(g.via);
    w.frame();
    w.release(g.release);
    w.frame();
    EXPECT_EQ(clicks, g.clicks);
    EXPECT_FALSE(b.isPressed());
  }
}

// Listeners run in the order they were added. One that throws is caught and logged under the
// object's name, and those after it still run.
TEST(RetainedUi, ButtonListenersAreAddedRemovedAndGuarded) {
  UiWorld w;
  Button& b = w.button(w.canvas(), "Play", {400, 300}, {200, 100}, nullptr);
  std::vector<std::string> calls;
  const ListenerId first = b.addListener([&] { calls.push_back("first"); });
  b.addListener([&] {
    calls.push_back("failing");
    throw std::runtime_error("boom");
  });
  b.addListener([&] { calls.push_back("last"); });

  log::Capture cap;
  w.click({400, 300});
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "failing", "last"}));
  EXPECT_EQ(cap.count("Button listener on Play failed: boom"), 1);

  calls.clear();
  // The id from addListener takes out that one listener; the others keep their order.
  b.removeListener(first);
  w.click({400, 300});
  EXPECT_EQ(calls, (std::vector<std::string>{"failing", "last"}));

  calls.clear();
  b.interactable = false;
  w.click({400, 300});
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(b.currentTint(), b.disabledColor);

  // Hidden between its press and its release: no click.
  b.interactable = true;
  w.press({400, 300});
  w.frame();
  EXPECT_EQ(b.currentTint(), b.pressedColor);
  // The button is active again by the time of the release, so only a press dropped while it was
  // hidden keeps the calls empty.
  b.gameObject().setActive(false);
  w.frame();
  b.gameObject().setActive(true);
  w.release({400, 300});
  w.frame();
  EXPECT_TRUE(calls.empty());
}

TEST(RetainedUi, SlidersFollowTheDragWithinTheirRange) {
  UiWorld w;
  auto& canvas = w.canvas();
  auto& o = w.rect(canvas, "Volume", {300, 300}, {400, 40});  // x 100..500
  auto& slider = o.addComponent<Slider>();
  std::vector<float> heard;
  slider.addListener([&](float v) { heard.push_back(v); });

  w.press({200, 300});
  w.frame();
  EXPECT_FLOAT_EQ(slider.value(), 0.25f);
  EXPECT_TRUE(slider.isDragged());
  w.move({400, 330});  // off the rect vertically: the drag goes on
  w.frame();
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse X"), 0.0f);
  w.move({900, 330});
  w.frame();
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  w.release({900, 330});
  w.frame();
  EXPECT_FALSE(slider.isDragged());
  // One call per change of value; the release at the same place adds none.
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.75f, 1.0f}));

  // Whole numbers in 0..10, and a vertical pedal that fills from the bottom.
  slider.setRange(0, 10);
  slider.wholeNumbers = true;
  // (412 - 100) / 400 is 0.78, which is 7.8 in the range 0..10 and rounds to 8.
  w.click({412, 300});  // 78 %
  EXPECT_FLOAT_EQ(slider.value(), 8.0f);
  auto& pedal = w.rect(canvas, "Gas", {1100, 300}, {80, 400}).addComponent<Slider>();  // y 100..500
  pedal.direction = Slider::Direction::BottomToTop;
  w.click({1100, 200});
  EXPECT_FLOAT_EQ(pedal.value(), 0.25f);

  // A display slider does not move.
  pedal.interactable = false;
  // A slider that took this press would go to (450 - 100) / 400 = 0.875.
  w.click({1100, 450});
  EXPECT_FLOAT_EQ(pedal.value(), 0.25f);
  log::Capture cap;
  // A range with min above max is refused as a whole and logged, so the earlier 0..10 stays in
  // force.
  slider.setRange(5, 1);
  EXPECT_EQ(cap.count("Slider on Volume: range needs finite min <= max"), 1);
  EXPECT_FLOAT_EQ(slider.maxValue(), 10.0f);
}

// A rotary slider adds up the change of the pointer's angle around its centre, clockwise being
// positive. 270 degrees cover the range of 2, so 135 degrees make 1. Read as a position along x,
// the first press would have set (410 - 150) / 300 of the range, about 0.73; instead the value
// stays at 0.
TEST(RetainedUi, ARotarySliderTurnsByTheAngleSweptNotToWhereThePressLands) {
  UiWorld w;
  auto& wheel = w.rect(w.canvas(), "Wheel", {300, 300}, {300, 300}).addComponent<Slider>();
  wheel.direction = Slider::Direction::Rotary;
  wheel.setRange(-1.0f, 1.0f);
  wheel.rotaryDegrees = 270.0f;  // 135 degrees each way
  // A press far off to the right of the centre does not turn the wheel.
  w.press({410, 300});
  w.frame();
  EXPECT_FLOAT_EQ(wheel.value(), 0.0f);
  // A quarter turn clockwise (right to bottom): 90 of 135 degrees of lock to the right.
  w.move({300 + 110 * 0.7071f, 300 - 110 * 0.7071f});
  w.frame();
  w.move({300, 190});
  w.frame();
  EXPECT_NEAR(wheel.value(), 90.0f / 135.0f, 1e-3f);
  // On past the lock: the wheel stops there; back counter-clockwise, it follows at once.
  w.move({190, 300});
  // The sweep is now 180 degrees, or 1.33, held at 1. The excess is not remembered: 90 degrees
  // back gives 1 - 0.667 = 0.333, where a stored overshoot would have left 0.667.
  w.frame();
  EXPECT_FLOAT_EQ(wheel.value(), 1.0f);
  w.move({300, 190});
  w.frame();
  EXPECT_NEAR(wheel.value(), 1.0f - 90.0f / 135.0f, 1e-3f);
  // Across the hub nothing turns; the half turn through the far side counts its sweep only.
  w.move({302, 301});
  // Barely two pixels from the centre, where a tiny move can swing the angle widely, so the value
  // must hold.
  w.frame();
  EXPECT_NEAR(wheel.value(), 1.0f - 90.0f / 135.0f, 1e-3f);
  w.release({302, 301});
  w.frame();
  EXPECT_FALSE(wheel.isDragged());
}

// A scripted click finds its button by name and goes through the same press and release as a
// pointer. The three lines fall due together; the two that fail are logged with their line number,
// counted from 1, and do not stop the first.
TEST(RetainedUi, ScriptClicksPressNowAndReleaseNextFrame) {
  UiWorld w;
  auto& canvas = w.canvas();
  int play = 0;
  Button& b = w.button(canvas, "Play", {400, 300}, {200, 100}, &play);
  w.button(canvas, "Locked", {800, 300}, {200, 100}, nullptr).interactable = false;
  auto parsed = AutomationScript::parse("at 0 click Play\nat 0 click Nope\nat 0 click Locked\n");
  ASSERT_TRUE(parsed);
  w.input->setScript(std::move(*parsed));

  log::Capture cap;
  w.frame();
  EXPECT_EQ(play, 0);
  EXPECT_TRUE(b.isPressed());
  EXPECT_EQ(cap.count("Automation script line 2: no button named \"Nope\""), 1);
  EXPECT_EQ(cap.count("Automation script line 3: button \"Locked\" is not interactable"), 1);
  w.frame();
  EXPECT_EQ(play, 1);
  EXPECT_FALSE(b.isPressed());
  EXPECT_FALSE(w.input->getMouseButtonDown(0)) << "a scripted click is the UI's, as a real one is";

  // A hidden button is not found.
  b.gameObject().setActive(false);
  // Queued directly rather than by a script, so the message starts with Input and carries no line
  // number.
  w.input->queueClick("Play");
  w.frame();
  EXPECT_EQ(cap.count("Input: no button named \"Play\""), 1);
}

// Each widget adds its own fields under its component's name. The leading blank in the label text
// must survive, and an image without a sprite, like the one on Play, is written as null.
TEST(RetainedUi, WidgetsDescribeThemselvesInTheDump) {
  UiWorld w;
  auto& canvas = w.canvas();
  auto& title = w.rect(canvas, "Title", {640, 650}, {600, 60});
  auto& label = title.addComponent<Label>();
  label.text = " 1/200";
  auto& icon = w.rect(canvas, "Icon", {100, 100}, {64, 64});
  auto& image = icon.addComponent<ui::Image>();
  image.color = {1, 0, 0, 1};
  image.setSprite(Sprite::create(std::make_shared<Texture>()));
  w.button(canvas, "Play", {640, 360}, {200, 80}, nullptr).interactable = false;
  auto& slider = w.rect(canvas, "Sensitivity", {640, 200}, {400, 40}).addComponent<Slider>();
  slider.setRange(1, 5);
  slider.setValue(3);

  const nlohmann::json dump = dumpScene(w.world);
  // Keyed by path so that the order of the dump does not matter. A missing path yields a null
  // value here, and the comparison on it then fails.
  std::map<std::string, nlohmann::json> byPath;
  for (const auto& o : dump["objects"]) byPath[o["path"]] = o;
  EXPECT_EQ(byPath["Canvas/Title"]["components"]["Label"]["text"], " 1/200");
  EXPECT_EQ(byPath["Canvas/Icon"]["components"]["Image"]["color"], nlohmann::json({1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(byPath["Canvas/Icon"]["components"]["Image"]["sprite"]["width"], 2);
  EXPECT_EQ(byPath["Canvas/Play"]["components"]["Button"]["interactable"], false);
  EXPECT_EQ(byPath["Canvas/Play"]["components"]["Image"]["sprite"], nullptr);
  EXPECT_EQ(byPath["Canvas/Sensitivity"]["components"]["Slider"]["value"], 3.0);
  EXPECT_EQ(byPath["Canvas/Sensitivity"]["components"]["Slider"]["min"], 1.0);
  EXPECT_EQ(byPath["Canvas/Sensitivity"]["components"]["Slider"]["max"], 5.0);
  // The rect is bottom-left corner and size: 640 - 300 = 340 and 650 - 30 = 620.
  EXPECT_EQ(byPath["Canvas/Title"]["components"]["RectTransform"]["rect"],
            nlohmann::json({340.0, 620.0, 600.0, 60.0}));
}

TEST(RetainedUi, LayoutsCarryUiComponents) {
  UiWorld w;
  // The UI kinds must be registered before the layout is built, since its components are looked up
  // by these names.
  registerUiKinds(w.world);
  // Play is a sound node; Gas mixes good components with two bad ones, a slider whose max is below
  // its min and a label with an unknown alignment. Play's colour has three numbers and gets an
  // alpha of 1.
  const nlohmann::json node = nlohmann::json::parse(R"({
    "name": "Canvas",
    "components": [{"kind": "Canvas", "sortingOrder": 2}],
    "children": [
      {"name": "Play", "components": [
        {"kind": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 80]},
        {"kind": "Image", "color": [0.2, 0.6, 1.0], "cornerRadius": 12},
        {"kind": "Button"},
        {"kind": "Label", "text": "PLAY", "alignment": "middle center", "fontSize": 32}]},
      {"name": "Gas", "components": [
        {"kind": "RectTransform", "anchoredPosition": [500, 0], "sizeDelta": [80, 300]},
        {"kind": "Slider", "min": 0, "max": 2, "value": 1.5, "direction": "bottom to top"},
        {"kind": "Slider", "min": 2, "max": 1},
        {"kind": "Label", "alignment": "sideways"}]}
    ]})");
  log::Capture cap;
  GameObject* root = Resources::instantiateNode(w.world, node, nullptr, "test layout");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getComponent<Canvas>()->sortingOrder, 2);
  GameObject& play = root->transform().child(0)->gameObject();
  EXPECT_EQ(play.getComponent<ui::Image>()->color, glm::vec4(0.2f, 0.6f, 1.0f, 1.0f));
  EXPECT_EQ(play.getComponent<Label>()->text, "PLAY");
  EXPECT_EQ(play.getComponent<Label>()->fontSize, 32.0f);
  GameObject& gas = root->transform().child(1)->gameObject();
  // The first slider is kept with its values although the second on the same object was refused: a
  // bad component is skipped with a log line, while its neighbours and the rest of the tree are
  // still built.
  EXPECT_FLOAT_EQ(gas.getComponent<Slider>()->value(), 1.5f);
  EXPECT_EQ(gas.getComponent<Slider>()->direction, Slider::Direction::BottomToTop);
  EXPECT_EQ(cap.count("test layout: Slider on Gas skipped: \"max\" is below \"min\""), 1);
  EXPECT_EQ(cap.count("test layout: Label on Gas skipped: unknown alignment \"sideways\""), 1);
  EXPECT_EQ(gas.getComponent<Label>(), nullptr);

  int clicks = 0;
  play.getComponent<Button>()->addListener([&] { ++clicks; });
  // The layout's button answers like one built in code: anchored to the centre, it covers x
  // 540..740, y 320..400.
  w.click({640, 360});
  EXPECT_EQ(clicks, 1);
}

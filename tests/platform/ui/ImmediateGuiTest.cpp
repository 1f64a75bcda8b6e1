#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/ui/ColorPicker.hpp"
#include "platform/ui/Gui.hpp"
#include "platform/ui/UiTestWorld.hpp"

using namespace platform;
using namespace platform::ui;
using uitest::UiWorld;

namespace {

// Stands in for the renderer's ImGui frame: a context with ImGui's own font, NewFrame at the end of
// render() and Render in present(). Fills are not anti-aliased, so shapes keep their exact corners.
class ImGuiFrames : public WorldSystem {
 public:
  ImGuiFrames() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::GetStyle().AntiAliasedFill = false;
  }
  ~ImGuiFrames() override { ImGui::DestroyContext(); }
  ImGuiFrames(const ImGuiFrames&) = delete;
  ImGuiFrames& operator=(const ImGuiFrames&) = delete;
  void render(World&) override {
    ImGui::GetIO().DeltaTime = uitest::kFrame;
    ImGui::NewFrame();
  }
  void present(World&) override { ImGui::Render(); }
};

// A vertex of last frame's ImGui draw data at this point (ImGui's pixels, y down).
bool drawnAt(float x, float y) {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return false;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if (std::abs(v.pos.x - x) < 0.01f && std::abs(v.pos.y - y) < 0.01f) return true;
  return false;
}

int verticesWithin(float x0, float y0, float x1, float y1) {
  const ImDrawData* data = ImGui::GetDrawData();
  int n = 0;
  for (int i = 0; data && i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if (v.pos.x >= x0 && v.pos.x <= x1 && v.pos.y >= y0 && v.pos.y <= y1) ++n;
  return n;
}

class Overlay : public Behaviour {
 public:
  int clicks = 0;
  void onGUI() override {
    if (gui::button({10, 10, 200, 40}, "F1 - show/hide help")) ++clicks;
    gui::label({10, 60, 300, 30}, "WASD - move");
  }
};

// Window pixels (y up) of the picker's default rect: x 450..830, y 150..570.
constexpr glm::vec2 kInsidePicker{640, 400};
constexpr glm::vec2 kBesidePicker{100, 100};

}  // namespace

TEST(ImmediateGui, AButtonClicksOnTheReleaseOfAPressThatBeganOnIt) {
  UiWorld w;
  auto& overlay = w.world.createObject("Help").addComponent<Overlay>();
  const glm::vec2 on{100, 690}, off{600, 300};  // the button spans x 10..210, y 670..710 (y up)
  w.frame();                                    // first drawn

  w.press(on);
  w.frame();
  EXPECT_FALSE(w.input->getMouseButtonDown(0)) << "a press on the GUI is not the game's";
  EXPECT_TRUE(w.input->pointerOverUi());
  EXPECT_EQ(overlay.clicks, 0);
  w.release(on);
  w.frame();
  EXPECT_EQ(overlay.clicks, 1);
  w.frame();
  EXPECT_EQ(overlay.clicks, 1) << "true in the frame of the click only";

  w.press(on);
  w.frame();
  w.release(off);
  w.frame();
  w.press(off);
  w.frame();
  w.release(on);
  w.frame();
  EXPECT_EQ(overlay.clicks, 1) << "a press and release on different places is no click";

  w.input->queueTouch(0, TouchPhase::Began, on);
  w.input->queueTouch(0, TouchPhase::Ended, on);
  w.frame();
  EXPECT_EQ(overlay.clicks, 2) << "a tap within one frame clicks too";
  EXPECT_EQ(w.input->touchCount(), 0);
}

TEST(ImmediateGui, CallsOutsideTheGuiPassDoNothing) {
  UiWorld w;
  w.frame();
  log::Capture cap;
  EXPECT_FALSE(gui::button({0, 0, 100, 100}, "Nowhere"));
  gui::label({0, 0, 100, 100}, "Nowhere");
  EXPECT_EQ(cap.count("gui::button called outside an onGUI pass"), 1);
  EXPECT_EQ(cap.countErrors(), 1) << "one line, not one per call";
}

TEST(ImmediateGui, TheRetainedUiAndTheGuiDrawIntoImGui) {
  UiWorld w(std::make_unique<ImGuiFrames>());
  auto& canvas = w.canvas();
  auto& panel = w.rect(canvas, "Panel", {200, 150}, {200, 100});  // x 100..300, y 100..200 (y up)
  panel.addComponent<ui::Image>().color = {0.1f, 0.5f, 0.9f, 1.0f};
  auto& title = w.rect(canvas, "Title", {640, 650}, {400, 60});
  title.addComponent<Label>().text = "LEVEL 1";
  w.world.createObject("Help").addComponent<Overlay>();
  w.frame();
  EXPECT_TRUE(drawnAt(100, 620)) << "the panel's top-left corner, y down";
  EXPECT_TRUE(drawnAt(300, 520));
  EXPECT_GT(verticesWithin(440, 40, 840, 100), 20) << "the title's glyphs";
  EXPECT_GT(verticesWithin(10, 10, 210, 50), 20) << "the GUI button and its text";

  panel.setActive(false);
  w.frame();
  EXPECT_FALSE(drawnAt(100, 620));
}

TEST(ColorPicker, OpensAndClosesThroughItsStates) {
  UiWorld w;
  auto& picker = w.world.createObject("Picker").addComponent<ColorPicker>();
  std::vector<glm::vec4> applied;
  picker.setColor({1, 0, 0, 1});
  picker.setApplyCallback([&](const glm::vec4& c) { applied.push_back(c); });
  w.frame();
  EXPECT_TRUE(picker.isClosed());

  // The release of the press that opened it (on a button beside it) does not close it again.
  w.press(kBesidePicker);
  w.frame();
  picker.open();
  EXPECT_EQ(picker.state(), ColorPicker::State::Opening);
  w.release(kBesidePicker);
  w.frame(6);
  EXPECT_EQ(picker.state(), ColorPicker::State::Opening);
  EXPECT_NEAR(picker.opacity(), 0.5f, 0.05f);
  w.frame(7);  // 0.2 s in all
  EXPECT_EQ(picker.state(), ColorPicker::State::Open);

  // Presses on its window are its own; a tap beside it closes it on the release, applying the colour.
  w.press(kInsidePicker);
  w.frame();
  EXPECT_FALSE(w.input->getMouseButtonDown(0));
  w.release(kInsidePicker);
  w.frame();
  EXPECT_EQ(picker.state(), ColorPicker::State::Open);
  w.press(kBesidePicker);
  w.frame();
  EXPECT_EQ(picker.state(), ColorPicker::State::Open);
  w.release(kBesidePicker);
  w.frame();
  EXPECT_EQ(picker.state(), ColorPicker::State::Closing);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], glm::vec4(1, 0, 0, 1));
  w.frame(13);
  EXPECT_TRUE(picker.isClosed());

  // Closing any other way puts back the colour applied last and applies nothing.
  picker.open();
  w.frame(13);
  picker.setColor({0, 0, 1, 1});
  picker.cancel();
  EXPECT_EQ(picker.color(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(picker.state(), ColorPicker::State::Closing);
  nlohmann::json described;
  picker.describe(described);
  EXPECT_EQ(described["state"], "closing");
  picker.open();
  w.frame(13);
  picker.setColor({0, 1, 0, 1});
  picker.gameObject().setActive(false);
  EXPECT_TRUE(picker.isClosed());
  EXPECT_EQ(picker.color(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(applied.size(), 1u);
}

TEST(ColorPicker, DoneIsATouchTargetOnEveryScreen) {
  // A small phone (scale 0.5), the reference screen and a wide one (scale 1.5).
  for (const glm::ivec2 screen : {glm::ivec2(360, 640), glm::ivec2(1280, 720), glm::ivec2(2400, 1080)}) {
    UiWorld w(std::make_unique<ImGuiFrames>());
    w.input->setScreenSize(screen);
    auto& picker = w.world.createObject("Picker").addComponent<ColorPicker>();
    w.frame();
    picker.open();
    w.frame(13);
    ASSERT_EQ(picker.state(), ColorPicker::State::Open);
    nlohmann::json described;
    picker.describe(described);
    const float scale = w.ui->scale();
    const float height = described["doneButtonPixels"][1];
    EXPECT_GE(height, 44.0f) << screen.x << "x" << screen.y;
    EXPECT_GE(height, ColorPicker::kDoneButtonHeight * scale - 0.5f) << screen.x << "x" << screen.y;
    EXPECT_GT(described["doneButtonPixels"][0].get<float>(), picker.rect.width * scale * 0.8f)
        << "Done spans the window";
  }
}

TEST(ColorPicker, DraggingAcrossTheFieldAppliesTheColour) {
  UiWorld w(std::make_unique<ImGuiFrames>());
  auto& picker = w.world.createObject("Picker").addComponent<ColorPicker>();
  picker.setColor({1, 0, 0, 1});
  std::vector<glm::vec4> applied;
  picker.setApplyCallback([&](const glm::vec4& c) { applied.push_back(c); });
  w.frame();
  picker.open();
  w.frame(13);
  ASSERT_EQ(picker.state(), ColorPicker::State::Open);

  // The colour field starts at the window's padding: (462, 162) from the top-left, about 330 a side.
  const glm::vec2 first{520, 720 - 240}, second{600, 720 - 340};
  w.move(first);
  w.frame();
  w.press(first);
  w.frame();
  w.move(second);
  w.frame();
  w.release(second);
  w.frame();
  ASSERT_GE(applied.size(), 2u) << "the press and the drag each change the colour";
  EXPECT_NE(applied.front(), glm::vec4(1, 0, 0, 1));
  EXPECT_NE(applied.front(), applied.back());
  EXPECT_EQ(picker.color(), applied.back());
  EXPECT_EQ(picker.lastApplied(), applied.back());
  EXPECT_EQ(picker.state(), ColorPicker::State::Open) << "a release on the field does not close it";
  EXPECT_FALSE(w.input->getMouseButton(0));
}

namespace {
// Reads the skin as its onGUI opens, then sets a skin of its own in the frames asked for.
class SkinSetter : public Behaviour {
 public:
  std::vector<float> seen;
  std::vector<bool> setsInFrame;
  void onGUI() override {
    const std::size_t frame = seen.size();
    seen.push_back(gui::skin().fontSize);
    if (frame < setsInFrame.size() && setsInFrame[frame]) {
      gui::Skin big;
      big.fontSize = 30.0f + static_cast<float>(frame);
      gui::setSkin(big);
    }
  }
};
}  // namespace

TEST(ImmediateGui, EveryFramesPassOpensWithTheDefaultSkin) {
  UiWorld w;
  auto& script = w.world.createObject("Skins").addComponent<SkinSetter>();
  script.setsInFrame = {true, false, true, true, false};
  w.frame(6);
  const float d = gui::Skin{}.fontSize;
  EXPECT_EQ(script.seen, (std::vector<float>{d, d, d, d, d, d}));
  EXPECT_EQ(gui::skin().fontSize, d) << "what the last set left was not carried on";
}

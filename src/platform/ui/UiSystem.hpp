#pragma once
// The UI system: lays out, hit-tests and draws every Canvas of the world, and runs the immediate-mode
// GUI pass. Add it to the world after the input system and after the render system:
//   - input: the Input system hands it each pointer and touch event (PointerRouter, see Input.hpp);
//     a press goes, topmost first, to (1) the immediate GUI's buttons and open colour pickers as drawn
//     in the last frame, (2) the retained UI's raycast targets (Images and, if asked, Labels) and its
//     Buttons and Sliders, and otherwise to the game. A press on a target is handled by the nearest
//     Button or Slider at or above it and is consumed: the game does not see it (Input.hpp).
//   - render(): after the renderer's render() (which draws the 3D view and opens the ImGui frame) it
//     draws the canvases into ImGui's background draw list and opens the GUI pass for the scripts'
//     onGUI moments, which the world runs after every system's render(); present() closes it.
// Without an ImGui frame, or with a headless render system, layout and input work and nothing is
// drawn. Sprites of Images draw through the render system's GUI textures; without them an Image shows
// its colour.
//
// Cost: a layout walk of the canvases' trees when a pointer event or a RectTransform query needs it
// after a change of frame, and once in render() when there is a window to draw in; canvases enlist
// themselves as they attach, so no walk scans the world's objects. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Input.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/World.hpp"

namespace platform::ui {

class Button;
class Canvas;
class Slider;
class RectTransform;

class UiSystem : public WorldSystem, public PointerRouter {
 public:
  UiSystem();
  ~UiSystem() override;

  // ---- WorldSystem
  void render(World& world) override;
  void present(World& world) override;
  void sceneUnloaded(World& world) override;

  // ---- PointerRouter
  void beginInputFrame(World& world, glm::ivec2 screenSize) override;
  bool pointerEvent(World& world, const PointerEvent& event) override;
  bool isOverUi(World& world, glm::vec2 position) override;
  ClickResult clickNamed(World& world, std::string_view objectName) override;

  // ---- used by the retained UI's components
  // Lays the canvases out now unless this frame's layout still stands (RectTransform's screen queries).
  void ensureLayout(World& world);
  void addCanvas(const Canvas& canvas);
  void removeCanvas(const Canvas& canvas);

  // ---- used by the immediate GUI (Gui.hpp) and the colour picker
  enum class Owner { None, Gui, Retained };
  struct FrameEvent {
    PointerEvent event;
    Owner owner = Owner::None;  // where the press that this event belongs to went
  };
  // This frame's pointer and touch events in order.
  const std::vector<FrameEvent>& frameEvents() const { return frameEvents_; }
  // The system whose GUI pass is open (between its render() and present()), or nullptr.
  static UiSystem* guiPass();
  World* guiWorld() const { return guiWorld_; }
  glm::ivec2 screenSize() const { return screen_; }
  float scale() const;
  // An immediate-GUI rect (window pixels, y up: x, y of the bottom-left, w, h) that takes presses
  // from the next frame on.
  void addGuiRect(glm::vec4 pixels) { guiRects_.push_back(pixels); }
  // Which immediate-GUI control a pressed pointer holds (0 = none).
  std::uint64_t activeControl(int pointerId) const;
  void setActiveControl(int pointerId, std::uint64_t control);
  // A per-frame id for an immediate-GUI control, stable while the same controls are drawn in order.
  std::uint64_t controlId(std::uint64_t hash);

 private:
  // One object of a canvas tree, as laid out this frame: its own space to window pixels (y up) and its
  // rect in its own space (x, y of the bottom-left, w, h; reference units).
  struct Element {
    GameObject* object = nullptr;
    glm::mat3 toScreen{1.0f};
    glm::vec4 rect{0.0f};
    bool contains(glm::vec2 pixel) const;
  };
  // What a pressed pointer holds until its release.
  struct Press {
    Owner owner = Owner::None;
    Ref<Button> button;
    Ref<Slider> slider;
    unsigned epoch = 0;  // the widget's cancellation count at the press
    // A rotary slider: the pointer's last angle about the rect's centre (degrees), once it has one.
    float angle = 0.0f;
    bool hasAngle = false;
  };

  // Releases the automation clicks pressed last frame.
  void finishAutomationClicks();
  const std::vector<Element>& layout(World& world);
  const Element* hit(const std::vector<Element>& elements, glm::vec2 pixel) const;
  void dragSlider(World& world, Slider& slider, glm::vec2 pixel, Press& press);
  void draw(World& world, const std::vector<Element>& elements);
  bool overGui(glm::vec2 pixel) const;
  void updateHover(const std::vector<Element>& elements, glm::vec2 pixel);

  // What the start of every input step touches, together.
  std::optional<std::vector<Element>> layout_;  // this frame's, until a listener may have changed the tree
  std::vector<FrameEvent> frameEvents_;
  std::vector<std::pair<Ref<Button>, unsigned>> pendingReleases_;  // automation clicks to finish next frame
  glm::ivec2 screen_{1280, 720};

  std::map<std::pair<int, int>, Press> presses_;  // (pointer, mouse button) -> the press it holds
  Ref<Button> hovered_;
  std::vector<glm::vec4> guiRects_, lastGuiRects_;
  std::map<int, std::uint64_t> activeControls_;
  std::map<std::uint64_t, int> controlUses_;
  std::vector<const Canvas*> canvases_;  // in the order they attached
  World* guiWorld_ = nullptr;
};

}  // namespace platform::ui

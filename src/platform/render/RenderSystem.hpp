#pragma once
// The render system: the window, the 3D renderer and the ImGui context, stepped by the frame loop.
//   render():  gathers the frame (renderers, cameras, sun), draws the shadow map, the sky and the scene,
//              then starts the ImGui frame (ImGui::NewFrame) so the UI system and the onGUI passes
//              that follow can draw into ImGui's draw lists;
//   present(): ImGui::Render(), draws ImGui's draw data over the scene and swaps.
// Headless (null renderer): no window, GL or GPU; components keep their state, the ImGui context still
// runs NewFrame and Render each frame (display 1280 x 720) and nothing is drawn.
//
// The ImGui context is created and destroyed by this system; one render system may exist at a time.
// Its fonts are DejaVu Sans (<assets root>/fonts/DejaVuSans.ttf, read when the system is made) baked at
// kGuiFontSizes: io.Fonts->Fonts[i] has size kGuiFontSizes[i], and
// Fonts[0] is the default. The input system feeds ImGui's mouse and keyboard state; this system sets
// DisplaySize (the window's size in pixels) and DeltaTime.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/FrameData.hpp"
#include "platform/render/Quality.hpp"
#include "platform/render/Texture.hpp"
#include "platform/render/Window.hpp"
#include "platform/scene/World.hpp"

namespace platform {

class Texture;
class GlRenderer;

inline constexpr float kGuiFontSizes[] = {18.0f, 12.0f, 14.0f, 16.0f, 20.0f, 24.0f,
                                          28.0f, 32.0f, 40.0f, 48.0f, 64.0f, 80.0f};
inline constexpr int kGuiFontCount = static_cast<int>(sizeof(kGuiFontSizes) / sizeof(kGuiFontSizes[0]));
// The index into io.Fonts->Fonts of the baked size closest to `pixels` (preferring the larger).
int guiFontIndexFor(float pixels);

struct RenderOptions {
  bool headless = true;
  Window::Settings window;
  int msaaSamples = 4;       // 0 or 1 turns anti-aliasing off
  int shadowMapSize = 2048;  // texels a side; 0 turns shadows off
  // When a window was asked for and cannot be had: write startFailure() as an error line (false: the
  // owner reports it, as the program does before it exits).
  bool logStartFailure = true;
  // Start at the high tier and pick the tier from the first frames' cost (Quality.hpp); the two
  // values above are then ignored.
  bool chooseQuality = false;
};

class RenderSystem : public WorldSystem {
 public:
  // Windowed when asked and a window can be opened; otherwise headless, with an error line (see
  // RenderOptions::logStartFailure) when a window was asked for and could not be opened.
  explicit RenderSystem(const RenderOptions& options);
  ~RenderSystem() override;
  // Why a window that was asked for is missing (the window's or the renderer's reason); empty when
  // windowed or headless by request.
  const std::string& startFailure() const { return startFailure_; }

  Window& window() { return window_; }
  const Window& window() const { return window_; }
  bool windowed() const;
  Environment& environment() { return environment_; }

  // Windowed, render() draws the 3D view and opens the frame's ImGui frame, present() draws it and
  // swaps. Headless nobody sees a frame, so the ImGui frame opens only when ensureGuiFrame() asks.
  void render(World& world) override;
  void present(World& world) override;
  // Between render() and present(): opens this frame's ImGui frame if it is not open yet, for ImGui
  // windows that take input headless too (the colour picker). True when a frame is open.
  bool ensureGuiFrame();

  // Redraws the last frame (3D view and ImGui draw data) into the back buffer and writes it as a PNG,
  // replacing the file whole. False with an error line when headless, before the first frame, or when
  // the file cannot be written. Call before the world is destroyed.
  bool saveScreenshot(const std::string& pngPath);
  // Reads the back buffer after the last redraw or frame (tests); empty when headless.
  Image readBackBuffer();

  // The texture as ImGui's texture id (the GL texture name), uploaded on first use and again after it
  // changes; 0 headless. Valid until the texture is destroyed. Rows are uploaded top row first, so
  // ImGui's usual uv (0, 0) top left .. (1, 1) bottom right shows the picture upright.
  std::uintptr_t guiTexture(const std::shared_ptr<Texture>& texture);

  // What the frame would draw: every enabled renderer active in the hierarchy, the enabled cameras in
  // depth order, the sun. Used by render() when windowed; tests call it directly.
  FrameData gatherFrame(World& world) const;
  // The enabled, active camera drawn last (the one the player looks through), or nullptr.
  static Camera* mainCamera(const World& world);

  // What the last windowed frame cost the GPU's driver (all zero headless): the 3D view's draw calls
  // and triangles, those of the shadow map, the GL state changes of both (binds of programs, vertex
  // arrays, textures and framebuffers, fixed-function switches; binds of what is bound already are
  // skipped and not counted), and the draw calls of the ImGui pass (the UI and the onGUI windows).
  struct Stats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;
    long triangles = 0;
    long shadowTriangles = 0;
    int stateChanges = 0;
    int guiDrawCalls = 0;
    long guiTriangles = 0;
    int totalDrawCalls() const { return drawCalls + shadowDrawCalls + guiDrawCalls; }
    long totalTriangles() const { return triangles + shadowTriangles + guiTriangles; }
  };
  const Stats& lastFrameStats() const { return stats_; }

  // The tier the render system draws at; nullopt headless, and while it still measures the first frames
  // (chooseQuality) or when it was given samples and a shadow size of no tier.
  std::optional<QualityTier> qualityTier() const { return tier_; }
  // The median cost of the first frames that chose the tier, milliseconds; 0 when none was measured.
  double measuredFrameMs() const { return measuredFrameMs_; }

 private:
  void beginGuiFrame(World& world);
  // In present(), while the tier is still to choose: times this frame and, after enough, chooses.
  void measureForQuality();

  Window window_;
  Environment environment_;
  RenderOptions options_;
  std::string startFailure_;
  std::unique_ptr<GlRenderer> gl_;
  FrameData lastFrame_;
  bool haveFrame_ = false;
  bool guiFrameOpen_ = false;
  World* guiFrameWorld_ = nullptr;  // between render() and present(): where ensureGuiFrame() opens one
  Stats stats_;
  // The quality tier's choice: frames drawn, the times of the measured ones, the start of this one.
  std::optional<QualityTier> tier_;
  double measuredFrameMs_ = 0.0;
  int framesDrawn_ = 0;
  std::vector<double> frameCosts_;
  double frameStart_ = 0.0;
};

}  // namespace platform

#include "platform/render/RenderSystem.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/os/Host.hpp"
#include "platform/render/GlRenderer.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/Resources.hpp"

namespace platform {

namespace {
int liveSystems = 0;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Bounds transformBounds(const Bounds& b, const glm::mat4& m) {
  Bounds out;
  out.min = glm::vec3(std::numeric_limits<float>::max());
  out.max = glm::vec3(std::numeric_limits<float>::lowest());
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                           (i & 4) ? b.max.z : b.min.z);
    const glm::vec3 p(m * glm::vec4(corner, 1.0f));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

void createGuiContext() {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the game keeps no ImGui layout file
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1280.0f, 720.0f);
  io.DeltaTime = 1.0f / 60.0f;
  // The font ships with the game's assets, so every platform draws the same letters. The file is read
  // once for every size; the atlas takes a copy of it per size, freed once the atlas is built.
  const std::string fontPath = (Resources::assetsRoot() / "fonts" / "DejaVuSans.ttf").string();
  std::vector<char> fontFile;
  if (auto bytes = files::readWholeFile(fontPath)) fontFile.assign(bytes->begin(), bytes->end());
  const bool haveFont = !fontFile.empty();
  if (!haveFont) log::error("GUI: font " + fontPath + " is missing; ImGui's own font is used");
  for (float size : kGuiFontSizes) {
    ImFontConfig config;
    // Large glyphs gain nothing from horizontal oversampling but four times the atlas.
    config.OversampleH = size >= 32.0f ? 1 : 2;
    config.OversampleV = 1;
    config.SizePixels = size;
    config.FontDataOwnedByAtlas = false;  // the atlas copies the bytes: fontFile stays ours
    // The large sizes set the game's own titles, buttons and readouts, which are plain ASCII and the
    // degree sign (a high-density screen draws even the parking aid's readout at these sizes): baking
    // the Latin-1 letters too would double the largest part of the atlas. The small sizes also show
    // the publisher's texts, and keep them.
    static const ImWchar kGameText[] = {0x0020, 0x007E, 0x00B0, 0x00B0, 0};
    if (size >= 32.0f) config.GlyphRanges = kGameText;
    if (haveFont)
      io.Fonts->AddFontFromMemoryTTF(fontFile.data(), static_cast<int>(fontFile.size()), size, &config);
    else
      io.Fonts->AddFontDefault(&config);
  }
  // The atlas is as tall as its glyphs, not rounded up to a power of two: the padding was most of a
  // texture that every GL version the game runs on (3.3, ES 3) takes at any size.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  io.Fonts->Build();
  // The built atlas holds every glyph's metrics and pixels; the copies of the font file (one per size,
  // most of a megabyte each) and the build settings are not read again.
  io.Fonts->ClearInputData();
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 8.0f;
  style.FrameRounding = 6.0f;
  style.GrabRounding = 6.0f;
}
// The ImGui pass's draw calls: one for each command of its draw lists.
void countGuiDraws(RenderSystem::Stats& stats) {
  stats.guiDrawCalls = 0;
  stats.guiTriangles = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
      if (!cmd.UserCallback && cmd.ElemCount > 0) {
        ++stats.guiDrawCalls;
        stats.guiTriangles += cmd.ElemCount / 3;
      }
}
}  // namespace

// A pixel too large costs 1 and a pixel too small 1.5. With baked sizes 16 and 24, say, a wish for
// 20 scores 6 and 4 and takes 24, while 18 scores 3 and 6 and takes 16. On a tie the earlier index
// stays.
int guiFontIndexFor(float pixels) {
  int best = 0;
  float bestScore = std::numeric_limits<float>::max();
  for (int i = 0; i < kGuiFontCount; ++i) {
    const float size = kGuiFontSizes[i];
    // A baked size a little larger scales down cleanly; one smaller blurs when scaled up.
    const float score = size >= pixels ? size - pixels : (pixels - size) * 1.5f;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

RenderSystem::RenderSystem(const RenderOptions& options) : options_(options) {
  if (liveSystems++ > 0) log::error("RenderSystem: a second render system shares the one ImGui context");
  createGuiContext();
  if (!options.headless) {
    if (window_.open(options.window)) {
      gl_ = std::make_unique<GlRenderer>();
      // The tier asked for, the low one to measure from, or the samples and shadow size given.
      QualitySettings start{options.msaaSamples, options.shadowMapSize};
      if (options.chooseQuality) {
        start = settingsOf(QualityTier::Low);
      } else if (options.quality) {
        tier_ = options.quality;
        start = settingsOf(*tier_);
      }
      if (!gl_->init(start.msaaSamples, start.shadowMapSize, start.anisotropy, start.shadowTaps,
                     start.cheapShading) ||
          !gl_->initGui()) {
        startFailure_ = "RenderSystem: the renderer did not start";
        gl_.reset();
      }
    } else {
      startFailure_ = window_.openFailure();
    }
    if (!startFailure_.empty() && options.logStartFailure) log::error(startFailure_ + "; nothing is drawn");
  }
  if (!gl_) {
    // Headless: the font atlas is built but never uploaded.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  }
}

RenderSystem::~RenderSystem() {
  // The kept frame holds shared pointers to meshes and materials, so it is dropped while the
  // renderer still exists. The GUI backend shuts down before the ImGui context it belongs to is
  // destroyed.
  lastFrame_ = {};
  if (gl_) gl_->shutdownGui();
  gl_.reset();
  ImGui::DestroyContext();
  --liveSystems;
}

bool RenderSystem::windowed() const {
  return gl_ != nullptr;
}

Camera* RenderSystem::mainCamera(const World& world) {
  Camera* best = nullptr;
  for (GameObject* o : world.objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      auto* cam = dynamic_cast<Camera*>(c.get());
      // The >= lets the later camera win at equal depth, which agrees with the stable sort in
      // gatherFrame, where it comes last.
      if (cam && !cam->isDestroyed() && cam->enabled() && (!best || cam->depth >= best->depth)) best = cam;
    }
  }
  return best;
}

FrameData RenderSystem::gatherFrame(World& world) const {
  FrameData frame;
  frame.size = window_.sizePixels();
  frame.environment = environment_;
  frame.sun.direction = glm::normalize(environment_.defaultSunDirection);
  frame.sun.color = environment_.defaultSunColor;
  frame.sun.intensity = environment_.defaultSunIntensity;
  bool haveLight = false;
  std::vector<std::pair<const Camera*, std::size_t>> cameras;
  std::size_t order = 0;
  for (GameObject* o : world.objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    const auto& components = o->components();
    bool matrixReady = false;
    glm::mat4 model(1.0f);
    const auto worldMatrix = [&]() -> const glm::mat4& {
      if (!matrixReady) {
        model = o->transform().localToWorldMatrix();
        matrixReady = true;
      }
      return model;
    };
    for (const auto& c : components) {
      if (c->isDestroyed()) continue;
      if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
        if (!r->enabled() || !r->mesh() || r->drawnInBatch) continue;
        const auto& mesh = r->mesh();
        const auto& materials = r->sharedMaterials();
        const int subs = std::min(mesh->subMeshCount(), static_cast<int>(materials.size()));
        const Bounds bounds = transformBounds(mesh->bounds(), worldMatrix());
        for (int i = 0; i < subs; ++i) {
          const auto& m = materials[static_cast<std::size_t>(i)];
          if (!m || mesh->subMeshes()[static_cast<std::size_t>(i)].indexCount == 0) continue;
          DrawItem item;
          item.mesh = mesh;
          item.subMesh = i;
          item.material = m;
          item.model = worldMatrix();
          item.worldBounds = bounds;
          item.castShadows = r->castShadows;
          item.receiveShadows = r->receiveShadows;
          item.transparent = m->transparent();
          frame.items.push_back(std::move(item));
        }
      } else if (auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) {
        if (!s->enabled() || !s->sprite()) continue;
        const Sprite& sprite = *s->sprite();
        const glm::vec2 size = sprite.size();
        const glm::vec2 pivot = sprite.pivot();
        DrawItem item;
        item.mesh = primitives::quad(1.0f, 1.0f);
        item.material = s->sharedMaterial();
        item.model = worldMatrix() *
                     glm::translate(glm::mat4(1.0f),
                                    glm::vec3((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0.0f)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(size.x * (s->flipX ? -1.0f : 1.0f),
                                                           size.y * (s->flipY ? -1.0f : 1.0f), 1.0f));
        item.worldBounds = transformBounds(item.mesh->bounds(), item.model);
        item.castShadows = false;
        item.transparent = true;
        item.tint = s->color;
        item.textureOverride = sprite.texture();
        frame.items.push_back(std::move(item));
      } else if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
        if (cam->enabled()) cameras.emplace_back(cam, order++);
      } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
        if (!haveLight && light->enabled()) {
          haveLight = true;
          frame.sun.direction = glm::normalize(o->transform().forward());
          frame.sun.color = light->color;
          frame.sun.intensity = light->intensity;
          frame.sun.shadows = light->shadows;
          frame.sun.shadowStrength = light->shadowStrength;
        }
      }
    }
  }
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const auto& a, const auto& b) { return a.first->depth < b.first->depth; });
  for (const auto& [cam, index] : cameras) {
    CameraView v;
    const glm::vec2 s(frame.size);
    v.viewport = glm::ivec4(static_cast<int>(std::lround(cam->viewport.x * s.x)),
                            static_cast<int>(std::lround(cam->viewport.y * s.y)),
                            std::max(1, static_cast<int>(std::lround(cam->viewport.z * s.x))),
                            std::max(1, static_cast<int>(std::lround(cam->viewport.w * s.y))));
    v.view = cam->viewMatrix();
    v.projection = cam->projectionMatrix(static_cast<float>(v.viewport.z) / static_cast<float>(v.viewport.w));
    v.position = cam->transform().position();
    v.forward = cam->transform().forward();
    v.fieldOfView = cam->fieldOfView;
    v.nearPlane = cam->nearClipPlane;
    v.farPlane = cam->farClipPlane;
    v.clear = cam->clear;
    v.background = cam->backgroundColor;
    frame.cameras.push_back(v);
  }
  return frame;
}

void RenderSystem::beginGuiFrame(World& world) {
  ImGuiIO& io = ImGui::GetIO();
  const glm::ivec2 size = window_.sizePixels();
  io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  const float dt = world.time().unscaledDeltaTime;
  io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
  ImGui::NewFrame();
  guiFrameOpen_ = true;
}

void RenderSystem::render(World& world) {
  window_.refreshSize();
  if (gl_) {
    frameStart_ = secondsNow();
    // What only a drawing shows (animators' kept poses, wheel models) is brought up to date now, so the
    // view shows this frame.
    world.prepareDraw();
    FrameData frame = gatherFrame(world);
    gl_->drawFrame(frame, stats_);
    lastFrame_ = std::move(frame);
    haveFrame_ = true;
    beginGuiFrame(world);
  }
  guiFrameWorld_ = &world;
}

// With a renderer, render has already opened the frame; headless, the first caller opens it. After
// present it returns false until the next render.
bool RenderSystem::ensureGuiFrame() {
  if (!guiFrameOpen_ && guiFrameWorld_) beginGuiFrame(*guiFrameWorld_);
  return guiFrameOpen_;
}

void RenderSystem::present(World&) {
  guiFrameWorld_ = nullptr;
  if (guiFrameOpen_) {
    ImGui::Render();
    guiFrameOpen_ = false;
    if (gl_) {
      gl_->guiDraw();
      countGuiDraws(stats_);
    }
  }
  if (!gl_) return;
  if (options_.chooseQuality && !tier_) measureForQuality();
  window_.swap();
}

void RenderSystem::measureForQuality() {
  // Only frames that draw the 3D view tell what the lot will cost: a screen of UI alone (the start-up
  // pages) costs a browser's software renderer a few milliseconds and the lot ten times that.
  if (stats_.drawCalls == 0) return;
  if (!os::hostWaitsForGpu()) {
    // No frame can be timed to the end of its GPU work here (a browser): every device would read as
    // fast, and a phone would get multisampling it cannot pay for. The automatic choice stays at low.
    tier_ = QualityTier::Low;
    log::info("Renderer: quality low (no anti-aliasing, shadow map 512): this host cannot time its GPU");
    return;
  }
  ++framesDrawn_;
  if (framesDrawn_ < kQualityFirstMeasuredFrame) return;
  // The frame's cost to the end of the GPU's work: waiting for it costs these few frames a little.
  gl_->finish();
  frameCosts_.push_back((secondsNow() - frameStart_) * 1000.0);
  if (static_cast<int>(frameCosts_.size()) < kQualityMeasuredFrames) return;
  std::sort(frameCosts_.begin(), frameCosts_.end());
  measuredFrameMs_ = frameCosts_[frameCosts_.size() / 2];
  tier_ = tierForFrameCost(measuredFrameMs_);
  const QualitySettings q = settingsOf(*tier_);
  if (*tier_ != QualityTier::Low)
    gl_->setQuality(q.msaaSamples, q.shadowMapSize, q.anisotropy, q.shadowTaps, q.cheapShading);
  char line[160];
  std::snprintf(
      line, sizeof line, "Renderer: quality %s (%s, shadow map %d) for a first frames' cost of %.1f ms",
      tierName(*tier_),
      q.msaaSamples >= 2 ? (std::to_string(q.msaaSamples) + "x anti-aliasing").c_str() : "no anti-aliasing",
      q.shadowMapSize, measuredFrameMs_);
  log::info(line);
}

Image RenderSystem::readBackBuffer() {
  if (!gl_) return {};
  return gl_->readBackBuffer(window_.sizePixels());
}

bool RenderSystem::saveScreenshot(const std::string& pngPath) {
  if (!gl_) {
    log::error("Screenshot: there is no window to take it from");
    return false;
  }
  if (!haveFrame_) {
    log::error("Screenshot: no frame was drawn yet");
    return false;
  }
  // The back buffer's content is gone after the swap, so the last frame is drawn again.
  Stats redraw;
  lastFrame_.size = window_.sizePixels();
  gl_->drawFrame(lastFrame_, redraw);
  if (!guiFrameOpen_) gl_->guiDraw();
  const Image image = gl_->readBackBuffer(lastFrame_.size);
  const std::vector<std::uint8_t> png = encodePng(image);
  if (png.empty()) {
    log::error("Screenshot: the picture cannot be encoded");
    return false;
  }
  if (!files::writeWholeFileAtomic(pngPath,
                                   std::string_view(reinterpret_cast<const char*>(png.data()), png.size())))
    return false;
  log::info("Screenshot: " + pngPath);
  return true;
}

std::uintptr_t RenderSystem::guiTexture(const std::shared_ptr<Texture>& texture) {
  return gl_ ? gl_->textureName(texture) : 0;
}

}  // namespace platform

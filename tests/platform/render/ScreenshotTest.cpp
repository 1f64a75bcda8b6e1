// The demo scene drawn in a window (under Xvfb with Mesa's software renderer), written to a PNG and
// checked where the car, the sky, the car's shadow and the title label must be.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "DemoWorld.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/FrameData.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Quality.hpp"
#include "platform/render/StaticBatch.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Canvas.hpp"

using namespace platform;

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

// Mean colour of a small square around a pixel (top-left origin); the asphalt is grainy.
Rgb average(const Image& image, glm::vec2 pixel, int radius = 3) {
  Rgb sum;
  int n = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int x = static_cast<int>(pixel.x) + dx, y = static_cast<int>(pixel.y) + dy;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)) *
                            4;
      sum.r += image.rgba[i];
      sum.g += image.rgba[i + 1];
      sum.b += image.rgba[i + 2];
      ++n;
    }
  }
  if (n > 0)
    sum = {sum.r / static_cast<float>(n), sum.g / static_cast<float>(n), sum.b / static_cast<float>(n)};
  return sum;
}

// Writes the last frame as a PNG through the render system and reads it back.
Image capture(RenderSystem& render) {
  const auto file =
      std::filesystem::temp_directory_path() / ("pg-demo-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(render.saveScreenshot(file.string()));
  const auto bytes = files::readWholeFile(file);
  std::filesystem::remove(file);
  if (!bytes) return {};
  auto decoded = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  EXPECT_TRUE(decoded.ok()) << decoded.error();
  return decoded.ok() ? *decoded : Image{};
}

// From straight above, the demo car's shadow lies where the sun's ray past its roof meets the ground,
// clear of the car: darker there than on open ground in the sun. Turns the demo's camera director off.
void expectCarShadowFromAbove(World& world, RenderSystem& render) {
  if (GameObject* director = world.find("DemoDirector")) director->setActive(false);
  Transform& eye = world.find("Main Camera")->transform();
  eye.setPosition({0.0f, 14.0f, 0.0f});
  eye.setEulerAngles({90.0f, 0.0f, 0.0f});
  for (int i = 0; i < 2; ++i) world.frame(1.0f / 60.0f);
  const Image top = capture(render);
  const Camera* camera = RenderSystem::mainCamera(world);
  ASSERT_NE(camera, nullptr);
  const auto pixelOf = [&](glm::vec3 at) {
    return glm::vec2(camera->worldToScreenPoint(at, {top.width, top.height}));
  };
  const glm::vec3 sunDirection = world.find("Sun")->transform().forward();
  const glm::vec3 roof(0.0f, 1.35f, -0.6f);
  const glm::vec3 shadowed = roof + sunDirection * (roof.y / -sunDirection.y);
  ASSERT_GT(std::abs(shadowed.x), 1.2f) << "the check needs a shadow beside the car, not under it";
  const Rgb inShadow = average(top, pixelOf(shadowed), 4);
  const Rgb inSun = average(top, pixelOf({3.6f, 0.0f, 2.6f}), 4);
  EXPECT_LT(inShadow.luminance(), 0.7f * inSun.luminance())
      << "shadow " << inShadow.luminance() << " sun " << inSun.luminance();
  const Rgb roofPaint = average(top, pixelOf({0.0f, 1.43f, -0.8f}), 3);
  EXPECT_GT(roofPaint.r, 1.8f * roofPaint.g) << "the red roof seen from above";
}

}  // namespace

TEST(RenderScreenshot, TheDemoSceneDrawsTheCarItsShadowTheSkyAndTheLabel) {
  // Holding SDL's video open until the process ends keeps Mesa's driver loaded while the leak checker
  // runs, so the driver's own leftovers are matched by name by the suppressions (once unloaded, they
  // could not be told from ours).
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  rendertest::DemoWorld demo(true);
  ASSERT_TRUE(demo.render->windowed()) << "no window: is a display (Xvfb) running?";
  demo.frames(30);

  const Image shot = capture(*demo.render);
  ASSERT_EQ(shot.width, demo.render->window().sizePixels().x);
  ASSERT_EQ(shot.height, demo.render->window().sizePixels().y);
  const Camera* camera = RenderSystem::mainCamera(demo.world);
  ASSERT_NE(camera, nullptr);
  const glm::ivec2 screen(shot.width, shot.height);
  const auto pixelOf = [&](glm::vec3 world) { return glm::vec2(camera->worldToScreenPoint(world, screen)); };

  // The red paint on the door facing the camera and on the bonnet.
  for (const glm::vec3 onCar : {glm::vec3(0.92f, 0.62f, 0.1f), glm::vec3(0.2f, 0.86f, 1.35f)}) {
    const Rgb paint = average(shot, pixelOf(onCar), 2);
    EXPECT_GT(paint.r, 70.0f) << "at " << onCar.x << "," << onCar.y << "," << onCar.z;
    EXPECT_GT(paint.r, 1.8f * paint.g);
    EXPECT_GT(paint.r, 1.8f * paint.b);
  }
  // Grey asphalt in front of the car.
  const Rgb ground = average(shot, pixelOf({2.5f, 0.0f, 3.5f}), 4);
  EXPECT_LT(std::abs(ground.r - ground.b), 25.0f);

  // Sky at the top of the picture: blue.
  const Rgb zenith = average(shot, {static_cast<float>(shot.width) * 0.75f, 4.0f});
  EXPECT_GT(zenith.b, zenith.r + 25.0f);

  // The title label: light text on the dark panel.
  GameObject* title = demo.world.find("TitleLabel");
  ASSERT_NE(title, nullptr);
  const auto corners = title->getComponent<ui::RectTransform>()->screenCorners();  // window pixels, y up
  int bright = 0, dark = 0;
  for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[1].y); ++y) {
    for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x) {
      const Rgb p = average(shot, {static_cast<float>(x), static_cast<float>(shot.height - 1 - y)}, 0);
      if (p.luminance() > 200.0f) ++bright;
      if (p.luminance() < 80.0f) ++dark;
    }
  }
  EXPECT_GT(bright, 150) << "text pixels in the label";
  EXPECT_GT(dark, 2000) << "panel pixels around the text";

  expectCarShadowFromAbove(demo.world, *demo.render);
}

// Once a picture is on the GPU its pixels leave the CPU and it still shows. The ground's asphalt is
// shared by the grounds of one world; a later world, with a renderer of its own, gets it made again
// rather than one whose pixels the first renderer freed, so both draw the same asphalt.
TEST(RenderScreenshot, UploadedPicturesLeaveTheCpuAndALaterWorldDrawsTheSameAsphalt) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  std::vector<Rgb> asphalt;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    rendertest::DemoWorld demo(true);
    ASSERT_TRUE(demo.render->windowed()) << "no window: is a display (Xvfb) running?";
    demo.world.find("DemoDirector")->setActive(false);  // the same view in both runs
    demo.frames(3);
    GameObject* surface = demo.world.find("groundSurface");
    ASSERT_NE(surface, nullptr);
    const auto& texture = surface->getComponent<MeshRenderer>()->sharedMaterials()[0]->mainTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->image().rgba.empty()) << "the pixels are on the GPU only";
    EXPECT_EQ(texture->width(), 512);
    const Image shot = capture(*demo.render);
    const Camera* camera = RenderSystem::mainCamera(demo.world);
    ASSERT_NE(camera, nullptr);
    asphalt.push_back(average(
        shot, glm::vec2(camera->worldToScreenPoint({2.5f, 0.0f, 3.5f}, {shot.width, shot.height})), 4));
  }
  ASSERT_EQ(asphalt.size(), 2u);
  EXPECT_GT(asphalt[0].luminance(), 40.0f) << "grey asphalt, not an unfilled texture";
  EXPECT_NEAR(asphalt[1].r, asphalt[0].r, 3.0f);
  EXPECT_NEAR(asphalt[1].g, asphalt[0].g, 3.0f);
  EXPECT_NEAR(asphalt[1].b, asphalt[0].b, 3.0f);
}

// A static batch's merged geometry leaves the CPU once a window has drawn it, and the batch still
// draws: the red box merged into it shows in front of the car.
TEST(RenderScreenshot, ABatchDrawnInAWindowKeepsItsGeometryOnTheGpuOnly) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  rendertest::DemoWorld demo(true);
  ASSERT_TRUE(demo.render->windowed()) << "no window: is a display (Xvfb) running?";
  demo.world.find("DemoDirector")->setActive(false);
  GameObject& props = demo.world.createObject("Props");
  GameObject& box = demo.world.createObject("Box", &props.transform());
  box.transform().setPosition({2.5f, 0.5f, 3.5f});
  box.addComponent<MeshRenderer>(primitives::box(), std::vector{Material::lit("Red", {1, 0, 0, 1})});
  const StaticBatchResult batched = combineStaticMeshes(props);
  ASSERT_EQ(batched.batches.size(), 1u);
  const std::shared_ptr<const Mesh> mesh = batched.batches[0]->getComponent<MeshRenderer>()->mesh();
  const std::size_t triangles = mesh->triangleCount();
  ASSERT_FALSE(mesh->vertices().empty());
  demo.frames(3);
  EXPECT_TRUE(mesh->vertices().empty());
  EXPECT_TRUE(mesh->indices().empty());
  EXPECT_EQ(mesh->triangleCount(), triangles);
  EXPECT_FALSE(primitives::box()->vertices().empty()) << "the parts' shared meshes keep theirs";
  const Image shot = capture(*demo.render);
  const Camera* camera = RenderSystem::mainCamera(demo.world);
  ASSERT_NE(camera, nullptr);
  const Rgb paint =
      average(shot, glm::vec2(camera->worldToScreenPoint({2.5f, 0.5f, 3.5f}, {shot.width, shot.height})), 2);
  EXPECT_GT(paint.r, 1.8f * paint.g) << "the red box, drawn from the batch";
}

// Animators that pose their parts only for a draw: a windowed frame writes the pose before it draws the
// view, a headless one leaves it kept.
TEST(RenderScreenshot, AWindowedFrameWritesThePosesKeptForTheDraw) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  auto swing = std::make_shared<AnimationClip>();
  swing->name = "swing";
  swing->loop = true;
  swing->curves.push_back({"arm", {}, eulerKeys({{0.0f, {-30, 0, 0}}, {1.0f, {30, 0, 0}}})});
  auto controller = std::make_shared<AnimatorController>("c");
  controller->addState({.name = "Swing", .motion = Motion::single(swing)});
  for (const bool windowed : {true, false}) {
    World world;
    world.addSystem(std::make_unique<AnimationSystem>());
    RenderOptions options;
    options.headless = !windowed;
    auto render = std::make_unique<RenderSystem>(options);
    ASSERT_EQ(render->windowed(), windowed) << "no window: is a display (Xvfb) running?";
    world.addSystem(std::move(render));
    GameObject& model = world.createObject("model");
    const Transform& arm = world.createObject("arm", &model.transform()).transform();
    Animator& animator = model.addComponent<Animator>(controller);
    animator.setCulling(Animator::Culling::PoseWhenDrawn);
    for (int i = 0; i < 10; ++i) world.frame(1.0f / 60.0f);
    EXPECT_EQ(animator.posePending(), !windowed) << (windowed ? "windowed" : "headless");
    EXPECT_EQ(arm.localRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f), windowed)
        << (windowed ? "windowed" : "headless");
  }
}

// The quality tier: chosen from the first frames' cost when asked, or the one given; the frames after
// the choice still draw the view and its shadows.
TEST(RenderScreenshot, TheQualityTierComesFromTheFirstFramesCostOrIsTheOneGiven) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  {
    log::Capture cap;
    World world;
    RenderOptions options;
    options.headless = false;
    options.chooseQuality = true;
    auto render = std::make_unique<RenderSystem>(options);
    RenderSystem& r = *render;
    ASSERT_TRUE(r.windowed()) << "no window: is a display (Xvfb) running?";
    world.addSystem(std::move(render));
    scenes::registerDemoScene(world);
    world.loadSceneNow(scenes::kDemoSceneIndex);
    const int measuredBy = kQualityFirstMeasuredFrame + kQualityMeasuredFrames - 1;
    for (int i = 0; i < measuredBy - 1; ++i) world.frame(1.0f / 60.0f);
    EXPECT_FALSE(r.qualityTier()) << "still measuring";
    world.frame(1.0f / 60.0f);
    ASSERT_TRUE(r.qualityTier());
    EXPECT_GT(r.measuredFrameMs(), 0.0);
    EXPECT_EQ(*r.qualityTier(), tierForFrameCost(r.measuredFrameMs()));
    EXPECT_TRUE(cap.contains(std::string("Renderer: quality ") + tierName(*r.qualityTier())));
    for (int i = 0; i < 3; ++i) world.frame(1.0f / 60.0f);
    EXPECT_GT(r.lastFrameStats().drawCalls, 10);
    EXPECT_GT(r.lastFrameStats().shadowDrawCalls, 0);
  }
  // Every tier draws the car in front of the sky (without anti-aliasing the view goes straight into
  // the window, whose depth buffer keeps the sky behind it) and its shadow (the low tier's shader reads
  // the shadow map in a fixed square, the others in a turned pattern).
  for (const QualityTier tier : {QualityTier::Low, QualityTier::Medium, QualityTier::High}) {
    SCOPED_TRACE(tierName(tier));
    World world;
    RenderOptions options;
    options.headless = false;
    options.quality = tier;
    auto render = std::make_unique<RenderSystem>(options);
    RenderSystem& r = *render;
    ASSERT_TRUE(r.windowed());
    EXPECT_EQ(r.qualityTier(), tier);
    world.addSystem(std::move(render));
    scenes::registerDemoScene(world);
    world.loadSceneNow(scenes::kDemoSceneIndex);
    for (int i = 0; i < 5; ++i) world.frame(1.0f / 60.0f);
    const Image shot = capture(r);
    const Camera* camera = RenderSystem::mainCamera(world);
    ASSERT_NE(camera, nullptr);
    const glm::vec2 door(camera->worldToScreenPoint({0.92f, 0.62f, 0.1f}, {shot.width, shot.height}));
    const Rgb paint = average(shot, door, 2);
    EXPECT_GT(paint.r, 70.0f);
    EXPECT_GT(paint.r, 1.8f * paint.g) << "the red door, not the sky";
    EXPECT_GT(paint.r, 1.8f * paint.b);
    expectCarShadowFromAbove(world, r);
  }
}

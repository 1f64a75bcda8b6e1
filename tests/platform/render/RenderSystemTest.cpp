/*
 * Runs the renderer without a window and checks the data it hands on instead of a picture: the
 * draw items, cameras and sun gathered for a frame, and the state ImGui is left in. The camera and
 * layout tests need only a bare World, while the others start from a headless RenderSystem that
 * the world owns. Adding that system is enough to set up ImGui and its font atlas, so the assets
 * root has to be set before it is made.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderKinds.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

struct HeadlessWorld {
  World world;
  RenderSystem* render = nullptr;
  HeadlessWorld() {
    // The GUI font ships with the game's assets.
    if (const char* source = std::getenv("PG_SOURCE_DIR"))
      platform::Resources::setAssetsRoot(std::filesystem::path(source) / "assets");
    auto system = std::make_unique<RenderSystem>(RenderOptions{});
    // Taken before the move below empties the unique_ptr. The world owns the renderer, so this
    // pointer must not outlive it.
    render = system.get();
    world.addSystem(std::move(system));
  }
};

// The position goes in before lookAt, because the direction to the target depends on where the
// object stands.
GameObject& cameraAt(World& world, const char* name, glm::vec3 position, glm::vec3 target,
                     float depth = 0.0f) {
  GameObject& o = world.createObject(name);
  o.transform().setPosition(position);
  o.transform().lookAt(target);
  o.addComponent<Camera>().depth = depth;
  return o;
}

}  // namespace

TEST(Camera, LeftHandedViewPutsPlusXOnTheRightAndUpOnTop) {
  World world;
  GameObject& o = cameraAt(world, "Eye", {0, 0, -10}, {0, 0, 0});
  const Camera& cam = *o.getComponent<Camera>();
  const glm::ivec2 screen(1280, 720);
  // The centre of a 1280 x 720 screen is (640, 360), and z holds the depth: from z -10 to 0 is 10
  // units.
  const glm::vec3 centre = cam.worldToScreenPoint({0, 0, 0}, screen);
  EXPECT_NEAR(centre.x, 640.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 360.0f, 1e-2f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f) << "distance along the view";
  EXPECT_GT(cam.worldToScreenPoint({1, 0, 0}, screen).x, 700.0f) << "+x is on the right";
  EXPECT_LT(cam.worldToScreenPoint({0, 1, 0}, screen).y, 300.0f) << "+y is up (pixel rows count down)";
  EXPECT_LT(cam.worldToScreenPoint({0, 0, -20}, screen).z, 0.0f) << "behind the camera";

  // Turned to look along +x, the world's -z is on the right.
  o.transform().setEulerAngles({0, 90, 0});
  // From the origin, (10, 0, -1) is ten units ahead and one to the side, so the turn alone decides
  // which half of the screen it lands in.
  o.transform().setPosition({0, 0, 0});
  EXPECT_GT(cam.worldToScreenPoint({10, 0, -1}, screen).x, 640.0f);

  // A ray through a pixel passes through the world point drawn there.
  const glm::vec3 world3(4, 1.5f, 2);
  const glm::vec3 pixel = cam.worldToScreenPoint(world3, screen);
  const Ray ray = cam.screenPointToRay({pixel.x, pixel.y}, screen);
  const glm::vec3 toPoint = glm::normalize(world3 - ray.origin);
  EXPECT_GT(glm::dot(toPoint, ray.direction), 0.99999f);
}

// The scene mixes things that must be drawn with things that must be left out. The checks read the
// items by index, so their order matters: opaque part, transparent part, sprite.
TEST(RenderSystem, GathersWhatIsVisibleInDrawingOrder) {
  HeadlessWorld w;
  World& world = w.world;
  auto red = Material::lit("Red", {1, 0, 0, 1}), glass = Material::lit("Glass", {0, 0, 1, 0.5f});
  MeshBuilder b;
  b.box(glm::mat4(1.0f), {1, 1, 1});
  b.nextSubMesh();
  b.sphere(glm::mat4(1.0f), 0.5f);
  b.nextSubMesh();
  b.box(glm::mat4(1.0f), {2, 2, 2});
  auto threeParts = b.build("Three parts");

  GameObject& shown = world.createObject("Shown");
  shown.transform().setPosition({0, 0, 5});
  // Materials pair with sub-meshes by index: red goes to the first box (0), glass to the sphere
  // (1), and the second box (2) yields no draw item.
  shown.addComponent<MeshRenderer>(threeParts,
                                   std::vector<std::shared_ptr<Material>>{red, glass});  // no third material
  GameObject& hidden = world.createObject("Hidden");
  hidden.addComponent<MeshRenderer>(primitives::box(), std::vector<std::shared_ptr<Material>>{red});
  // Two separate switches are covered: this one turns off the whole object, the one on "Off" just
  // its renderer.
  hidden.setActive(false);
  GameObject& off = world.createObject("Off");
  off.addComponent<MeshRenderer>(primitives::box(), std::vector<std::shared_ptr<Material>>{red})
      .setEnabled(false);
  GameObject& icon = world.createObject("Icon");
  // 200 x 100 pixels with 4 bytes each; at 100 pixels per unit the sprite measures 2 x 1 units.
  auto texture =
      std::make_shared<Texture>(Image{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 255)}, "Icon");
  icon.addComponent<SpriteRenderer>().setSprite(Sprite::create(texture, {0.0f, 0.0f}, 100.0f));

  // The depths 5, 1 and 9 are not in creation order, so a list left unsorted would fail. Overlay
  // stands at height 5 and Main at height 2, which is how the checks tell them apart.
  cameraAt(world, "Overlay", {0, 5, -5}, {0, 0, 5}, 5.0f);
  cameraAt(world, "Main", {0, 2, -5}, {0, 0, 5}, 1.0f);
  cameraAt(world, "Off camera", {0, 2, -5}, {0, 0, 5}, 9.0f).getComponent<Camera>()->setEnabled(false);
  GameObject& sun = world.createObject("Sun");
  // Turning 90 degrees about x swings the object's +z straight down, to (0, -1, 0).
  sun.transform().setEulerAngles({90, 0, 0});
  sun.addComponent<Light>().intensity = 0.7f;

  const FrameData frame = w.render->gatherFrame(world);
  ASSERT_EQ(frame.items.size(), 3u) << "two parts with materials and the sprite";
  EXPECT_EQ(frame.items[0].subMesh, 0);
  EXPECT_EQ(frame.items[0].material, red);
  EXPECT_FALSE(frame.items[0].transparent);
  EXPECT_EQ(frame.items[1].subMesh, 1);
  EXPECT_EQ(frame.items[1].material, glass);
  EXPECT_TRUE(frame.items[1].transparent) << "alpha below 1";
  EXPECT_NEAR(frame.items[0].worldBounds.center().z, 5.0f, 1e-4f);
  // The sprite: 2 x 1 units from its bottom-left pivot.
  const DrawItem& sprite = frame.items[2];
  EXPECT_EQ(sprite.textureOverride, texture);
  EXPECT_NEAR(sprite.worldBounds.min.x, 0.0f, 1e-4f);
  EXPECT_NEAR(sprite.worldBounds.max.x, 2.0f, 1e-4f);
  EXPECT_NEAR(sprite.worldBounds.max.y, 1.0f, 1e-4f);

  ASSERT_EQ(frame.cameras.size(), 2u);
  EXPECT_NEAR(frame.cameras[0].position.y, 2.0f, 1e-4f) << "lower depth first";
  EXPECT_NEAR(frame.cameras[1].position.y, 5.0f, 1e-4f);
  // The main camera is Overlay, not the object named Main: its depth of 5 is the highest among the
  // enabled cameras, and the 9 of the disabled one does not count.
  EXPECT_EQ(RenderSystem::mainCamera(world), world.find("Overlay")->getComponent<Camera>());
  EXPECT_NEAR(frame.sun.direction.y, -1.0f, 1e-4f) << "the light shines along its object's +z";
  EXPECT_FLOAT_EQ(frame.sun.intensity, 0.7f);
}

TEST(RenderSystem, HeadlessOpensTheGuiFrameOnlyWhenAskedAndDrawsNothing) {
  log::Capture cap;
  HeadlessWorld w;
  EXPECT_FALSE(w.render->windowed());
  EXPECT_EQ(w.render->window().sizePixels(), glm::ivec2(1280, 720));
  EXPECT_EQ(w.render->window().sdlWindowId(), 0u);
  w.render->window().toggleFullscreen();
  EXPECT_TRUE(w.render->window().fullscreen());

  // Headless the ImGui frame opens only when asked for (as the colour picker does); a system after the
  // renderer then draws into it between render() and present().
  struct GuiUser : WorldSystem {
    // Counts completed draws. A failed ASSERT_TRUE in render() only returns from render(), so the
    // count would then fall short of the frames run.
    int drawn = 0;
    bool ask = false;
    void render(World& world) override {
      if (!ask) return;
      ASSERT_TRUE(world.system<RenderSystem>()->ensureGuiFrame());
      ImGui::GetBackgroundDrawList()->AddRectFilled({10, 10}, {50, 50}, IM_COL32(255, 0, 0, 255));
      ImGui::Begin("Probe");
      ImGui::Text("Hello");
      ImGui::End();
      ++drawn;
    }
  };
  auto user = std::make_unique<GuiUser>();
  GuiUser* probe = user.get();
  w.world.addSystem(std::move(user));
  // ImGui raises this count in NewFrame, so an unchanged value means no GUI frame was opened.
  const int imguiFrames = ImGui::GetFrameCount();
  w.world.frame(1.0f / 60.0f);
  EXPECT_EQ(ImGui::GetFrameCount(), imguiFrames) << "not asked for: no ImGui frame headless";
  probe->ask = true;
  for (int i = 0; i < 3; ++i) w.world.frame(1.0f / 60.0f);
  EXPECT_EQ(probe->drawn, 3);
  // GetDrawData is null until ImGui::Render has run, so a value here shows that the frame was
  // closed as well as opened.
  ASSERT_NE(ImGui::GetDrawData(), nullptr);
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0) << "ImGui built its lists";
  EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 1280.0f);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, kGuiFontCount);
  EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[guiFontIndexFor(30.0f)]->FontSize, 32.0f);

  // Headless, this gives the texture id 0 and logs no error. A screenshot is different: it returns
  // false and logs one error.
  EXPECT_EQ(w.render->guiTexture(std::make_shared<Texture>()), 0u);
  EXPECT_EQ(cap.countErrors(), 0);
  EXPECT_FALSE(w.render->saveScreenshot("/tmp/never-written.png"));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(w.render->readBackBuffer().rgba.empty());
}

TEST(RenderKinds, LayoutsCarryVisibleProps) {
  World world;
  // Kinds are looked up by name during instantiation, so they must be registered first. No
  // RenderSystem is needed to build the components.
  registerRenderKinds(world);
  log::Capture cap;
  // Four of the six children are sound. "Bad colour" has a channel of 2 and "Bad model" names an
  // unknown model; each must cost one error and its own component, but not the rest of the layout.
  const nlohmann::json layout = R"({"name": "Lot", "children": [
      {"name": "Area_Finish_Model_1", "components": [{"kind": "Box", "size": [0.2, 0.5, 0.2], "color": [1, 1, 0]}]},
      {"name": "Column", "components": [{"kind": "Cylinder", "radius": 0.3, "height": 3, "glossiness": 0.1}]},
      {"name": "Car", "components": [{"kind": "Model", "model": "parkedCar", "color": [0, 0.5, 1]}]},
      {"name": "Bad colour", "components": [{"kind": "Box", "color": [2, 0, 0]}]},
      {"name": "Bad model", "components": [{"kind": "Model", "model": "spaceship"}]},
      {"name": "Eye", "components": [{"kind": "Camera", "fieldOfView": 45, "near": 0.5, "far": 200}]}]})"_json;
  ASSERT_NE(Resources::instantiateNode(world, layout, nullptr, "test"), nullptr);

  auto* marker = world.find("Area_Finish_Model_1")->getComponent<MeshRenderer>();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->sharedMaterial()->color(), glm::vec4(1, 1, 0, 1));
  EXPECT_NEAR(marker->mesh()->bounds().size().y, 0.5f, 1e-5f);
  EXPECT_NE(world.find("Column")->getComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(world.find("body"), nullptr) << "a parked car's parts do not take the player car's names";
  GameObject* body = world.find("parkedBody");
  ASSERT_NE(body, nullptr) << "the model's parts are children of the node";
  // The model adds a level of its own: above parkedBody comes the model's object, then Car.
  EXPECT_EQ(body->transform().parent()->parent()->gameObject().name(), "Car");
  EXPECT_EQ(body->getComponent<MeshRenderer>()->sharedMaterial()->color(), glm::vec4(0, 0.5f, 1, 1));
  EXPECT_EQ(world.find("Bad colour")->getComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(world.find("Bad model")->components().size(), 0u);
  EXPECT_EQ(cap.countErrors(), 2);
  EXPECT_TRUE(cap.contains("no model named spaceship"));
  auto* eye = world.find("Eye")->getComponent<Camera>();
  ASSERT_NE(eye, nullptr);
  EXPECT_FLOAT_EQ(eye->fieldOfView, 45.0f);
  EXPECT_FLOAT_EQ(eye->farClipPlane, 200.0f);
}

// Every baked size draws the game's own texts: a high-density screen sets even the parking aid's
// readout, with its degree sign, at the large sizes.
TEST(RenderSystem, EveryBakedFontSizeHasTheGamesOwnCharacters) {
  HeadlessWorld w;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas.Fonts.Size, kGuiFontCount);
  for (int i = 0; i < kGuiFontCount; ++i) {
    SCOPED_TRACE(kGuiFontSizes[i]);
    const ImFont& font = *atlas.Fonts[i];
    // FindGlyph would hand back the fallback character for a missing one. This variant returns
    // null instead, so a gap in a font shows.
    for (const ImWchar c : {ImWchar('A'), ImWchar('z'), ImWchar('<'), ImWchar(0x00B0)})
      EXPECT_NE(font.FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << static_cast<int>(c);
  }
}

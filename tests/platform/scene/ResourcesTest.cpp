/*
 * Writes layout files into a temporary folder and builds worlds from them, checking which mistakes
 * stop a layout and which merely drop a component. The fixture points Resources at its folder, and
 * a world needs the Marker kind registered before a layout that uses it is instantiated. A fault
 * in the structure gives a null result, one error and an empty world; a fault in a component gives
 * an error and leaves the object in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

class Marker : public Behaviour {
 public:
  float size = 0;
  bool parentSeenAtAwake = false;
  // The flag turns true only if the root can already be found by name when this runs.
  void awake() override { parentSeenAtAwake = world().find("Lot") != nullptr; }
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests in one process
    // reuse the path, so TearDown removes the folder after each.
    dir_ = std::filesystem::temp_directory_path() / ("pg-resources-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Resources" / "New Folder");
    Resources::setAssetsRoot(dir_);
  }
  static void addMarkerKind(World& world) {
    // Kinds are registered per world. The check comes before addComponent, so a refused size
    // leaves no Marker behind.
    world.service<ComponentKinds>().add("Marker", [](GameObject& o, const nlohmann::json& p) -> Result<void> {
      if (!p.contains("size") || !p["size"].is_number()) return Error{"\"size\" is not a number"};
      o.addComponent<Marker>().size = p["size"].get<float>();
      return {};
    });
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // test loads it.
    std::ofstream(dir_ / "Resources" / "New Folder" / (name + ".json")) << text;
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ResourcesTest, InstantiatesALayoutWithTransformsAndRegisteredComponents) {
  write("Level_0", R"({"name":"Lot","children":[
      {"name":"Player_Position","position":[1,0,2],"rotation":[0,90,0]},
      {"name":"Area_Finish","position":[0,0,10],"scale":[2,1,4],"layer":3,
       "components":[{"kind":"Marker","size":2.5}],
       "children":[{"name":"Hidden","active":false}]}]})");
  World world;
  addMarkerKind(world);
  GameObject* lot = Resources::instantiate(world, "New Folder/Level_0");
  ASSERT_NE(lot, nullptr);
  GameObject* start = world.find("Player_Position");
  ASSERT_NE(start, nullptr);
  // +z turned 90 degrees about y points along +x.
  EXPECT_NEAR(start->transform().forward().x, 1.0f, 1e-5f);
  GameObject* finish = world.find("Area_Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->layer(), 3);
  auto* marker = finish->getComponent<Marker>();
  ASSERT_NE(marker, nullptr);
  EXPECT_FLOAT_EQ(marker->size, 2.5f);
  EXPECT_TRUE(marker->parentSeenAtAwake) << "scripts of a layout awake once the whole tree is built";
  // find passes over inactive objects; the child count below shows that "Hidden" was built all the
  // same.
  EXPECT_EQ(world.find("Hidden"), nullptr);
  EXPECT_EQ(finish->transform().childCount(), 1);
}

TEST_F(ResourcesTest, BadLayoutsWriteOneErrorLineAndInstantiateNothing) {
  // The fault sits in the child, so an empty world also shows that the sound root is not kept.
  write("Broken", R"({"name":"Lot","children":[{"name":"A","position":[1,2]}]})");
  write("NotJson", "{ name: ");
  write("NoName", R"({"children":[]})");
  // 100,000 levels of objects, and of plain arrays inside a value: both would run the recursive
  // checking and building off the end of the stack.
  std::string deepObjects, deepArrays = R"({"name":"Lot","position":)";
  for (int i = 0; i < 100000; ++i) deepObjects += R"({"name":"n","children":[)";
  for (int i = 0; i < 100000; ++i) deepObjects += "]}";
  deepArrays += std::string(100000, '[') + std::string(100000, ']') + "}";
  write("DeepObjects", deepObjects);
  write("DeepArrays", deepArrays);
  // Within the JSON bound, but more levels of objects than a layout may have.
  std::string tallTree;
  // Each round opens an object and an array: 100 rounds make 200 JSON levels, under the limit of
  // 256, but 100 levels of objects, over the limit of 64.
  for (int i = 0; i < 100; ++i) tallTree += R"({"name":"n","children":[)";
  for (int i = 0; i < 100; ++i) tallTree += "]}";
  write("TallTree", tallTree);
  const struct {
    const char* path;
    const char* fragment;
  } cases[] = {
      {"New Folder/Missing", "Resource not found: New Folder/Missing"},
      {"New Folder/Broken", "\"position\" is not an array of 3 numbers"},
      {"New Folder/NotJson", "Resource is not valid JSON"},
      {"New Folder/NoName", "has no text \"name\""},
      {"New Folder/DeepObjects", "Resource nests deeper than 256 levels: New Folder/DeepObjects"},
      {"New Folder/DeepArrays", "Resource nests deeper than 256 levels: New Folder/DeepArrays"},
      {"New Folder/TallTree", "nests objects deeper than 64 levels"},
      {"../escape", "Resource path refused"},
      {"/etc/passwd", "Resource path refused"},
  };
  for (const auto& c : cases) {
    // A fresh world and capture for each case keep one case's objects and errors out of the next
    // count.
    World world;
    addMarkerKind(world);
    log::Capture cap;
    EXPECT_EQ(Resources::instantiate(world, c.path), nullptr) << c.path;
    EXPECT_EQ(cap.countErrors(), 1) << c.path;
    EXPECT_TRUE(cap.contains(c.fragment)) << c.path;
    EXPECT_TRUE(world.objects().empty()) << c.path;
  }
}

TEST_F(ResourcesTest, UnknownOrRefusedComponentsAreSkippedWithALine) {
  write("Odd", R"({"name":"Lot","components":[{"kind":"Teleporter"},{"kind":"Marker","size":"big"}]})");
  World world;
  addMarkerKind(world);
  log::Capture cap;
  GameObject* lot = Resources::instantiate(world, "New Folder/Odd");
  ASSERT_NE(lot, nullptr);
  // Each bad component costs one error of its own, and the second is still tried after the first
  // has failed.
  EXPECT_EQ(cap.countErrors(), 2);
  EXPECT_TRUE(cap.contains("unknown component kind Teleporter"));
  EXPECT_TRUE(cap.contains("\"size\" is not a number"));
  EXPECT_EQ(lot->getComponent<Marker>(), nullptr);
}

// One car everywhere: the model's wheels stand on the controller's wheels, the level generator and the
// shipped layouts give parked cars the player's chassis box, and the paint goes where the car file says.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "LevelDesign.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarDefinition.hpp"
#include "scenes/CarModel.hpp"

using namespace platform;
using nlohmann::json;

namespace {

// Supplies the car definition against which three of the four tests compare other descriptions of
// the car: the drawn model, the level generator's shape, the collider boxes in layout JSON and the
// material slots. The stretched-car test instead sets its own dimensions, to show that the model
// builder follows its input. Nothing here advances a frame, so positions are those the objects
// have when built.
const vehicle::CarDefinition& car() {
  return vehicle::builtInCar();
}

}  // namespace

TEST(OneCar, TheModelsWheelsStandWhereTheControllersWheelsAre) {
  World world;
  GameObject& carObject = world.createObject("PlayerCar");
  auto& controller = carObject.addComponent<vehicle::CarController>(car().controller);
  HatchbackOptions look;
  look.size = scenes::modelSizeOf(car());
  GameObject& model = buildHatchback(world, look, &carObject.transform());
  // The order must match the controller's wheelPositions(), since both are indexed by the same i.
  const char* wheels[] = {"wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight"};
  const auto rest = controller.wheelPositions();
  for (int i = 0; i < 4; ++i) {
    Transform* wheel = model.transform().findDescendant(wheels[i]);
    ASSERT_NE(wheel, nullptr) << wheels[i];
    EXPECT_LT(glm::distance(wheel->localPosition(), rest[static_cast<std::size_t>(i)]), 1e-3f) << wheels[i];
  }
  // The model the parked cars of the layouts are built with is the same car.
  const HatchbackDimensions drawn, player = look.size;
  // drawn keeps the struct's default dimensions, while player holds those derived from the car
  // definition. Changing one without the other fails here.
  EXPECT_FLOAT_EQ(drawn.frontAxleZ, player.frontAxleZ);
  EXPECT_FLOAT_EQ(drawn.rearAxleZ, player.rearAxleZ);
  EXPECT_FLOAT_EQ(drawn.trackHalf, player.trackHalf);
  EXPECT_FLOAT_EQ(drawn.wheelRadius, player.wheelRadius);
  EXPECT_FLOAT_EQ(drawn.length, player.length);
  EXPECT_FLOAT_EQ(drawn.width, player.width);
}

TEST(OneCar, AStretchedCarKeepsItsWheelsOnTheAxlesAndItsBodyOnTheFootprint) {
  World world;
  HatchbackOptions look;
  look.size.length = 4.4f;
  look.size.width = 1.9f;
  look.size.frontAxleZ = 1.45f;
  look.size.rearAxleZ = -1.35f;
  GameObject& model = buildHatchback(world, look);
  // The hub sits one wheel radius up, so the tyre's lowest point is at height zero. The right side
  // is positive x.
  EXPECT_LT(glm::distance(model.transform().findDescendant("wheelFrontRight")->localPosition(),
                          glm::vec3(look.size.trackHalf, look.size.wheelRadius, 1.45f)),
            1e-4f);
  // The body's vertices reach the stretched bumpers.
  Transform& body = *model.transform().findDescendant("body");
  // Starting beyond any real coordinate lets the first vertex set both ends.
  float minZ = 1e9f, maxZ = -1e9f;
  for (const Vertex& v : body.gameObject().getComponent<MeshRenderer>()->mesh()->vertices()) {
    // Vertices are stored in the body's own space, so they are transformed first to count its
    // placement and scale.
    const glm::vec3 p = body.transformPoint(v.position);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  EXPECT_NEAR(maxZ - minZ, 4.4f, 0.05f);
}

TEST(OneCar, TheParkedCarsOfTheLevelsHaveThePlayersChassisBox) {
  const glm::vec3 box = car().controller.bodySize;
  const float centreY = car().boxCentreY();
  // The generator's footprint of the player's car.
  const autopilot::CarShape shape = levelgen::carShape();
  EXPECT_FLOAT_EQ(shape.length, box.z);
  EXPECT_FLOAT_EQ(shape.width, box.x);
  EXPECT_FLOAT_EQ(shape.wheelbase, car().controller.wheelbase);
  // Rear bumper to axle plus axle to origin must be half the length, which puts the origin midway
  // between the bumpers. A box 4.4 long needs a sum of 2.2.
  EXPECT_FLOAT_EQ(shape.rearOverhang + shape.originAhead, box.z * 0.5f);

  // Every parked car of the shipped layouts, and of a fresh design, has that box (the layouts round to
  // the millimetre). A car file changed without regenerating the layouts fails here.
  int parked = 0;
  // A std::function is used because the lambda calls itself by name to walk the tree. It adds to
  // parked across calls.
  const std::function<void(const json&, const std::string&)> check = [&](const json& node,
                                                                         const std::string& origin) {
    if (node.value("name", "").rfind("ParkedCar", 0) == 0) {
      for (const json& c : node.at("components")) {
        if (c.value("kind", "") != "BoxCollider") continue;
        ++parked;
        const auto size = c.at("size").get<std::vector<float>>();
        const auto centre = c.at("center").get<std::vector<float>>();
        // Inside the lambda this returns from the current call only; the walk continues with the
        // other nodes.
        ASSERT_EQ(size.size(), 3u) << origin;
        EXPECT_NEAR(size[0], box.x, 1e-3f) << origin;
        EXPECT_NEAR(size[1], box.y, 1e-3f) << origin;
        EXPECT_NEAR(size[2], box.z, 1e-3f) << origin;
        // Only the height of the centre is compared, not its x and z.
        EXPECT_NEAR(centre.at(1), centreY, 1e-3f) << origin;
      }
    }
    if (node.contains("children"))
      for (const json& child : node.at("children")) check(child, origin);
  };
  for (int i = 0; i < levelgen::kLevelCount; ++i) {
    const auto file = std::filesystem::path(PG_LEVELS_DIR) / ("Level_" + std::to_string(i) + ".json");
    const auto text = files::readWholeFile(file);
    ASSERT_TRUE(text) << file;
    // Malformed JSON throws here, which fails the test.
    check(json::parse(*text), file.string());
  }
  // Guards against passing with nothing compared, for instance if the objects' name prefix
  // changed.
  EXPECT_GT(parked, 200);
  const int shipped = parked;
  check(levelgen::designLevel(150, 7u, 0), "a fresh design of level 150");
  // The counter carries on from the shipped total, so the fresh design must contribute at least
  // one box.
  EXPECT_GT(parked, shipped);
}

TEST(OneCar, ThePaintGoesToTheSlotsTheCarFileNames) {
  World world;
  HatchbackOptions look;
  look.size = scenes::modelSizeOf(car());
  GameObject& model = buildHatchback(world, look);
  // With no paint entries the loop below would pass without checking anything.
  ASSERT_FALSE(car().paint.empty());
  for (const auto& slot : car().paint) {
    Transform* part = model.transform().findDescendant(slot.part);
    ASSERT_NE(part, nullptr) << slot.part;
    const auto& materials = part->gameObject().getComponent<MeshRenderer>()->sharedMaterials();
    // Checked before indexing. A negative slot becomes a huge unsigned number in the cast and
    // fails as well.
    ASSERT_LT(static_cast<std::size_t>(slot.slot), materials.size()) << slot.part;
    EXPECT_EQ(materials[static_cast<std::size_t>(slot.slot)]->name(), "Paint") << slot.part;
  }
}

/*
 * Checks how a car description in JSON becomes a CarDefinition. The shipped file must load without
 * errors and agree with the copy built into the program, while damaged documents must come back as
 * a one-line error that names the fault. Most bad cases start from the shipped JSON, change one
 * thing and pass the result on, as text to parseCarDefinition or as a file to loadCarDefinition.
 * They therefore rely on the shipped file being valid, which the first test establishes.
 */
#include "platform/vehicle/CarDefinition.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"

using namespace platform;
using namespace platform::vehicle;
using nlohmann::json;

namespace {

const std::filesystem::path kShippedCar = PG_CAR_FILE;

json shippedCar() {
  const auto text = files::readWholeFile(kShippedCar);
  // EXPECT, because gtest's ASSERT needs a function that returns void. If the file cannot be read,
  // the failure is recorded and the parser still gets an empty object to work on.
  EXPECT_TRUE(text.has_value()) << kShippedCar;
  return json::parse(text.value_or("{}"));
}

}  // namespace

TEST(CarDefinition, TheShippedFileIsTheCarTheLevelsWereLaidOutFor) {
  log::Capture cap;
  auto car = loadCarDefinition(kShippedCar);
  ASSERT_TRUE(car) << car.error();
  EXPECT_EQ(cap.countErrors(), 0);
  // The 200 layouts were generated and driven with this chassis and these wheels; another car means
  // regenerating them with tools/levelgen and playing them again (scripts/validate-levels).
  const CarController::Definition& d = car->controller;
  EXPECT_EQ(d.bodySize, glm::vec3(1.8f, 1.3f, 4.0f));
  EXPECT_FLOAT_EQ(d.bodyClearance, 0.16f);
  EXPECT_FLOAT_EQ(d.wheelbase, 2.5f);
  EXPECT_FLOAT_EQ(d.track, 1.52f);
  EXPECT_FLOAT_EQ(d.wheelRadius, 0.31f);
  EXPECT_FLOAT_EQ(d.maxSteerAngle, 33.0f);
  EXPECT_EQ(d.gearRatios.size(), 5u);
  ASSERT_EQ(car->paint.size(), 3u);
  EXPECT_EQ(car->paint[1].part, "doorLeft");
  EXPECT_EQ(car->paint[1].slot, 1);

  // The program's own copy is the same file.
  const CarDefinition& built = builtInCar();
  // Exact comparison holds here, since reading the same text twice gives the same floats.
  EXPECT_EQ(built.name, car->name);
  EXPECT_EQ(built.controller.bodySize, d.bodySize);
  EXPECT_EQ(built.controller.wheelbase, d.wheelbase);
  EXPECT_EQ(built.controller.mass, d.mass);
  EXPECT_EQ(built.controller.gearRatios, d.gearRatios);
  EXPECT_EQ(built.height, car->height);
}

TEST(CarDefinition, ABadDocumentIsRefusedWithOneLineNamingTheFault) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* says;
  };
  // Some values are bad only against the shipped sizes: a wheelbase of 3.6 plus two radii of 0.31
  // makes 4.22, longer than the 4.0 body, and a wheel 0.62 across is taller than a height of 0.55.
  const Case cases[] = {
      {"a missing field", [](json& c) { c["wheels"].erase("radius"); }, "\"wheels.radius\" is missing"},
      {"a missing section", [](json& c) { c.erase("steering"); }, "\"steering\" is missing"},
      {"a negative size", [](json& c) { c["body"]["width"] = -1.8; }, "\"body.width\" must be between"},
      {"a zero mass", [](json& c) { c["mass"] = 0; }, "\"mass\" must be between"},
      {"a text for a number", [](json& c) { c["wheels"]["track"] = "wide"; },
       "\"wheels.track\" is not a number"},
      {"a misspelt key", [](json& c) { c["wheels"]["radious"] = 0.3; }, "\"wheels.radious\" is not a field"},
      {"wheels past the bumpers", [](json& c) { c["wheels"]["wheelbase"] = 3.6; },
       "the wheels stick out of the body at the front or back"},
      {"wheels past the sides", [](json& c) { c["wheels"]["track"] = 1.7; },
       "the wheels stick out of the body at the sides"},
      {"wheels taller than the car", [](json& c) { c["body"]["height"] = 0.55; }, "taller than the car"},
      {"the centre of mass outside",
       [](json& c) {
         // Half the body length is 2.0, so z = 2.5 lies past its end.
         c["centerOfMass"] = json::array({0.0, 0.5, 2.5});
       },
       "\"centerOfMass\" lies outside"},
      {"no gears", [](json& c) { c["drivetrain"]["gearRatios"] = json::array(); },
       "\"drivetrain.gearRatios\""},
      {"the rpm out of order", [](json& c) { c["drivetrain"]["idleRpm"] = 3000; }, "the rpm must rise"},
      {"a steering range that divides by zero", [](json& c) { c["steering"]["highSpeedKmh"] = 15.0; },
       "fullLockUpToKmh must lie below highSpeedKmh"},
      {"a paint slot out of range", [](json& c) { c["paint"][0]["slot"] = -1; }, "\"paint.slot\""},
      {"no paint", [](json& c) { c["paint"] = json::array(); }, "\"paint\" is not an array"},
      {"not an object",
       [](json& c) {
         c = json::array({1, 2});
       },
       "\"the document\" is not an object"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so one case's damage never reaches the next.
    json doc = shippedCar();
    c.spoil(doc);
    auto car = parseCarDefinition(doc.dump(), "test");
    ASSERT_FALSE(car) << c.what;
    // rfind from position 0 can match only at the very start, so this is a prefix test; "test" is
    // the source name passed in above.
    EXPECT_EQ(car.error().rfind("car file test: ", 0), 0u) << c.what << ": " << car.error();
    EXPECT_NE(car.error().find(c.says), std::string::npos) << c.what << ": " << car.error();
    EXPECT_EQ(car.error().find('\n'), std::string::npos) << c.what;
  }
  // The first three are not JSON, the last is nested arrays where an object is needed. json::parse
  // throws on malformed text by default, and here an error value must come back instead.
  for (const char* text : {"", "{ \"name\": ", "car: hatchback", "[[[[[[[[[[[[]]]]]]]]]]]]"}) {
    auto car = parseCarDefinition(text, "test");
    ASSERT_FALSE(car) << text;
    EXPECT_NE(car.error().find("car file test: "), std::string::npos) << car.error();
  }
}

TEST(CarDefinition, LoadingABadFileWritesOneErrorLine) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "car-definition-test";
  std::filesystem::create_directories(dir);
  json doc = shippedCar();
  doc["body"]["length"] = -4.0;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(dir / "car.json") << doc.dump();
  {
    log::Capture cap;
    auto car = loadCarDefinition(dir / "car.json");
    ASSERT_FALSE(car);
    EXPECT_EQ(cap.countErrors(), 1);
    EXPECT_TRUE(cap.contains("\"body.length\" must be between")) << car.error();
  }
  {
    // A new capture in its own scope, so the error of the first load is not counted again.
    log::Capture cap;
    auto car = loadCarDefinition(dir / "missing.json");
    ASSERT_FALSE(car);
    EXPECT_EQ(cap.countErrors(), 1);
    EXPECT_NE(car.error().find("cannot be read"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

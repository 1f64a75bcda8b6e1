#pragma once
// The car definition file: everything the game states about a car in one JSON document, read by the
// car controller (through CarDefinition::controller), the model builder (the scenes hand the model's
// sizes to it), the automatic driver (through the controller's Definition) and the level generator
// (the footprint of the player's car and of the parked ones). The game's car is assets/car.json,
// compiled into the program: the 200 levels are laid out and checked for it, so a run cannot swap it.
//
// Car frame, as the controller's: origin on the ground under the middle of the wheelbase, x right,
// y up, z forward; the body is centred on the origin. Units: metres, kilograms, newtons, N m, rpm,
// degrees, km/h. The document reads
//   { "name": "...",
//     "body": { "length", "width", "height" (roof), "boxHeight", "clearance" },  // the chassis box is
//              width x boxHeight x length, its bottom `clearance` above the ground
//     "wheels": { "wheelbase", "track", "radius", "width" },
//     "mass", "centerOfMass": [x, y, z],
//     "suspension": { "top", "restLength", "travel", "stiffness", "dampingCompression",
//                     "dampingRelaxation", "tyreGrip", "rollInfluence" },
//     "drivetrain": { "maxEngineTorque", "idleRpm", "launchRpm", "redlineRpm", "gearRatios": [...],
//                     "reverseRatio", "finalDrive", "efficiency", "upshiftRpm", "downshiftRpm",
//                     "topSpeedKmh", "reverseTopSpeedKmh" },
//     "brakes": { "maxBrakeForce", "frontShare", "handbrakeForce", "rollingResistance",
//                 "engineBraking", "dragArea" },
//     "steering": { "maxSteerAngle", "highSpeedSteerAngle", "fullLockUpToKmh", "highSpeedKmh",
//                   "steerRate", "counterSteerGain" },
//     "paint": [ { "part": "body", "slot": 0 }, ... ] }   // the material slots the car's colour goes to
// Every field is required, every number is bounded, and a key the loader does not know is refused (a
// misspelt key would otherwise leave a value unset). The wheels must lie inside the body (seen from
// above and from the side), the centre of mass inside the chassis box, the rpm and speed thresholds in
// their order. A refused document gives one error line that names the field.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/vehicle/CarController.hpp"

namespace platform::vehicle {

struct CarDefinition {
  std::string name;
  CarController::Definition controller;  // sizes, wheels, mass, suspension, drivetrain, brakes, steering
  float length = 0.0f;                   // the body, bumper to bumper (= controller.bodySize.z)
  float width = 0.0f;                    // the body without the mirrors (= controller.bodySize.x)
  float height = 0.0f;                   // ground to the roof
  float wheelWidth = 0.0f;
  struct PaintSlot {
    std::string part;  // the model's part ("body", "doorLeft", "doorRight")
    int slot = 0;      // its material slot that takes the car's colour
  };
  std::vector<PaintSlot> paint;

  // Wheel centres at rest in the car frame, as the controller places them: front left, front right,
  // rear left, rear right.
  float frontAxleZ() const { return controller.wheelbase * 0.5f; }
  float rearAxleZ() const { return -controller.wheelbase * 0.5f; }
  float trackHalf() const { return controller.track * 0.5f; }
  float wheelRadius() const { return controller.wheelRadius; }
  // The chassis box's centre above the ground.
  float boxCentreY() const { return controller.bodyClearance + controller.bodySize.y * 0.5f; }
};

// Parses and checks a car document; `origin` names it in the error ("car file <origin>: ...").
// Pure: no log line.
Result<CarDefinition> parseCarDefinition(std::string_view text, std::string_view origin);
// Reads and checks a car file; on refusal also writes the error as one log line.
Result<CarDefinition> loadCarDefinition(const std::filesystem::path& file);

// The game's car (assets/car.json as the program was built with it), parsed on first use and kept for
// the process. A build whose car file is refused ends at the first call with the error line (the car
// tests refuse such a build first). Main thread on first use; any thread after.
const CarDefinition& builtInCar();

}  // namespace platform::vehicle

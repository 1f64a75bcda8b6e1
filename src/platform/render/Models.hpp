#pragma once
// Models built in code out of primitives: the player's hatchback, the driver, and parking-lot props.
// Each function creates a root object (under `parent` when given) with child objects carrying
// MeshRenderers, and returns the root. Poses are local; the caller places the root. Metres; every model
// faces +z with its origin on the ground under its centre unless said otherwise.
// Cost: meshes are built once per process and shared; each call adds a handful of objects.
// Main thread only (the shared meshes and prop materials are cached without a lock).
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform {

class GameObject;
class Transform;
class World;

// The hatchback's sizes and wheels, in the model's frame (origin on the ground under the middle of the
// body, +z forward). The defaults are the size the body is drawn at; a car of another size passes its
// own (the game's car passes its car file's), and the body and doors are stretched to it while the wheels
// and their arches go where the axles and the track say.
struct HatchbackDimensions {
  float length = 4.0f;  // bumper to bumper
  float width = 1.8f;   // without the mirrors
  float height = 1.45f;
  float wheelRadius = 0.31f;
  float wheelWidth = 0.21f;
  float frontAxleZ = 1.25f;
  float rearAxleZ = -1.25f;
  float trackHalf = 0.76f;  // wheel centre from the middle, sideways
};

struct HatchbackOptions {
  std::string name = "Hatchback";
  glm::vec4 paint{0.80f, 0.09f, 0.10f, 1.0f};
  HatchbackDimensions size;
  bool contactShadow = true;  // a soft dark patch on the ground under the car
  // Put before the part names ("parked" gives "parkedBody", "parkedDoorLeft", ...). The game finds the
  // player's car parts by their plain names, so every other car needs a prefix.
  std::string partPrefix;
};

// Children: "body" (materials 0 paint, 1 glass, 2 trim, 3 headlights, 4 tail lights, 5 underbody),
// "doorLeft" and "doorRight" (0 trim, 1 paint; origin at the front hinge: a positive yaw opens the left
// door, a negative yaw the right one),
// "wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight" (0 tyre, 1 rim; origin at the
// wheel's centre, axle along x), and "contactShadow" when asked. Left is -x (the car faces +z).
// The body and both doors share one new paint material, named "Paint". With a partPrefix the parts are
// named "<prefix>Body", "<prefix>DoorLeft" and so on.
GameObject& buildHatchback(World& world, const HatchbackOptions& options = {}, Transform* parent = nullptr);

struct HumanoidOptions {
  std::string name = "Driver";
  glm::vec4 skin{0.87f, 0.68f, 0.55f, 1.0f};
  glm::vec4 shirt{0.16f, 0.38f, 0.72f, 1.0f};
  glm::vec4 trousers{0.18f, 0.20f, 0.26f, 1.0f};
  glm::vec4 hair{0.20f, 0.13f, 0.08f, 1.0f};
};

// A 1.76 m figure standing on its origin, facing +z. Parts, each a child object whose origin is its
// joint, so rotating a part poses it and the parts below follow:
//   "hips" (at 0.95 m) > "torso" (waist) > "head" (neck), "upperArmLeft" (shoulder) > "lowerArmLeft"
//   (elbow), the same on the right; "hips" > "upperLegLeft" (hip joint) > "lowerLegLeft" (knee), and
//   the right leg. At rest the arms and legs hang straight down.
GameObject& buildHumanoid(World& world, const HumanoidOptions& options = {}, Transform* parent = nullptr);

// A 0.7 m traffic cone with reflective bands.
GameObject& buildCone(World& world, Transform* parent = nullptr);
// A striped red and white barrier on two feet, `length` long across x, 1.0 m tall.
GameObject& buildBarrier(World& world, float length = 2.0f, Transform* parent = nullptr);
// A concrete wall of `size` (x across, y up, z thick) with a capping, standing on its origin.
GameObject& buildWall(World& world, const glm::vec3& size = {6.0f, 1.2f, 0.3f}, Transform* parent = nullptr);
// A square concrete pillar, 0.6 m a side, with a yellow and black band at its foot.
GameObject& buildPillar(World& world, float height = 3.2f, Transform* parent = nullptr);
// A hatchback in another colour, named "ParkedCar" unless `name` says otherwise, its parts prefixed
// "parked" so that they never stand in for the player's "body" and doors.
GameObject& buildParkedCar(World& world, const glm::vec4& paint, Transform* parent = nullptr,
                           const std::string& name = "ParkedCar");
// A concrete wheel stop, 1.6 m across x.
GameObject& buildWheelStop(World& world, Transform* parent = nullptr);
// A street lamp, `height` tall.
GameObject& buildLampPost(World& world, float height = 5.0f, Transform* parent = nullptr);
// A round tree of about `height`.
GameObject& buildTree(World& world, float height = 4.5f, Transform* parent = nullptr);

struct BayLinesOptions {
  int bays = 4;
  float bayWidth = 2.7f;   // along x
  float bayLength = 5.2f;  // along z, the bays open towards +z
  float lineWidth = 0.12f;
  bool backLine = true;  // a line across the far (-z) end
  glm::vec4 color{0.95f, 0.95f, 0.92f, 1.0f};
};
// Painted bay lines on the ground, the row centred on the origin.
GameObject& buildBayLines(World& world, const BayLinesOptions& options = {}, Transform* parent = nullptr);

// An asphalt ground of `size` (x, z) with a tiled texture, its top at y = 0.
GameObject& buildGround(World& world, glm::vec2 size = {80.0f, 80.0f}, Transform* parent = nullptr);

}  // namespace platform

#pragma once
// Component kinds that level layouts can carry (see platform/scene/Resources.hpp). Called once at start.
//   {"kind": "Box", "size": [x, y, z], "center": [x, y, z], ...look}
//   {"kind": "Cylinder", "radius": 0.5, "height": 2, "center": [...], ...look}
//   {"kind": "Sphere", "radius": 0.5, ...look}     {"kind": "Capsule", "radius": 0.5, "height": 2, ...look}
//   {"kind": "Plane", "size": [x, z], ...look}      {"kind": "Quad", "size": [w, h], ...look}
//     look: "color": [r, g, b] or [r, g, b, a] (0..1, default white), "shader" (default "Standard"),
//           "glossiness", "metallic" (0..1), "castShadows", "receiveShadows" (booleans), "material" (its
//           name, default the kind's name). Every renderer of a layout gets its own material.
//   {"kind": "Model", "model": "hatchback" | "parkedCar" | "humanoid" | "cone" | "barrier" | "wall" |
//           "pillar" | "wheelStop" | "lampPost" | "tree" | "bayLines",
//    "color": [...] (the paint of cars), "length" (barrier), "size" [x, y, z] (wall), "height" (pillar,
//    lamp post, tree), "bays", "bayWidth", "bayLength" (bay lines)}: the model's objects become
//    children of the node's object. A "hatchback" has the player car's part names ("body",
//    "doorLeft", ...); a "parkedCar" has them prefixed ("parkedBody", ...).
//   {"kind": "Camera", "fieldOfView": 60, "near": 0.3, "far": 1000, "depth": 0}
//   {"kind": "DirectionalLight", "color": [r, g, b], "intensity": 1, "shadows": true}
// Bad properties refuse the component with a reason (the layout loader writes the error line).
namespace platform {

class World;

// Adds these kinds to the world's ComponentKinds.
void registerRenderKinds(World& world);

}  // namespace platform

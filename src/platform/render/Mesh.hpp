#pragma once
// Triangle meshes kept on the CPU. A mesh is built once (MeshBuilder or a primitive below) and then
// never changes, so renderers share it through std::shared_ptr<const Mesh>; the GL renderer uploads it
// on first draw and frees the upload when the last reference goes (and, for a draw-only mesh, frees
// the CPU copy once uploaded).
//
// Winding: seen from outside, cross(b - a, c - a) of each triangle points along the outward normal
// (right-hand rule in the game's x right, y up, z forward axes). Units are metres.
// Sub-meshes are ranges of the index list; a renderer draws sub-mesh i with its material i.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

class Mesh {
 public:
  Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices,
       std::vector<SubMesh> subMeshes);

  const std::string& name() const { return name_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  const Bounds& bounds() const { return bounds_; }
  std::size_t triangleCount() const { return triangleCount_; }
  // Unique for the process's lifetime; GPU caches key on it.
  std::uint64_t id() const { return id_; }

  // A mesh that only the renderer draws (a static batch): nothing else reads its geometry, so the GL
  // renderer frees the CPU copy once the GPU has it. Set before the mesh is shared.
  void setDrawOnly() { drawOnly_ = true; }
  bool drawOnly() const { return drawOnly_; }
  // Frees the vertices and indices (vertices() and indices() are empty after); the name, sub-meshes,
  // bounds and triangle count stay. For the renderer that has uploaded a draw-only mesh.
  void releaseGeometry();

 private:
  std::string name_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  std::size_t triangleCount_ = 0;
  std::uint64_t id_;
  bool drawOnly_ = false;
};

// Composes meshes out of primitives placed with a transform, sub-mesh by sub-mesh. Every primitive
// orients its own triangles, so mirrored transforms (negative scale) still give outward faces.
class MeshBuilder {
 public:
  MeshBuilder();
  // Starts the next sub-mesh; the builder starts in sub-mesh 0. Returns its index.
  int nextSubMesh();
  // Appends to sub-mesh `index`, creating the empty ones before it.
  void useSubMesh(int index);

  // Box of `size` centred at the origin of `at`.
  void box(const glm::mat4& at, const glm::vec3& size);
  // Frustum along y from -height/2 (radiusBottom) to +height/2 (radiusTop), with caps; radiusTop 0
  // gives a cone. Smooth sides.
  void cylinder(const glm::mat4& at, float radiusBottom, float radiusTop, float height, int segments = 24,
                bool caps = true);
  void sphere(const glm::mat4& at, float radius, int segments = 16, int rings = 10);
  // Capsule along y, `height` tip to tip (at least 2 * radius), centred.
  void capsule(const glm::mat4& at, float radius, float height, int segments = 16, int ringsPerCap = 5);
  // Plane in x-z facing +y, centred; uv spans 0..uvTiles.
  void plane(const glm::mat4& at, float sizeX, float sizeZ, glm::vec2 uvTiles = {1.0f, 1.0f});
  // Quad in x-y facing -z (towards a camera looking along +z), centred, uv 0..1 from bottom left.
  void quad(const glm::mat4& at, float width, float height);
  // A side profile (z, y) extruded across x from x0 to x1: caps on both sides (any simple polygon, ear
  // clipped) and a wall per edge. Edges meeting at less than `smoothDegrees` share a normal, so curves
  // drawn with many points read smooth. `wallSubMesh(i)` may put the wall of edge i (point i to i + 1)
  // into another sub-mesh; -1 keeps the current one.
  void extrusion(const glm::mat4& at, std::span<const glm::vec2> profileZY, float x0, float x1,
                 float smoothDegrees = 35.0f, const std::function<int(std::size_t)>& wallSubMesh = {});

  // Raw access for special shapes: adds a vertex (already in mesh space) and a triangle oriented
  // towards `outward`.
  std::uint32_t vertex(const Vertex& v);
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward);

  std::shared_ptr<const Mesh> build(std::string name);

 private:
  std::vector<Vertex> vertices_;
  std::vector<std::vector<std::uint32_t>> subIndices_;
  int current_ = 0;
  glm::mat4 at_{1.0f};
  glm::mat3 normalAt_{1.0f};
  void place(const glm::mat4& at);
  std::uint32_t put(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
  // A triangle of placed vertices; oriented by the sum of their normals.
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

// Triangulates a simple polygon (either winding) by ear clipping; index triples into `polygon`, each
// counter-clockwise. An empty result for fewer than 3 points or a degenerate polygon.
std::vector<std::uint32_t> triangulatePolygon(std::span<const glm::vec2> polygon);

// Shared primitive meshes of one sub-mesh each, cached by their parameters (cost: built once).
namespace primitives {
std::shared_ptr<const Mesh> box(const glm::vec3& size = {1.0f, 1.0f, 1.0f});
std::shared_ptr<const Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
std::shared_ptr<const Mesh> cone(float radiusBottom, float radiusTop, float height, int segments = 24);
std::shared_ptr<const Mesh> sphere(float radius = 0.5f);
std::shared_ptr<const Mesh> capsule(float radius = 0.5f, float height = 2.0f);
std::shared_ptr<const Mesh> plane(float sizeX = 10.0f, float sizeZ = 10.0f, glm::vec2 uvTiles = {1.0f, 1.0f});
std::shared_ptr<const Mesh> quad(float width = 1.0f, float height = 1.0f);
}  // namespace primitives

}  // namespace platform

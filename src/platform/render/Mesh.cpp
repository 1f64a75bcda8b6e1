/*
 * Builds triangle meshes on the CPU: boxes, surfaces of revolution, flat rectangles and extruded
 * outlines. A shape method first sets the transform with place(), then adds vertices through put()
 * and triangles through tri() or triangle(), which picks the winding and files the indices under
 * the current sub-mesh. build() joins the sub-mesh lists into one index list, hands it all to a
 * const Mesh and empties the builder for the next one. The functions in primitives wrap this in a
 * cache, so equal requests share one mesh.
 */
#include "platform/render/Mesh.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

namespace platform {

namespace {
// Atomic, so meshes made on different threads still get different ids. Counting starts at 1.
std::atomic<std::uint64_t> nextMeshId{1};

// Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1, swapped they give -1.
// Triangulation and extrusion read their turning directions from this sign.
float cross2(const glm::vec2& a, const glm::vec2& b) {
  return a.x * b.y - a.y * b.x;
}

// One ring of a surface of revolution: radius and height of the point, its outward normal in the
// (radius, height) plane, and the texture row.
struct LathePoint {
  float radius;
  float y;
  glm::vec2 normal;
  float v;
};
}  // namespace

// Members are initialised in the order they are declared, so indices_ has to be declared before
// triangleCount_, which reads it after the move.
Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices,
           std::vector<SubMesh> subMeshes)
    : name_(std::move(name)),
      vertices_(std::move(vertices)),
      indices_(std::move(indices)),
      subMeshes_(std::move(subMeshes)),
      triangleCount_(indices_.size() / 3),
      id_(nextMeshId.fetch_add(1)) {
  if (!vertices_.empty()) {
    // Starting from the first vertex rather than from zero keeps the origin out of the bounds of a
    // mesh that lies away from it. A mesh without vertices keeps the default bounds.
    bounds_.min = bounds_.max = vertices_.front().position;
    for (const Vertex& v : vertices_) {
      bounds_.min = glm::min(bounds_.min, v.position);
      bounds_.max = glm::max(bounds_.max, v.position);
    }
  }
}

// Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
// The bounds, sub-mesh ranges, triangle count and id stay usable afterwards.
void Mesh::releaseGeometry() {
  std::vector<Vertex>().swap(vertices_);
  std::vector<std::uint32_t>().swap(indices_);
}

// One empty list exists from the start, so triangle() has somewhere to write before a sub-mesh is
// chosen.
MeshBuilder::MeshBuilder() : subIndices_(1) {}

int MeshBuilder::nextSubMesh() {
  subIndices_.emplace_back();
  current_ = static_cast<int>(subIndices_.size()) - 1;
  return current_;
}

// Missing sub-meshes up to the index are created empty: with one list present, index 3 adds lists
// 1, 2 and 3. A negative index means 0.
void MeshBuilder::useSubMesh(int index) {
  if (index < 0) index = 0;
  while (static_cast<int>(subIndices_.size()) <= index) subIndices_.emplace_back();
  current_ = index;
}

void MeshBuilder::place(const glm::mat4& at) {
  at_ = at;
  // Normals need the inverse transpose to stay perpendicular under uneven scale. With a scale of
  // (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), which put() then brings back to unit
  // length.
  normalAt_ = glm::transpose(glm::inverse(glm::mat3(at)));
}

std::uint32_t MeshBuilder::put(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  Vertex v;
  v.position = glm::vec3(at_ * glm::vec4(p, 1.0f));
  const glm::vec3 tn = normalAt_ * n;
  const float len = glm::length(tn);
  // A normal too short to normalise becomes straight up instead of dividing by almost zero.
  v.normal = len > 1e-8f ? tn / len : glm::vec3(0, 1, 0);
  v.uv = uv;
  vertices_.push_back(v);
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

// Takes the vertex as it is; the transform set by place() is not applied.
std::uint32_t MeshBuilder::vertex(const Vertex& v) {
  vertices_.push_back(v);
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

// Stores the corners counter-clockwise as seen from the side outward points to, swapping b and c
// when they run the other way. Only the direction of outward matters, not its length. Since
// positions are already transformed here, a mirroring matrix also ends up with the right winding.
void MeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward) {
  const glm::vec3 pa = vertices_[a].position, pb = vertices_[b].position, pc = vertices_[c].position;
  const glm::vec3 n = glm::cross(pb - pa, pc - pa);
  // n is twice the triangle's area in length, so this drops areas below about 5e-8. Shapes rely on
  // it for quads that collapse to a triangle, such as those at the tip of a cone.
  if (glm::dot(n, n) < 1e-14f) return;  // no area, nothing to see
  auto& out = subIndices_[static_cast<std::size_t>(current_)];
  if (glm::dot(n, outward) >= 0.0f) {
    out.insert(out.end(), {a, b, c});
  } else {
    out.insert(out.end(), {a, c, b});
  }
}

// The sum of the corner normals stands for the outward side, so callers may list corners in either
// order as long as their normals point outwards.
void MeshBuilder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  triangle(a, b, c, vertices_[a].normal + vertices_[b].normal + vertices_[c].normal);
}

void MeshBuilder::box(const glm::mat4& at, const glm::vec3& size) {
  place(at);
  const glm::vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const struct {
    glm::vec3 n, u, v;
  } faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    // n, u and v each lie along one axis, so multiplying by the half size picks out that axis'
    // half length. For size (2, 4, 6) the +x face has its centre at (1, 0, 0) and its first corner
    // at (1, -2, 3).
    const glm::vec3 c = f.n * h;
    const glm::vec3 du = f.u * h, dv = f.v * h;
    // Each face gets four vertices of its own, 24 in all, because a corner shared between faces
    // could hold only one normal.
    const std::uint32_t i0 = put(c - du - dv, f.n, {0, 0});
    const std::uint32_t i1 = put(c + du - dv, f.n, {1, 0});
    const std::uint32_t i2 = put(c + du + dv, f.n, {1, 1});
    const std::uint32_t i3 = put(c - du + dv, f.n, {0, 1});
    tri(i0, i1, i2);
    tri(i0, i2, i3);
  }
}

namespace {
// Turns the profile around the y axis and joins each ring to the one before it with two triangles
// per segment. put and tri are passed in because this free function cannot reach the builder's own
// members.
void lathe(const std::vector<LathePoint>& profile, int segments,
           const std::function<std::uint32_t(const glm::vec3&, const glm::vec3&, const glm::vec2&)>& put,
           const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)>& tri) {
  std::vector<std::uint32_t> previous, current;
  for (std::size_t r = 0; r < profile.size(); ++r) {
    const LathePoint& p = profile[r];
    current.clear();
    // One point more than there are segments: the last lies on the first but carries u = 1, so the
    // texture does not run backwards across the closing segment.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float a = u * glm::two_pi<float>();
      const float cx = std::sin(a), cz = std::cos(a);
      current.push_back(
          put({cx * p.radius, p.y, cz * p.radius}, {cx * p.normal.x, p.normal.y, cz * p.normal.x}, {u, p.v}));
    }
    if (r > 0) {
      for (int s = 0; s < segments; ++s) {
        const auto i = static_cast<std::size_t>(s);
        tri(previous[i], previous[i + 1], current[i + 1]);
        tri(previous[i], current[i + 1], current[i]);
      }
    }
    // The finished ring becomes the previous one; the old one's storage is reused after the clear
    // above.
    std::swap(previous, current);
  }
}
}  // namespace

void MeshBuilder::cylinder(const glm::mat4& at, float radiusBottom, float radiusTop, float height,
                           int segments, bool caps) {
  place(at);
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  // Perpendicular to the side line in the (radius, height) plane. Radii 1 and 0 with height 1 give
  // (0.707, 0.707), tilted up; equal radii give (1, 0), straight out.
  const glm::vec2 slope = glm::normalize(glm::vec2(height, radiusBottom - radiusTop));
  const auto putFn = [this](const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    return put(p, n, uv);
  };
  const auto triFn = [this](std::uint32_t a, std::uint32_t b, std::uint32_t c) { tri(a, b, c); };
  lathe({{radiusBottom, -h, slope, 0.0f}, {radiusTop, h, slope, 1.0f}}, segments, putFn, triFn);
  if (!caps) return;
  for (int side = 0; side < 2; ++side) {
    const float y = side == 0 ? -h : h;
    const float r = side == 0 ? radiusBottom : radiusTop;
    // A side that ends in a point has no disc to close.
    if (r <= 0.0f) continue;
    const glm::vec3 n(0, side == 0 ? -1.0f : 1.0f, 0);
    const std::uint32_t centre = put({0, y, 0}, n, {0.5f, 0.5f});
    std::uint32_t last = 0;
    for (int s = 0; s <= segments; ++s) {
      const float a = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
      // The rim is added again rather than taken from the side wall, since the cap needs its own
      // flat normal and a round cut-out of the texture.
      const std::uint32_t i = put({std::sin(a) * r, y, std::cos(a) * r}, n,
                                  {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
      if (s > 0) tri(centre, last, i);
      last = i;
    }
  }
}

// The profile runs from the south pole at -90 degrees to the north pole at +90. At least two rings
// are needed, giving -90, 0 and 90; with one, both rings would sit at the poles.
void MeshBuilder::sphere(const glm::mat4& at, float radius, int segments, int rings) {
  place(at);
  rings = std::max(rings, 2);
  std::vector<LathePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    const float a = -glm::half_pi<float>() + t * glm::pi<float>();
    profile.push_back({std::cos(a) * radius, std::sin(a) * radius, {std::cos(a), std::sin(a)}, t});
  }
  lathe(
      profile, std::max(segments, 3),
      [this](const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) { return put(p, n, uv); },
      [this](std::uint32_t a, std::uint32_t b, std::uint32_t c) { tri(a, b, c); });
}

void MeshBuilder::capsule(const glm::mat4& at, float radius, float height, int segments, int ringsPerCap) {
  place(at);
  ringsPerCap = std::max(ringsPerCap, 2);
  // Height counts the round ends, so this is half of the straight part: height 2 and radius 0.5
  // give 0.5. A height below twice the radius gives 0, and the shape becomes a sphere of that
  // radius.
  const float straight = std::max(height - 2.0f * radius, 0.0f) * 0.5f;
  std::vector<LathePoint> profile;
  const float total = 2.0f * straight + 2.0f * radius;
  // Each cap brings its own ring at its widest point, and lathe() joins those two rings into the
  // straight wall.
  for (int cap = 0; cap < 2; ++cap) {
    for (int r = 0; r <= ringsPerCap; ++r) {
      const float t = static_cast<float>(r) / static_cast<float>(ringsPerCap);
      const float a =
          cap == 0 ? -glm::half_pi<float>() + t * glm::half_pi<float>() : t * glm::half_pi<float>();
      const float y = std::sin(a) * radius + (cap == 0 ? -straight : straight);
      // v follows the height rather than the ring number, so the texture is not squeezed on the
      // caps. With height 2 and radius 0.5 the lower cap ends at y = -0.5, which gives v = 0.25.
      profile.push_back({std::cos(a) * radius, y, {std::cos(a), std::sin(a)}, (y + total * 0.5f) / total});
    }
  }
  lathe(
      profile, std::max(segments, 3),
      [this](const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) { return put(p, n, uv); },
      [this](std::uint32_t a, std::uint32_t b, std::uint32_t c) { tri(a, b, c); });
}

void MeshBuilder::plane(const glm::mat4& at, float sizeX, float sizeZ, glm::vec2 uvTiles) {
  place(at);
  const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
  const glm::vec3 n(0, 1, 0);
  const std::uint32_t a = put({-x, 0, -z}, n, {0, 0});
  const std::uint32_t b = put({x, 0, -z}, n, {uvTiles.x, 0});
  const std::uint32_t c = put({x, 0, z}, n, {uvTiles.x, uvTiles.y});
  const std::uint32_t d = put({-x, 0, z}, n, {0, uvTiles.y});
  // For positive sizes the corners run against the +y normal in this order; tri() turns them
  // round.
  tri(a, b, c);
  tri(a, c, d);
}

void MeshBuilder::quad(const glm::mat4& at, float width, float height) {
  place(at);
  const float x = width * 0.5f, y = height * 0.5f;
  // The visible side faces -z, with u rising along +x and v along +y.
  const glm::vec3 n(0, 0, -1);
  const std::uint32_t a = put({-x, -y, 0}, n, {0, 0});
  const std::uint32_t b = put({x, -y, 0}, n, {1, 0});
  const std::uint32_t c = put({x, y, 0}, n, {1, 1});
  const std::uint32_t d = put({-x, y, 0}, n, {0, 1});
  tri(a, b, c);
  tri(a, c, d);
}

// Ear clipping: cuts off a corner whose triangle holds no other point of the outline, until three
// points are left. A simple outline of n points gives n - 2 triangles, so 5 points give 9 indices
// into polygon. Fewer than three points or no area give an empty list.
std::vector<std::uint32_t> triangulatePolygon(std::span<const glm::vec2> polygon) {
  std::vector<std::uint32_t> out;
  const std::size_t n = polygon.size();
  if (n < 3) return out;
  double area = 0.0;
  for (std::size_t i = 0; i < n; ++i) area += cross2(polygon[i], polygon[(i + 1) % n]);
  if (std::abs(area) < 1e-12) return out;
  std::vector<std::uint32_t> ring(n);
  // Puts the ring in counter-clockwise order, which the corner and inside tests below expect. A
  // clockwise outline of four points is walked as 3, 2, 1, 0.
  for (std::size_t i = 0; i < n; ++i) ring[i] = static_cast<std::uint32_t>(area > 0 ? i : n - 1 - i);

  // Points on an edge count as inside, so an ear is not cut along a line that touches another
  // corner.
  const auto inside = [](const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f && cross2(a - c, p - c) >= 0.0f;
  };
  std::size_t guard = 0;
  while (ring.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const std::uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i],
                          ic = ring[(i + 1) % ring.size()];
      const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      if (cross2(b - a, c - b) <= 0.0f) continue;  // reflex corner: not an ear
      bool blocked = false;
      for (std::uint32_t other : ring) {
        if (other == ia || other == ib || other == ic) continue;
        // A different index at the same place as an ear corner would count as inside and block the
        // ear, so repeated points are passed over.
        if (polygon[other] == a || polygon[other] == b || polygon[other] == c) continue;
        if (inside(polygon[other], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // Triangles found so far are dropped as well, so the caller gets a whole triangulation or
    // none.
    if (!clipped) return {};  // self-intersecting outline
  }
  if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

// The outline's x is the mesh's z and its y stays y. The cap at x0 faces -x and the one at x1
// faces +x, so x0 is expected to be the smaller. An outline that cannot be triangulated adds
// nothing, walls included.
void MeshBuilder::extrusion(const glm::mat4& at, std::span<const glm::vec2> profileZY, float x0, float x1,
                            float smoothDegrees, const std::function<int(std::size_t)>& wallSubMesh) {
  place(at);
  const std::size_t n = profileZY.size();
  const std::vector<std::uint32_t> caps = triangulatePolygon(profileZY);
  if (caps.empty()) return;
  // Caps, one per side.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? x0 : x1;
    const glm::vec3 normal(side == 0 ? -1.0f : 1.0f, 0, 0);
    std::vector<std::uint32_t> ids(n);
    for (std::size_t i = 0; i < n; ++i)
      ids[i] = put({x, profileZY[i].y, profileZY[i].x}, normal, {profileZY[i].x, profileZY[i].y});
    for (std::size_t t = 0; t + 2 < caps.size(); t += 3)
      tri(ids[caps[t]], ids[caps[t + 1]], ids[caps[t + 2]]);
  }
  // Walls: outward normal of each edge, in the (z, y) plane.
  double area = 0.0;
  // The sign tells which way the outline runs. Turning an edge to (d.y, -d.x) points out of a
  // counter-clockwise outline, and orient flips it for a clockwise one.
  for (std::size_t i = 0; i < n; ++i) area += cross2(profileZY[i], profileZY[(i + 1) % n]);
  const float orient = area > 0 ? 1.0f : -1.0f;
  std::vector<glm::vec2> edgeNormal(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 d = profileZY[(i + 1) % n] - profileZY[i];
    const glm::vec2 nn(d.y, -d.x);
    const float len = glm::length(nn);
    edgeNormal[i] = len > 1e-8f ? nn / len * orient : glm::vec2(0, 1);
  }
  // Compared with the dot product of two unit normals, where a smaller bend gives a larger value.
  // A limit of 30 degrees gives 0.866, so a 45 degree corner at 0.707 stays sharp.
  const float cosSmooth = std::cos(glm::radians(smoothDegrees));
  float perimeter = 0.0f;
  // useSubMesh() changes current_ for each wall, so the caps' sub-mesh is remembered, serves walls
  // whose callback returns a negative number, and is selected again at the end.
  const int capSubMesh = current_;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const int wall = wallSubMesh ? wallSubMesh(i) : -1;
    useSubMesh(wall >= 0 ? wall : capSubMesh);
    const glm::vec2 a = profileZY[i], b = profileZY[j];
    // A corner is smoothed when the walls on both sides of it bend by less than the limit.
    const auto cornerNormal = [&](std::size_t corner, std::size_t edge) {
      const std::size_t before = (corner + n - 1) % n, after = corner;
      const glm::vec2 n0 = edgeNormal[before], n1 = edgeNormal[after];
      if (glm::dot(n0, n1) >= cosSmooth) return glm::normalize(n0 + n1);
      return edgeNormal[edge];
    };
    const glm::vec2 na = cornerNormal(i, i), nb = cornerNormal(j, i);
    const float len = glm::length(b - a);
    const glm::vec3 n3a(0, na.y, na.x), n3b(0, nb.y, nb.x);
    // Walls share no vertices, so a sharp corner can hold two normals. u is the distance walked
    // along the outline: on a unit square the last wall runs from 3 to 4, while the first starts
    // at 0.
    const std::uint32_t i0 = put({x0, a.y, a.x}, n3a, {perimeter, 0});
    const std::uint32_t i1 = put({x1, a.y, a.x}, n3a, {perimeter, 1});
    const std::uint32_t i2 = put({x1, b.y, b.x}, n3b, {perimeter + len, 1});
    const std::uint32_t i3 = put({x0, b.y, b.x}, n3b, {perimeter + len, 0});
    const glm::vec3 flat(0, edgeNormal[i].y, edgeNormal[i].x);
    // The wall's own flat normal decides the winding, as the vertex normals may lean towards the
    // neighbouring walls.
    triangle(i0, i1, i2, normalAt_ * flat);
    triangle(i0, i2, i3, normalAt_ * flat);
    perimeter += len;
  }
  useSubMesh(capSubMesh);
}

std::shared_ptr<const Mesh> MeshBuilder::build(std::string name) {
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subs;
  for (const auto& s : subIndices_) {
    // Records the first index and the count before the list is appended: lists of 36 and 6 give
    // (0, 36) and (36, 6). Empty lists keep an entry, so sub-mesh numbers stay as the caller chose
    // them.
    subs.push_back({static_cast<std::uint32_t>(indices.size()), static_cast<std::uint32_t>(s.size())});
    indices.insert(indices.end(), s.begin(), s.end());
  }
  auto mesh = std::make_shared<const Mesh>(std::move(name), std::move(vertices_), std::move(indices),
                                           std::move(subs));
  // Brings the moved-from builder back to one empty sub-mesh, ready for another mesh.
  vertices_.clear();
  subIndices_.assign(1, {});
  current_ = 0;
  return mesh;
}

namespace primitives {
namespace {
std::shared_ptr<const Mesh> cached(const std::string& key,
                                   const std::function<std::shared_ptr<const Mesh>()>& make) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  // Held while make() runs, so threads asking for the same shape build it once. make() must not
  // call cached() itself, because this mutex cannot be locked twice by one thread.
  std::lock_guard lock(mutex);
  auto& slot = cache[key];
  if (!slot) slot = make();
  return slot;
}
// Joins the kind and the sizes, as in "Box 1 0.5 2". Whatever changes the shape has to be among
// the values, or different shapes would share a mesh.
std::string key(const char* kind, std::initializer_list<float> values) {
  std::string k = kind;
  char buffer[32];
  for (float v : values) {
    std::snprintf(buffer, sizeof buffer, " %.4g", static_cast<double>(v));
    k += buffer;
  }
  return k;
}
}  // namespace

std::shared_ptr<const Mesh> box(const glm::vec3& size) {
  return cached(key("Box", {size.x, size.y, size.z}), [&] {
    MeshBuilder b;
    b.box(glm::mat4(1.0f), size);
    return b.build("Box");
  });
}
std::shared_ptr<const Mesh> cylinder(float radius, float height, int segments) {
  // Equal radii make a cylinder, so both functions share cache entries.
  return cone(radius, radius, height, segments);
}
std::shared_ptr<const Mesh> cone(float radiusBottom, float radiusTop, float height, int segments) {
  return cached(key("Cylinder", {radiusBottom, radiusTop, height, static_cast<float>(segments)}), [&] {
    MeshBuilder b;
    b.cylinder(glm::mat4(1.0f), radiusBottom, radiusTop, height, segments);
    return b.build("Cylinder");
  });
}
std::shared_ptr<const Mesh> sphere(float radius) {
  return cached(key("Sphere", {radius}), [&] {
    MeshBuilder b;
    b.sphere(glm::mat4(1.0f), radius, 24, 14);
    return b.build("Sphere");
  });
}
std::shared_ptr<const Mesh> capsule(float radius, float height) {
  return cached(key("Capsule", {radius, height}), [&] {
    MeshBuilder b;
    b.capsule(glm::mat4(1.0f), radius, height);
    return b.build("Capsule");
  });
}
std::shared_ptr<const Mesh> plane(float sizeX, float sizeZ, glm::vec2 uvTiles) {
  return cached(key("Plane", {sizeX, sizeZ, uvTiles.x, uvTiles.y}), [&] {
    MeshBuilder b;
    b.plane(glm::mat4(1.0f), sizeX, sizeZ, uvTiles);
    return b.build("Plane");
  });
}
std::shared_ptr<const Mesh> quad(float width, float height) {
  return cached(key("Quad", {width, height}), [&] {
    MeshBuilder b;
    b.quad(glm::mat4(1.0f), width, height);
    return b.build("Quad");
  });
}
}  // namespace primitives

}  // namespace platform

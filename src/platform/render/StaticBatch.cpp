/*
 * Bakes the opaque meshes under an object into one mesh per pair of shadow flags, with a sub-mesh
 * for each distinct look. The walk first gathers the renderers that qualify; their vertices are
 * then moved into root's space and their triangles sorted by look, and last each batch becomes a
 * child object with its own renderer. Gathering ends before the first child is created, so the new
 * objects never enter the walk. Source renderers are only flagged, which also keeps a second call
 * from merging them again.
 */
#include "platform/render/StaticBatch.hpp"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

namespace {

// What a draw of a sub-mesh depends on besides its geometry: equal looks draw the same.
struct Look {
  std::string shader;
  std::map<std::string, glm::vec4, std::less<>> colors;
  std::map<std::string, float, std::less<>> floats;
  // Compared by address: two textures with equal pixels still make two looks.
  const Texture* texture = nullptr;
  glm::vec2 scale{1.0f}, offset{0.0f};
  // Must stay a strict ordering over every field, since Look is a map key: a field left out would
  // merge parts that draw differently.
  bool operator<(const Look& o) const {
    // Colours and numbers compare member by member: glm's vectors have no order of their own.
    const auto colorLess = [](const auto& a, const auto& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [](const auto& x, const auto& y) {
                                            if (x.first != y.first) return x.first < y.first;
                                            return std::tie(x.second.r, x.second.g, x.second.b, x.second.a) <
                                                   std::tie(y.second.r, y.second.g, y.second.b, y.second.a);
                                          });
    };
    if (shader != o.shader) return shader < o.shader;
    if (colors != o.colors) return colorLess(colors, o.colors);
    return std::tie(floats, texture, scale.x, scale.y, offset.x, offset.y) <
           std::tie(o.floats, o.texture, o.scale.x, o.scale.y, o.offset.x, o.offset.y);
  }
};

// Fills Look by position, so the values must keep the order of its fields.
Look lookOf(const Material& m) {
  return {m.shader(), m.colors(), m.floats(), m.mainTexture().get(), m.mainTextureScale, m.mainTextureOffset};
}

bool mergeable(const MeshRenderer& r) {
  // A batch is not merged again: its geometry may be on the GPU only.
  if (!r.enabled() || r.drawnInBatch || !r.mesh() || r.mesh()->drawOnly()) return false;
  const auto& materials = r.sharedMaterials();
  // Spare materials are fine, but too few would let the loop below read past the end.
  if (static_cast<int>(materials.size()) < r.mesh()->subMeshCount()) return false;
  for (int i = 0; i < r.mesh()->subMeshCount(); ++i) {
    const auto& m = materials[static_cast<std::size_t>(i)];
    if (!m || m->transparent()) return false;
  }
  return true;
}

// An inactive object ends the descent, so its children are skipped whatever their own flag says.
// Ancestors of the starting object are not checked.
void collect(GameObject& o, std::vector<MeshRenderer*>& out) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  for (const auto& c : o.components())
    if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !c->isDestroyed() && mergeable(*r))
      out.push_back(r);
  for (Transform* child : o.transform().children()) collect(child->gameObject(), out);
}

}  // namespace

StaticBatchResult combineStaticMeshes(GameObject& root) {
  StaticBatchResult result;
  std::vector<MeshRenderer*> renderers;
  collect(root, renderers);
  if (renderers.empty()) return result;

  struct Group {
    std::shared_ptr<Material> material;  // the first of the look's materials stands for all
    std::vector<std::uint32_t> indices;
  };
  // The shadow flags are a renderer's, not a sub-mesh's: a merged mesh for each pair of them.
  struct Batch {
    std::vector<Vertex> vertices;
    std::map<Look, Group> groups;
  };
  std::map<std::pair<bool, bool>, Batch> batches;
  const glm::mat4 toRoot = root.transform().worldToLocalMatrix();
  for (MeshRenderer* r : renderers) {
    Batch& b = batches[{r->castShadows, r->receiveShadows}];
    const Mesh& mesh = *r->mesh();
    const glm::mat4 at = toRoot * r->gameObject().transform().localToWorldMatrix();
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
    // normal (1, 1, 0) turns into (0.5, 1, 0) before normalizing.
    const glm::mat3 normalAt = glm::transpose(glm::inverse(glm::mat3(at)));
    // Taken before this part's vertices are appended; it shifts the part's indices. After a
    // 24-vertex part, index 5 of the next becomes 29.
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (const Vertex& v : mesh.vertices())
      b.vertices.push_back(
          {glm::vec3(at * glm::vec4(v.position, 1.0f)), glm::normalize(normalAt * v.normal), v.uv});
    // A mirroring transform turns the triangles' winding round: put it back.
    const bool mirrored = glm::determinant(glm::mat3(at)) < 0.0f;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& material = r->sharedMaterials()[static_cast<std::size_t>(s)];
      Group& g = b.groups[lookOf(*material)];
      if (!g.material) g.material = material;
      const SubMesh& sub = mesh.subMeshes()[static_cast<std::size_t>(s)];
      // Whole triangles only: with 7 indices the loop takes 0 to 5 and drops the last.
      for (std::uint32_t i = 0; i + 2 < sub.indexCount; i += 3) {
        const std::uint32_t* t = &mesh.indices()[sub.firstIndex + i];
        // With first = 100, triangle (0, 1, 2) goes in as (100, 101, 102), or as (100, 102, 101)
        // when mirrored.
        g.indices.insert(g.indices.end(),
                         {first + t[0], first + (mirrored ? t[2] : t[1]), first + (mirrored ? t[1] : t[2])});
      }
    }
    r->drawnInBatch = true;
    ++result.renderers;
  }

  for (auto& [flags, b] : batches) {
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    std::vector<std::shared_ptr<Material>> materials;
    for (auto& [look, g] : b.groups) {
      // The start is the index count before this group is appended: groups of 36 and 12 indices
      // give {0, 36} and {36, 12}. Sub-meshes and materials grow together, so the same position in
      // both means the same look.
      subMeshes.push_back(
          {static_cast<std::uint32_t>(indices.size()), static_cast<std::uint32_t>(g.indices.size())});
      indices.insert(indices.end(), g.indices.begin(), g.indices.end());
      materials.push_back(g.material);
    }
    // A look used under two flag pairs counts twice, as it is drawn twice.
    result.looks += static_cast<int>(b.groups.size());
    // The vertices are in root's space, so this child's local transform must stay identity.
    GameObject& batch = root.world().createObject("StaticBatch", &root.transform());
    auto mesh = std::make_shared<Mesh>(root.name() + " (batched)", std::move(b.vertices), std::move(indices),
                                       std::move(subMeshes));
    mesh->setDrawOnly();  // the copy of the parts' geometry that only the renderer reads
    auto& renderer =
        batch.addComponent<MeshRenderer>(std::shared_ptr<const Mesh>(std::move(mesh)), std::move(materials));
    renderer.castShadows = flags.first;
    renderer.receiveShadows = flags.second;
    result.batches.push_back(&batch);
  }
  return result;
}

}  // namespace platform

#pragma once
// Draws a mesh with a list of materials: sub-mesh i with material i (sub-meshes without a material are
// not drawn; materials beyond the sub-meshes are ignored). Drawn while enabled and active in the
// hierarchy, at its object's world pose.
//
// Shared materials versus own materials:
//  - sharedMaterials()/sharedMaterial() are the list as assigned; editing one of those materials
//    changes every renderer that holds it.
//  - material()/materials() give this renderer its own copy: the first ask copies the material of the
//    slot and puts the copy in the slot; later asks return that same copy, so edits stay on this
//    renderer. A copy stays this renderer's own while it lives, so a list taken from
//    sharedMaterials() and assigned back later (a blink) makes no new copies.
#include <memory>
#include <vector>

#include "platform/scene/Component.hpp"

namespace platform {

class Mesh;
class Material;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> materials);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // Slot 0, or nullptr for an empty list.
  std::shared_ptr<Material> sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> material);

  // This renderer's own copy of slot 0 (an empty list first gets a default material).
  std::shared_ptr<Material> material();
  // This renderer's own copies of every slot.
  std::vector<std::shared_ptr<Material>> materials();
  // The same as setSharedMaterials: the given materials are used as they are.
  void setMaterials(std::vector<std::shared_ptr<Material>> materials) {
    setSharedMaterials(std::move(materials));
  }
  // Whether the material in `slot` is a copy this renderer made.
  bool ownsMaterial(int slot) const;

  bool castShadows = true;
  bool receiveShadows = true;
  // Set by combineStaticMeshes() (StaticBatch.hpp): a merged mesh draws this renderer's geometry, so the
  // render system skips it.
  bool drawnInBatch = false;

  // {"enabled", "mesh", "materials": [{"name", "shader", "colors": {"_Color": [r, g, b, a], ...},
  //  "mainTexture": {"name", "width", "height"} | null}]}
  void describe(nlohmann::json& out) const override;

 private:
  std::shared_ptr<Material> ownCopy(std::size_t slot);

  std::shared_ptr<const Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<std::weak_ptr<Material>> ownCopies_;
  bool enabled_ = true;
};

// The description of one material in the dump's form (also used by other components).
void describeMaterial(const Material& material, nlohmann::json& out);

}  // namespace platform

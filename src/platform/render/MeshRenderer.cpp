/*
 * Keeps a renderer's material list and tells borrowed materials from copies made for this
 * renderer. Assignment replaces the list as given, while material() and materials() go through
 * ownCopy(), which clones a slot the first time and records the clone in ownCopies_. That record
 * is weak, so the slots and outside holders decide how long a copy lives. The describe functions
 * write the same state out as JSON.
 */
#include "platform/render/MeshRenderer.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/Texture.hpp"

namespace platform {

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> materials)
    : mesh_(std::move(mesh)), materials_(std::move(materials)) {}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // A copy stays this renderer's own while it lives, also when it comes back in a later list.
  std::erase_if(ownCopies_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front();
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
  // Edits a copy of the list and hands it to setSharedMaterials(), so replacing one slot prunes
  // expired copies too.
  auto list = materials_;
  if (list.empty())
    list.push_back(std::move(material));
  else
    list.front() = std::move(material);
  setSharedMaterials(std::move(list));
}

bool MeshRenderer::ownsMaterial(int slot) const {
  // An empty slot must be turned away here: an expired entry in ownCopies_ locks to nullptr and
  // would otherwise match it.
  if (slot < 0 || static_cast<std::size_t>(slot) >= materials_.size() ||
      !materials_[static_cast<std::size_t>(slot)])
    return false;
  const Material* m = materials_[static_cast<std::size_t>(slot)].get();
  return std::any_of(ownCopies_.begin(), ownCopies_.end(),
                     [m](const std::weak_ptr<Material>& w) { return w.lock().get() == m; });
}

// `slot` must lie inside materials_. A null slot gets a default Material, which then counts as an
// own copy.
std::shared_ptr<Material> MeshRenderer::ownCopy(std::size_t slot) {
  if (ownsMaterial(static_cast<int>(slot))) return materials_[slot];
  auto copy = materials_[slot] ? materials_[slot]->clone() : std::make_shared<Material>();
  materials_[slot] = copy;
  ownCopies_.push_back(copy);
  return copy;
}

std::shared_ptr<Material> MeshRenderer::material() {
  if (materials_.empty()) materials_.push_back(nullptr);
  return ownCopy(0);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) ownCopy(i);
  return materials_;
}

void describeMaterial(const Material& material, nlohmann::json& out) {
  out["name"] = material.name();
  out["shader"] = material.shader();
  nlohmann::json colors = nlohmann::json::object();
  for (const auto& [name, c] : material.colors()) colors[name] = {c.r, c.g, c.b, c.a};
  out["colors"] = std::move(colors);
  if (const auto& t = material.mainTexture())
    out["mainTexture"] = {{"name", t->name()}, {"width", t->width()}, {"height", t->height()}};
  else
    out["mainTexture"] = nullptr;
}

void MeshRenderer::describe(nlohmann::json& out) const {
  out["enabled"] = enabled_;
  out["mesh"] = mesh_ ? nlohmann::json(mesh_->name()) : nlohmann::json(nullptr);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& m : materials_) {
    nlohmann::json entry = nlohmann::json::object();
    if (m) describeMaterial(*m, entry);
    // Empty slots are written as null, so an entry's index in the list is still its slot number.
    list.push_back(m ? std::move(entry) : nlohmann::json(nullptr));
  }
  out["materials"] = std::move(list);
}

}  // namespace platform

/*
 * Keeps a sprite renderer's material either shared or its own, and reports its state as JSON. The
 * material pointer is never null, so cloning and describing use it unchecked.
 */
#include "platform/render/SpriteRenderer.hpp"

#include <nlohmann/json.hpp>

#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Texture.hpp"

namespace platform {

namespace {
const std::shared_ptr<Material>& defaultSpriteMaterial() {
  // Built once on first use; a change made through this pointer shows in every renderer still
  // sharing it.
  static const auto material = std::make_shared<Material>("Sprites-Default", "Sprites/Default");
  return material;
}
}  // namespace

SpriteRenderer::SpriteRenderer() : material_(defaultSpriteMaterial()) {}

void SpriteRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
  material_ = material ? std::move(material) : defaultSpriteMaterial();
  // The new material counts as shared again, so the next material() call clones it.
  ownMaterial_ = false;
}

std::shared_ptr<Material> SpriteRenderer::material() {
  // Only the first call clones; later calls return the same copy, so earlier edits are kept.
  if (!ownMaterial_) {
    material_ = material_->clone();
    ownMaterial_ = true;
  }
  return material_;
}

void SpriteRenderer::describe(nlohmann::json& out) const {
  out["enabled"] = enabled_;
  if (sprite_) {
    const auto& t = sprite_->texture();
    out["sprite"] = {{"texture", t->name()},
                     {"width", sprite_->rect().z},
                     {"height", sprite_->rect().w},
                     {"pivot", {sprite_->pivot().x, sprite_->pivot().y}},
                     {"pixelsPerUnit", sprite_->pixelsPerUnit()}};
  } else {
    out["sprite"] = nullptr;
  }
  out["color"] = {color.r, color.g, color.b, color.a};
  nlohmann::json m = nlohmann::json::object();
  // Reads material_ directly, because material() would clone it just for a dump.
  describeMaterial(*material_, m);
  out["material"] = std::move(m);
}

}  // namespace platform

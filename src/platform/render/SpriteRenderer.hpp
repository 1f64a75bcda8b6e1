#pragma once
// Draws a sprite in the scene as a quad in its object's x-y plane, facing -z, sized by the sprite
// (picture size / pixels per unit) and placed by its pivot. Tinted by `color`; the material's shader
// decides the look (Sprites/Default unless changed). Drawn with the transparent objects, back to front.
#include <memory>

#include <glm/vec4.hpp>

#include "platform/scene/Component.hpp"

namespace platform {

class Sprite;
class Material;

class SpriteRenderer : public Component {
 public:
  SpriteRenderer();

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
  // Shared by every sprite renderer until replaced; material() copies it for this renderer.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void setSharedMaterial(std::shared_ptr<Material> material);
  std::shared_ptr<Material> material();

  glm::vec4 color{1.0f};
  bool flipX = false;
  bool flipY = false;

  // {"enabled", "sprite": {"texture", "width", "height", "pivot", "pixelsPerUnit"} | null, "color",
  // "material"}
  void describe(nlohmann::json& out) const override;

 private:
  std::shared_ptr<const Sprite> sprite_;
  std::shared_ptr<Material> material_;
  bool ownMaterial_ = false;
  bool enabled_ = true;
};

}  // namespace platform

/*
 * Keeps a material's shader name and its colour and number properties in maps keyed by property
 * name. The constructor and setShader() check shader names against one fixed list, so shader_
 * holds only a name from that list. Reading a property that was never set gives zeros and adds
 * nothing to the map; setting one adds or overwrites it.
 */
#include "platform/render/Material.hpp"

#include <array>

#include "platform/core/Log.hpp"
#include "platform/render/Texture.hpp"

namespace platform {

namespace {
constexpr std::array<std::string_view, 4> kShaders = {"Standard", "Sprites/Default", "Unlit/Color",
                                                      "Unlit/Transparent"};
}

bool isKnownShader(std::string_view name) {
  for (std::string_view s : kShaders)
    if (s == name) return true;
  return false;
}

// Unlike setShader(), which keeps the old shader on an unknown name, construction has none to keep
// and falls back to Standard.
Material::Material(std::string name, std::string shader) : name_(std::move(name)) {
  if (!isKnownShader(shader)) {
    log::error("Material " + name_ + ": no shader named " + shader + "; Standard is used");
    shader = "Standard";
  }
  shader_ = std::move(shader);
  colors_ = {{"_Color", glm::vec4(1.0f)},
             {"_BaseColor", glm::vec4(1.0f)},
             {"_DetailColor", glm::vec4(1.0f)},
             {"_EmissionColor", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)}};
  floats_ = {{"_Glossiness", 0.3f}, {"_Metallic", 0.0f}};
}

std::shared_ptr<Material> Material::lit(std::string name, const glm::vec4& color, float glossiness,
                                        float metallic) {
  auto m = std::make_shared<Material>(std::move(name));
  m->setColor(color);
  m->setFloat("_Glossiness", glossiness);
  m->setFloat("_Metallic", metallic);
  return m;
}

// The copy owns its property maps, but mainTexture_ is a shared pointer, so both materials use the
// same texture object. Cloning a clone adds the suffix again.
std::shared_ptr<Material> Material::clone() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name_ = name_ + " (Instance)";
  return copy;
}

bool Material::setShader(std::string_view shader) {
  if (!isKnownShader(shader)) {
    log::error("Material " + name_ + ": no shader named " + std::string(shader));
    return false;
  }
  shader_ = std::string(shader);
  return true;
}

glm::vec4 Material::getColor(std::string_view property) const {
  const auto it = colors_.find(property);
  return it == colors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::setColor(std::string_view property, const glm::vec4& color) {
  // The map compares string_views directly, so overwriting builds no std::string; only a new name
  // does.
  const auto it = colors_.find(property);
  if (it == colors_.end())
    colors_.emplace(std::string(property), color);
  else
    it->second = color;
}

bool Material::hasColor(std::string_view property) const {
  return colors_.find(property) != colors_.end();
}

float Material::getFloat(std::string_view property) const {
  const auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view property, float value) {
  const auto it = floats_.find(property);
  if (it == floats_.end())
    floats_.emplace(std::string(property), value);
  else
    it->second = value;
}

bool Material::transparent() const {
  if (shader_ == "Sprites/Default" || shader_ == "Unlit/Transparent") return true;
  // Only the alpha of _Color counts, not that of _BaseColor. The margin treats an alpha of 0.9995
  // as opaque, while 0.99 blends.
  return shader_ == "Standard" && getColor("_Color").a < 0.999f;
}

}  // namespace platform

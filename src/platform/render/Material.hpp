#pragma once
// A material: a shader chosen by name, named colour and number properties, and a main texture.
// Materials are shared by reference (std::shared_ptr): editing one changes every renderer that uses it.
// MeshRenderer::material() hands a renderer its own copy instead (see MeshRenderer.hpp).
//
// Shaders:
//   "Standard"          lit by the sun, the sky and the ambient light; receives and casts shadows.
//                       Colour = _MainTex x _Color x _BaseColor; _DetailColor tints the sky reflection;
//                       _EmissionColor glows; _Glossiness and _Metallic in 0..1.
//   "Sprites/Default"   unlit, _MainTex x _Color, alpha blended, both sides drawn.
//   "Unlit/Color"       _Color only, opaque.
//   "Unlit/Transparent" _MainTex x _Color, alpha blended, no shadows.
// Colours are authored as on screen (sRGB), each channel 0..1; the renderer converts them for lighting.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform {

class Texture;

bool isKnownShader(std::string_view name);

class Material {
 public:
  explicit Material(std::string name = "Default-Material", std::string shader = "Standard");
  // A material of the Standard shader with _Color set.
  static std::shared_ptr<Material> lit(std::string name, const glm::vec4& color, float glossiness = 0.3f,
                                       float metallic = 0.0f);
  // A copy named "<name> (Instance)".
  std::shared_ptr<Material> clone() const;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& shader() const { return shader_; }
  // Unknown shader names write an error line and keep the current shader.
  bool setShader(std::string_view shader);

  // "_Color".
  glm::vec4 color() const { return getColor("_Color"); }
  void setColor(const glm::vec4& color) { setColor("_Color", color); }
  // Every material has _Color, _BaseColor and _DetailColor (white) and _EmissionColor (black); other
  // names may be set and read back, and read (0, 0, 0, 0) until set.
  glm::vec4 getColor(std::string_view property) const;
  void setColor(std::string_view property, const glm::vec4& color);
  bool hasColor(std::string_view property) const;
  const std::map<std::string, glm::vec4, std::less<>>& colors() const { return colors_; }

  // "_Glossiness" (0.3) and "_Metallic" (0) exist on every material.
  float getFloat(std::string_view property) const;
  void setFloat(std::string_view property, float value);
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void setMainTexture(std::shared_ptr<Texture> texture) { mainTexture_ = std::move(texture); }
  glm::vec2 mainTextureScale{1.0f, 1.0f};
  glm::vec2 mainTextureOffset{0.0f, 0.0f};

  // Alpha blended: the Sprites and Unlit/Transparent shaders, or Standard with _Color alpha below 1.
  bool transparent() const;

 private:
  std::string name_;
  std::string shader_;
  std::map<std::string, glm::vec4, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::shared_ptr<Texture> mainTexture_;
};

}  // namespace platform

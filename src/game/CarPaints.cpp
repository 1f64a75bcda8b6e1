/*
 * Builds a fresh list of lit materials from a fixed table of names and colours.
 */
#include "game/CarPaints.hpp"

#include <string>

#include <glm/vec4.hpp>

#include "platform/render/Material.hpp"

namespace game {

std::vector<std::shared_ptr<platform::Material>> carPaintPresets() {
  struct Paint {
    const char* name;
    glm::vec4 color;
  };
  // A row's position is its preset number, so new paints belong at the end. Inserting one earlier
  // would shift the later presets and move kFirstRunPaint, 6, off Paint Sunset Orange.
  static constexpr Paint kPaints[] = {
      {"Paint Signal Red", {0.80f, 0.09f, 0.10f, 1.0f}},    {"Paint Ocean Blue", {0.10f, 0.30f, 0.72f, 1.0f}},
      {"Paint Pearl White", {0.92f, 0.92f, 0.90f, 1.0f}},   {"Paint Night Black", {0.06f, 0.06f, 0.07f, 1.0f}},
      {"Paint Taxi Yellow", {0.96f, 0.76f, 0.10f, 1.0f}},   {"Paint Racing Green", {0.08f, 0.40f, 0.20f, 1.0f}},
      {"Paint Sunset Orange", {0.96f, 0.45f, 0.08f, 1.0f}}, {"Paint Silver", {0.66f, 0.68f, 0.72f, 1.0f}},
      {"Paint Plum", {0.40f, 0.12f, 0.42f, 1.0f}},          {"Paint Sky Blue", {0.38f, 0.70f, 0.92f, 1.0f}},
  };
  std::vector<std::shared_ptr<platform::Material>> out;
  for (const Paint& p : kPaints) out.push_back(platform::Material::lit(p.name, p.color, 0.86f, 0.15f));
  return out;
}

}  // namespace game

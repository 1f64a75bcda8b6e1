/*
 * Builds the preset paint materials and puts a colour on one material slot of a named scene
 * object. Both painting functions find the renderer and check the slot before they touch anything,
 * so a failure ends in a log line with the car unchanged. One then replaces the shared material in
 * the slot, while the other recolours the renderer's own copy.
 */
#include "level/CarPaints.hpp"

#include <string>

#include <glm/vec4.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/World.hpp"

namespace level {

namespace {

platform::MeshRenderer* partRenderer(platform::World& world, std::string_view part) {
  platform::GameObject* o = world.find(part);
  platform::MeshRenderer* r = o ? o->getComponent<platform::MeshRenderer>() : nullptr;
  if (!r) platform::log::error("Car colour: no painted part \"" + std::string(part) + "\"");
  return r;
}

bool hasSlot(const platform::MeshRenderer& renderer, int slot, std::string_view part) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < renderer.sharedMaterials().size()) return true;
  platform::log::error("Car colour: \"" + std::string(part) + "\" has no material slot " +
                       std::to_string(slot));
  return false;
}

}  // namespace

void paintPartSlot(platform::World& world, std::string_view part, int slot,
                   const std::shared_ptr<platform::Material>& paint) {
  platform::MeshRenderer* r = partRenderer(world, part);
  if (!r || !hasSlot(*r, slot, part)) return;
  auto list = r->sharedMaterials();
  list[static_cast<std::size_t>(slot)] = paint;
  r->setSharedMaterials(std::move(list));
}

void tintPartSlot(platform::World& world, std::string_view part, int slot, const glm::vec4& color,
                  bool detailToo) {
  platform::MeshRenderer* r = partRenderer(world, part);
  if (!r || !hasSlot(*r, slot, part)) return;
  // Holding the list in `own` keeps the copied material alive while the reference below is used.
  const auto own = r->materials();
  platform::Material& m = *own[static_cast<std::size_t>(slot)];
  // Were _Color left at 0.5 grey, a picked 0.8 would show as 0.4.
  m.setColor("_Color", glm::vec4(1.0f));
  m.setColor("_BaseColor", color);
  if (detailToo) m.setColor("_DetailColor", color);
}

std::vector<std::shared_ptr<platform::Material>> carPaintPresets() {
  struct Paint {
    const char* name;
    glm::vec4 color;
  };
  // The position in this table is the preset number, so reordering it repaints cars whose choice
  // is already stored. Index 6, Sunset Orange, is the one kFirstRunPaint refers to.
  static constexpr Paint kPaints[] = {
      {"Paint Signal Red", {0.80f, 0.09f, 0.10f, 1.0f}},
      {"Paint Ocean Blue", {0.10f, 0.30f, 0.72f, 1.0f}},
      {"Paint Pearl White", {0.92f, 0.92f, 0.90f, 1.0f}},
      {"Paint Night Black", {0.06f, 0.06f, 0.07f, 1.0f}},
      {"Paint Taxi Yellow", {0.96f, 0.76f, 0.10f, 1.0f}},
      {"Paint Racing Green", {0.08f, 0.40f, 0.20f, 1.0f}},
      {"Paint Sunset Orange", {0.96f, 0.45f, 0.08f, 1.0f}},
      {"Paint Silver", {0.66f, 0.68f, 0.72f, 1.0f}},
      {"Paint Plum", {0.40f, 0.12f, 0.42f, 1.0f}},
      {"Paint Sky Blue", {0.38f, 0.70f, 0.92f, 1.0f}},
  };
  std::vector<std::shared_ptr<platform::Material>> out;
  // The last two arguments are the same for the whole table, so presets differ in name and colour
  // alone.
  for (const Paint& p : kPaints) out.push_back(platform::Material::lit(p.name, p.color, 0.86f, 0.15f));
  return out;
}

}  // namespace level

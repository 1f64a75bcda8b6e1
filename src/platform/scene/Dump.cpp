/*
 * Turns a world into one JSON document: scene, clock, then an entry for each object the world
 * lists. Each component is asked for its kind and its own details, which describe() writes into a
 * fresh object. The world is only read.
 */
#include "platform/scene/Dump.hpp"

#include "platform/scene/World.hpp"

namespace platform {

// Walks up from the object and puts each parent's name in front: "Grandchild" becomes
// "Child/Grandchild", then "Root/Child/Grandchild".
std::string objectPath(const GameObject& object) {
  std::string path = object.name();
  for (const Transform* p = object.transform().parent(); p; p = p->parent())
    path = p->gameObject().name() + "/" + path;
  return path;
}

nlohmann::json dumpScene(const World& world) {
  nlohmann::json doc;
  if (const SceneInfo* scene = world.activeScene()) {
    doc["scene"] = {{"buildIndex", scene->buildIndex}, {"name", scene->name}};
  } else {
    doc["scene"] = nullptr;
  }
  doc["time"] = world.time().time;
  doc["frames"] = world.time().frameCount;
  nlohmann::json objects = nlohmann::json::array();
  for (const GameObject* o : world.objects()) {
    nlohmann::json entry;
    entry["path"] = objectPath(*o);
    entry["active"] = o->activeInHierarchy();
    entry["activeSelf"] = o->activeSelf();
    const glm::vec3 p = o->transform().position();
    entry["position"] = {p.x, p.y, p.z};
    nlohmann::json scripts = nlohmann::json::array();
    nlohmann::json components = nlohmann::json::object();
    for (const auto& c : o->components()) {
      if (c->isDestroyed()) continue;
      const std::string kind = c->kindName();
      // Looks at the script's own flag only, so an enabled script on an inactive object is listed
      // too.
      if (auto* b = c->asBehaviour(); b && b->enabled()) scripts.push_back(kind);
      nlohmann::json details = nlohmann::json::object();
      c->describe(details);
      // A component that adds nothing gets no key; "components" itself is left out when it would
      // be empty.
      if (!details.empty()) components[kind] = std::move(details);
    }
    entry["scripts"] = std::move(scripts);
    if (!components.empty()) entry["components"] = std::move(components);
    objects.push_back(std::move(entry));
  }
  doc["objects"] = std::move(objects);
  return doc;
}

}  // namespace platform

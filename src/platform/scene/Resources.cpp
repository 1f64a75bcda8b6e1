/*
 * Loads JSON layouts from the assets folder and builds object trees from them. A path is looked up
 * in the cache, then checked, read, parsed and validated before the document is stored; buildNode
 * then creates the objects, parents before children. Validation must come before building, because
 * buildNode reads fields without checking them again. The assets root and the cache are shared by
 * the whole process, and component kinds come from the ComponentKinds service of the world.
 */
#include "platform/scene/Resources.hpp"

#include <fstream>
#include <sstream>

#include "platform/core/JsonDepth.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"

namespace platform {
namespace {

std::filesystem::path& root() {
  static std::filesystem::path path = "assets";
  return path;
}

// std::less<> lets a lookup use a string_view without making a string. The documents are const and
// shared, so one already handed out outlives clearCache().
std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> documents;
  return documents;
}

// Layout paths are ours ("New Folder/Level_12"), but they are built from numbers that come from stored
// settings, so each segment is checked before it reaches the file system.
bool isSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::size_t start = 0;
  // The test is <= so that a trailing slash is caught: for "a/" start becomes 2, equal to the
  // size, and the empty last segment is refused. "New Folder/Level_12" gives "New Folder", then
  // "Level_12", and passes.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    // A list of allowed characters, so backslashes, colons and control characters are refused.
    // Dots may appear inside a segment, though "." and ".." alone were refused above.
    for (char c : segment) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '_' || c == '-' || c == '.';
      if (!ok) return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Returns the first error found, with the path of names leading to it, such as "/Root/Child". The
// root counts as level 1, so a tree of exactly kMaxObjectLevels levels passes.
Result<void> validateNode(const nlohmann::json& node, const std::string& where, std::size_t level = 1) {
  // Checking and building recurse once per level of objects: a bound keeps both off the stack's end.
  if (level > Resources::kMaxObjectLevels)
    return Error{where + " nests objects deeper than " + std::to_string(Resources::kMaxObjectLevels) +
                 " levels"};
  if (!node.is_object()) return Error{where + " is not an object"};
  auto name = node.find("name");
  if (name == node.end() || !name->is_string()) return Error{where + " has no text \"name\""};
  const std::string here = where + "/" + name->get<std::string>();
  for (const char* key : {"position", "rotation", "scale"}) {
    // A missing key is no error here: readVec3 succeeds with an empty optional, and buildNode then
    // leaves the created object's value alone.
    if (auto v = Resources::readVec3(node, key); !v) return Error{here + ": " + v.error()};
  }
  if (auto a = node.find("active"); a != node.end() && !a->is_boolean())
    return Error{here + ": \"active\" is not true or false"};
  if (auto l = node.find("layer"); l != node.end() && (!l->is_number_integer() || *l < 0 || *l > 31))
    return Error{here + ": \"layer\" is not an integer from 0 to 31"};
  if (auto c = node.find("components"); c != node.end()) {
    if (!c->is_array()) return Error{here + ": \"components\" is not an array"};
    for (const auto& comp : *c)
      if (!comp.is_object() || !comp.contains("kind") || !comp["kind"].is_string())
        return Error{here + ": a component has no text \"kind\""};
  }
  if (auto ch = node.find("children"); ch != node.end()) {
    if (!ch->is_array()) return Error{here + ": \"children\" is not an array"};
    for (const auto& child : *ch)
      if (auto r = validateNode(child, here, level + 1); !r) return r;
  }
  return {};
}

// Needs a node that validateNode accepted: the name, vectors, layer and kinds are read here
// without a check. The parent may be null, as it is by default in the callers.
GameObject& buildNode(World& world, const nlohmann::json& node, Transform* parent, std::string_view origin) {
  GameObject& object = world.createObject(node["name"].get<std::string>(), parent);
  Transform& t = object.transform();
  if (auto p = *Resources::readVec3(node, "position")) t.setLocalPosition(*p);
  if (auto r = *Resources::readVec3(node, "rotation")) t.setLocalEulerAngles(*r);
  if (auto s = *Resources::readVec3(node, "scale")) t.setLocalScale(*s);
  if (auto l = node.find("layer"); l != node.end()) object.setLayer(l->get<int>());
  if (auto c = node.find("components"); c != node.end()) {
    for (const auto& comp : *c) {
      const std::string kind = comp["kind"].get<std::string>();
      const ComponentKinds::Factory* factory = world.service<ComponentKinds>().find(kind);
      // An unknown kind, or a factory that returns an error, costs only that component. The error
      // is logged and the object, its other components and its children are still built.
      if (!factory) {
        log::error(std::string(origin) + ": unknown component kind " + kind + " on " + object.name());
        continue;
      }
      if (auto made = (*factory)(object, comp); !made)
        log::error(std::string(origin) + ": " + kind + " on " + object.name() + " skipped: " + made.error());
    }
  }
  if (auto ch = node.find("children"); ch != node.end())
    for (const auto& child : *ch) buildNode(world, child, &t, origin);
  // Last, so that children are built and scripts awake in an active or inactive tree as authored.
  if (auto a = node.find("active"); a != node.end() && !a->get<bool>()) object.setActive(false);
  return object;
}

}  // namespace

// Adding a kind a second time replaces its factory.
void ComponentKinds::add(std::string kind, Factory factory) {
  factories_[std::move(kind)] = std::move(factory);
}

const ComponentKinds::Factory* ComponentKinds::find(std::string_view kind) const {
  auto it = factories_.find(kind);
  return it == factories_.end() ? nullptr : &it->second;
}

void Resources::setAssetsRoot(std::filesystem::path path) {
  root() = std::move(path);
  // Cached documents are keyed by resource path without the root, so those read under the old root
  // would otherwise still be returned.
  clearCache();
}

const std::filesystem::path& Resources::assetsRoot() {
  return root();
}

void Resources::clearCache() {
  cache().clear();
}

// Three outcomes: an absent key gives success with an empty optional, a good array gives the
// vector, and anything else gives an error.
Result<std::optional<glm::vec3>> Resources::readVec3(const nlohmann::json& node, std::string_view key) {
  auto it = node.find(std::string(key));
  if (it == node.end()) return std::optional<glm::vec3>{};
  if (!it->is_array() || it->size() != 3)
    return Error{"\"" + std::string(key) + "\" is not an array of 3 numbers"};
  glm::vec3 v(0.0f);
  for (int i = 0; i < 3; ++i) {
    const auto& n = (*it)[static_cast<std::size_t>(i)];
    if (!n.is_number()) return Error{"\"" + std::string(key) + "\" is not an array of 3 numbers"};
    v[i] = n.get<float>();
    // Checked after the conversion to float, since a number such as 1e39 is finite as a double but
    // too large for a float.
    if (!std::isfinite(v[i])) return Error{"\"" + std::string(key) + "\" holds a value that is not finite"};
  }
  return std::optional<glm::vec3>{v};
}

Result<std::shared_ptr<const nlohmann::json>> Resources::document(std::string_view path) {
  // The cache can be asked before the path check because only paths that passed it are ever
  // stored.
  if (auto it = cache().find(path); it != cache().end()) return it->second;
  if (!isSafeResourcePath(path)) return Error{"Resource path refused: " + std::string(path)};
  const std::filesystem::path file = root() / "Resources" / (std::string(path) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"Resource not found: " + std::string(path)};
  std::ostringstream text;
  text << in.rdbuf();
  auto doc = parseDocument(text.str(), path);
  // Only successes are stored, so a missing or malformed file is read again at the next request.
  if (doc) cache().emplace(std::string(path), *doc);
  return doc;
}

Result<std::shared_ptr<const nlohmann::json>> Resources::parseDocument(std::string_view text,
                                                                       std::string_view origin) {
  // Checked on the text, before the parser builds a tree that deep.
  if (jsonNestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth)
    return Error{"Resource nests deeper than " + std::to_string(kMaxJsonDepth) +
                 " levels: " + std::string(origin)};
  // The false argument turns exceptions off: bad text yields a discarded value, tested on the next
  // line. Empty text ends there too.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error{"Resource is not valid JSON: " + std::string(origin)};
  if (auto valid = validateNode(doc, ""); !valid)
    return Error{"Resource " + std::string(origin) + " is malformed: " + valid.error()};
  return std::make_shared<const nlohmann::json>(std::move(doc));
}

GameObject* Resources::instantiate(World& world, std::string_view path, Transform* parent) {
  // This shared pointer keeps the document alive while the tree is built, even if the cache is
  // cleared meanwhile.
  auto doc = document(path);
  if (!doc) {
    log::error(doc.error());
    return nullptr;
  }
  // Declared before the build and ended after it, so the batch spans the creation of the whole
  // tree.
  World::AwakeBatch batch(world);
  return &buildNode(world, **doc, parent, path);
}

GameObject* Resources::instantiateNode(World& world, const nlohmann::json& node, Transform* parent,
                                       std::string_view origin) {
  // The node comes straight from the caller, not through parseDocument, so it is validated here
  // before anything is created. A refused node leaves the world unchanged.
  if (auto valid = validateNode(node, ""); !valid) {
    log::error(std::string(origin) + " is malformed: " + valid.error());
    return nullptr;
  }
  World::AwakeBatch batch(world);
  return &buildNode(world, node, parent, origin);
}

}  // namespace platform

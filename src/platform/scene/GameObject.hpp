#pragma once
// A scene object: a name, an active flag, a layer, a Transform and the components it owns. Created and
// destroyed through its World; destruction is deferred to the end of the frame, but a destroyed object
// reads as missing at once (isDestroyed(), Ref<GameObject>, World::find).
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/Component.hpp"
#include "platform/scene/Transform.hpp"

namespace platform {

class World;

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and under active parents (kept up to date on every change, so reading it is cheap).
  bool activeInHierarchy() const { return activeInHierarchyCache_; }
  // Activation propagates to the children: scripts whose objects become active get awake (the first
  // time) and onEnable; those that become inactive get onDisable and lose their routines.
  void setActive(bool active);
  bool isDestroyed() const { return destroyed_; }

  // Physics layer 0..31.
  int layer() const { return layer_; }
  // The scripts of the object, for the reports (Behaviour::kReportMoments), in the order they were
  // added; a destroyed one stays listed until the end of its frame.
  const std::vector<Behaviour*>& reportScripts() const { return reportScripts_; }
  void setLayer(int layer);
  void setLayerRecursively(int layer);

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  Ref<T> getRef() const {
    for (const auto& c : components_)
      if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->isDestroyed()) return Ref<T>(t);
    return {};
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject().getComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* found = t->gameObject().getComponent<T>()) return found;
    return nullptr;
  }

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

  // Change tracking, for components that follow their object (colliders and bodies): while an object
  // or one below it has a tracking component, each write of its local pose, each change of its parent,
  // activation, layer or destroyed state puts it on the world's list of changes at once
  // (World::takeChanges). What changed, as bits:
  enum Change : unsigned {
    kPoseChanged = 1,       // its local pose was written (the world poses below it moved)
    kStructureChanged = 2,  // its parent, activation, layer or destroyed state changed
  };
  // Called by a component from its onAttached and onDetached, in pairs.
  void trackChanges();
  void untrackChanges();
  // The tracking components of this object and of every object below it.
  int trackedBelow() const { return trackedBelow_; }
  // The tracking components of this object itself.
  int trackedHere() const { return trackedHere_; }

 private:
  friend class World;
  friend class Transform;
  void attach(std::shared_ptr<Component> component);
  // The parent changed (Transform::setParent): activation follows, and the change is noted.
  void hierarchyChanged();
  // Puts the object on the world's list of changes, when someone here or below tracks them.
  void noteChange(unsigned what);
  // Adds `count` to the tracked count of this object and of every object above it.
  void addTrackedBelow(int count);
  // Brings this object and those below up to date with their active-in-hierarchy state.
  void applyActiveChange();
  bool computeActiveInHierarchy() const;

  World* world_;
  std::string name_;
  Transform transform_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool keepAcrossLoads_ = false;
  int layer_ = 0;
  // Cached so that changes of a parent can be told from no change at all.
  bool activeInHierarchyCache_ = true;
  std::vector<Behaviour*> reportScripts_;
  int trackedHere_ = 0;
  int trackedBelow_ = 0;
  unsigned pendingChange_ = 0;  // Change bits since the world's list last handed it out; 0 when not listed
};

}  // namespace platform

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
  // The scripts whose class takes a report moment (Behaviour::kReportMoments), in the order they were
  // added; a destroyed one stays listed until the end of its frame.
  const std::vector<Behaviour*>& reportScripts() const { return reportScripts_; }
  void setLayer(int layer);
  void setLayerRecursively(int layer);

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      component->Behaviour::moments_ = Behaviour::momentsOf<T>();
      component->Behaviour::momentCalls_ = &kMomentCallsOf<T>;
    }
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

 private:
  friend class World;
  friend class Transform;
  void attach(std::shared_ptr<Component> component);
  void hierarchyChanged();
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
};

}  // namespace platform

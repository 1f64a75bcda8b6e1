#pragma once
// Components live on a GameObject, which owns them. `Component` is the base of engine parts (colliders,
// renderers, UI elements); `Behaviour` is the base of scripts, with an enabled flag and the moments the
// frame loop calls (see World.hpp for their order).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Handle.hpp"
#include "platform/scene/Operations.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {

class GameObject;
class Transform;
class World;
struct Time;
// Physics report types, defined by the physics layer.
class Collider;
struct Collision;

class Behaviour;

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return *transform_; }
  World& world() const;
  const Time& time() const;
  // Destroyed on its own or with its object (or never attached).
  bool isDestroyed() const;

  // Adds what this component shows in the program's --dump document (label text, body state, ...).
  virtual void describe(nlohmann::json& out) const;
  // The class name, for the dump and for error lines.
  std::string kindName() const;
  // This component as a script, or nullptr (cheaper than a dynamic_cast; the frame loop and the
  // physics reports ask it often).
  Behaviour* asBehaviour();
  const Behaviour* asBehaviour() const;

 protected:
  friend class GameObject;
  friend class World;
  // Engine hooks: the component joined or left the world (register with a system here), and its
  // object's active-in-hierarchy state changed.
  virtual void onAttached() {}
  virtual void onDetached() {}
  virtual void onActiveInHierarchyChanged(bool /*active*/) {}

 private:
  friend class Behaviour;
  GameObject* owner_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's, set with it
  bool destroyed_ = false;          // destroyed on its own, while its object lives on
  bool script_ = false;             // a Behaviour
};

class Behaviour : public Component {
 public:
  Behaviour();

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // The class's named operations; scripts with timed calls or named routines override it.
  virtual const OperationTable& operations() const;

  // Timed calls by name of an operation of this class's table, in seconds of scaled time. They run
  // even while the object is inactive, and die with the object or the scene. An unknown name writes an
  // error line and schedules nothing.
  void invoke(std::string_view operation, float delaySeconds);
  void invokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
  void cancelInvoke(std::string_view operation);
  bool isInvoking(std::string_view operation) const;

  // Starts a routine: it runs at once up to its first co_await. Refused (error line, 0) when the object
  // is inactive or the routine is empty.
  RoutineId startRoutine(Routine routine);
  // Starts the routine of this class's table with that name; unknown names write an error line.
  RoutineId startRoutine(std::string_view name);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // The per-frame moments, physics reports and root-motion hand-over a script takes part in. Every
  // script starts in all of them; the first call of one that its class does not override reaches
  // Behaviour's own version below, which does nothing and takes the script out of that moment for good,
  // so the frame loop, the report delivery and the animators pass it by from then on.
  enum Moment : unsigned {
    kFixedUpdate = 1,
    kUpdate = 2,
    kLateUpdate = 4,
    kOnGUI = 8,
    kBeforeDraw = 16,
    kTriggerEnter = 32,
    kTriggerStay = 64,
    kTriggerExit = 128,
    kCollisionEnter = 256,
    kCollisionExit = 512,
    kAnimatorMove = 1024,
    kEveryMoment = 2047,
    // The moments handed to the scripts of one object (World::sendToScripts).
    kReportMoments =
        kTriggerEnter | kTriggerStay | kTriggerExit | kCollisionEnter | kCollisionExit | kAnimatorMove
  };
  // Still takes part in `moment` (its class overrides it, or it was never called yet).
  bool overrides(Moment moment) const { return (moments_ & moment) != 0; }

  // Moments, called by the frame loop. See World.hpp for the order.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() { leave(kFixedUpdate); }
  virtual void update() { leave(kUpdate); }
  virtual void lateUpdate() { leave(kLateUpdate); }
  virtual void onGUI() { leave(kOnGUI); }
  // Brings up to date what only a drawing shows (models that carry no collider and that no script
  // reads): called when the world is about to be drawn or described, never in a frame nobody sees.
  virtual void beforeDraw() { leave(kBeforeDraw); }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& /*other*/) { leave(kTriggerEnter); }
  virtual void onTriggerStay(Collider& /*other*/) { leave(kTriggerStay); }
  virtual void onTriggerExit(Collider& /*other*/) { leave(kTriggerExit); }
  virtual void onCollisionEnter(const Collision& /*collision*/) { leave(kCollisionEnter); }
  virtual void onCollisionExit(const Collision& /*collision*/) { leave(kCollisionExit); }
  virtual void onAnimatorMove() { leave(kAnimatorMove); }

 private:
  friend class World;
  friend class GameObject;
  // Takes the script out of a moment its class does not override (see Moment).
  void leave(Moment moment);
  unsigned moments_ = kEveryMoment;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
};

inline Behaviour::Behaviour() {
  script_ = true;
}

// A weak handle to a component that its object holds (any component class, seen as itself).
template <class T>
Ref<T> refOf(T& component) {
  static_assert(std::is_base_of_v<Component, T>);
  return Ref<T>(std::static_pointer_cast<T>(component.shared_from_this()));
}

inline Behaviour* Component::asBehaviour() {
  return script_ ? static_cast<Behaviour*>(this) : nullptr;
}
inline const Behaviour* Component::asBehaviour() const {
  return script_ ? static_cast<const Behaviour*>(this) : nullptr;
}

}  // namespace platform

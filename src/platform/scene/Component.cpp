/*
 * Passes what a component or script asks for on to the World of its object: timed calls, routines
 * and enable changes are carried out there, while the flags stay here. The world is reached
 * through owner_, so world() and time() need a component that GameObject::attach has already given
 * an owner. Starting a routine by name first looks it up in the class's operation table, then
 * takes the same path as starting one directly.
 */
#include "platform/scene/Component.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

World& Component::world() const {
  return owner_->world();
}
const Time& Component::time() const {
  return owner_->world().time();
}
void Component::describe(nlohmann::json& /*out*/) const {}

// The null test comes before the owner is asked, so this can be called on a component that was
// never attached.
bool Component::isDestroyed() const {
  return destroyed_ || owner_ == nullptr || owner_->isDestroyed();
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

std::string Component::kindName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // The name is copied before the free below, since __cxa_demangle returns a malloc'd buffer the
  // caller must release. If demangling fails, the mangled name is used.
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  // Drop namespaces: the dump and error lines speak of the class as the game knows it.
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

// Setting the same value again tells the world nothing. The flag is stored before the world is
// called, so code run from there reads the new value; a destroyed or unattached script only stores
// it.
void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (isDestroyed()) return;
  world().behaviourEnabledChanged(*this);
}

// Clears one bit: leaving kUpdate (2) turns 2047 into 2045, and overrides(kUpdate) is false from
// then on.
void Behaviour::leave(Moment moment) {
  moments_ &= ~moment;
  if (owner_) world().momentLeft(*this, moment);
}

const OperationTable& Behaviour::operations() const {
  static const OperationTable none;
  return none;
}

void Behaviour::invoke(std::string_view operation, float delaySeconds) {
  world().scheduleCall(*this, operation, delaySeconds, std::nullopt);
}

void Behaviour::invokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
  world().scheduleCall(*this, operation, delaySeconds, repeatSeconds);
}

void Behaviour::cancelInvoke(std::string_view operation) {
  world().cancelCalls(*this, operation);
}
bool Behaviour::isInvoking(std::string_view operation) const {
  return world().hasCall(*this, operation);
}

RoutineId Behaviour::startRoutine(Routine routine) {
  return world().startRoutine(*this, std::move(routine));
}

RoutineId Behaviour::startRoutine(std::string_view name) {
  const OperationTable::Start* start = operations().findRoutine(name);
  if (!start) {
    log::error(kindName() + ": no routine named " + std::string(name));
    return 0;
  }
  // Calling the table entry makes the Routine from this script; the other overload hands it to the
  // world.
  return startRoutine((*start)(*this));
}

void Behaviour::stopRoutine(RoutineId id) {
  world().stopRoutine(*this, id);
}
void Behaviour::stopAllRoutines() {
  world().stopRoutines(*this);
}

// Runs while the exception is being handled, so the bare throw raises it again just to sort it by
// type. The exception ends here, and the routine goes on to its final suspend point.
void Routine::promise_type::unhandled_exception() noexcept {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    log::error("Routine failed: unknown exception");
  }
}

}  // namespace platform

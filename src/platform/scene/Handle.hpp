#pragma once
// Weak references to scene objects and components. A reference reads as missing (nullptr) as soon as
// its target is destroyed, even though the memory is only released at the end of the frame, so a
// routine that waits while its target goes away finds nothing rather than freed memory.
#include <memory>

namespace platform {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads as "no target"
  explicit Ref(const std::shared_ptr<T>& target) : target_(target), raw_(target.get()) {}
  template <class U>
  Ref(const Ref<U>& other)
      : target_(other.weak()), raw_(other.weak().expired() ? nullptr : other.raw()) {}  // NOLINT: upcast

  // The target, or nullptr once it was destroyed. Valid until the end of the current frame.
  // The world owns every object and component until the end of the frame it is destroyed in, so a
  // target that has not expired is alive: reading it needs no strong reference (whose count changes
  // are atomic), only a look at whether any owner is left. Scene objects belong to the main thread.
  T* get() const {
    if (target_.expired() || raw_->isDestroyed()) return nullptr;
    return raw_;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  void reset() {
    target_.reset();
    raw_ = nullptr;
  }

  const std::weak_ptr<T>& weak() const { return target_; }
  // The target's address whether or not it still lives; only for building other references.
  T* raw() const { return raw_; }

 private:
  std::weak_ptr<T> target_;
  T* raw_ = nullptr;
};

}  // namespace platform

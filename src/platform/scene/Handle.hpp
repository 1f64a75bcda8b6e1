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
  explicit Ref(const std::shared_ptr<T>& target) : target_(target) {}
  template <class U>
  Ref(const Ref<U>& other) : target_(other.weak()) {}  // NOLINT: upcast, as with pointers

  // The target, or nullptr once it was destroyed. Valid until the end of the current frame.
  T* get() const {
    auto strong = target_.lock();
    if (!strong || strong->isDestroyed()) return nullptr;
    return strong.get();
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  void reset() { target_.reset(); }

  const std::weak_ptr<T>& weak() const { return target_; }

 private:
  std::weak_ptr<T> target_;
};

}  // namespace platform

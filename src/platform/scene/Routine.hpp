#pragma once
// Routines: C++20 coroutines owned by a script and resumed by the frame loop once per frame, after the
// updates. Inside one:
//   co_await wait(1.5f);          // 1.5 s of scaled time (stops while timeScale is 0)
//   co_await waitRealtime(0.5f);  // 0.5 s of real time
//   co_await nextFrame();         // the next frame
//   co_await until([&] { return request.done(); });  // checked once per frame
// A routine ends at its last statement, when its object is deactivated or destroyed, when its script
// stops it, or when the scene unloads. Its frame is destroyed then, so locals die at that moment; code
// after a co_await may assume its script is still alive (it is never resumed otherwise).
#include <coroutine>
#include <functional>
#include <utility>

namespace platform {

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { Frame, Scaled, Realtime, Until };
  Kind kind = Kind::Frame;
  float seconds = 0.0f;
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    bool failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(RoutineWait w) {
      wait = std::move(w);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine to the scheduler, which destroys it when it ends.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

inline RoutineWait wait(float seconds) {
  return {RoutineWait::Kind::Scaled, seconds, {}};
}
inline RoutineWait waitRealtime(float seconds) {
  return {RoutineWait::Kind::Realtime, seconds, {}};
}
inline RoutineWait nextFrame() {
  return {RoutineWait::Kind::Frame, 0.0f, {}};
}
inline RoutineWait until(std::function<bool()> condition) {
  return {RoutineWait::Kind::Until, 0.0f, std::move(condition)};
}

// Identifies a started routine so its script can stop it; 0 = none.
using RoutineId = unsigned long;

}  // namespace platform

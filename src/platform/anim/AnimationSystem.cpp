#include "platform/anim/AnimationSystem.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/anim/ClipPlayer.hpp"

namespace platform {

namespace {

template <class T>
void advanceAll(std::vector<std::weak_ptr<T>>& list, float dt) {
  std::erase_if(list, [](const std::weak_ptr<T>& w) {
    auto strong = w.lock();
    return !strong || strong->isDestroyed();
  });
  // By index over the entries present now: an event may register a new component while this runs.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto strong = list[i].lock();
    if (strong && !strong->isDestroyed() && strong->isActiveAndEnabled()) strong->evaluate(dt);
  }
}

template <class T>
void forget(std::vector<std::weak_ptr<T>>& list, const T& item) {
  for (auto& w : list)
    if (auto strong = w.lock(); strong.get() == &item) w.reset();
}

}  // namespace

void AnimationSystem::animate(World& /*world*/, float dt) {
  advanceAll(animators_, dt);
  advanceAll(players_, dt);
}

void AnimationSystem::add(Animator& animator) {
  animators_.push_back(std::static_pointer_cast<Animator>(animator.shared_from_this()));
}
void AnimationSystem::remove(const Animator& animator) { forget(animators_, animator); }
void AnimationSystem::add(ClipPlayer& player) {
  players_.push_back(std::static_pointer_cast<ClipPlayer>(player.shared_from_this()));
}
void AnimationSystem::remove(const ClipPlayer& player) { forget(players_, player); }

}  // namespace platform

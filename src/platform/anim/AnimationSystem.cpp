#include "platform/anim/AnimationSystem.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/anim/ClipPlayer.hpp"

namespace platform {

namespace {

template <class T>
void advanceAll(std::vector<std::weak_ptr<T>>& list, float dt) {
  auto gone = [](const std::shared_ptr<T>& strong) { return !strong || strong->isDestroyed(); };
  // By index over the entries present now: an event may register a new component while this runs.
  // Entries of destroyed components are dropped afterwards, and only when there are any.
  const std::size_t count = list.size();
  bool anyGone = false;
  for (std::size_t i = 0; i < count; ++i) {
    auto strong = list[i].lock();
    if (gone(strong)) {
      anyGone = true;
      continue;
    }
    if (strong->isActiveAndEnabled()) strong->evaluate(dt);
  }
  if (anyGone) std::erase_if(list, [&](const std::weak_ptr<T>& w) { return gone(w.lock()); });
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

void AnimationSystem::writePendingPoses() {
  // Disabled animators too: a pose evaluated before the animator was switched off is still owed.
  for (const auto& w : animators_)
    if (auto strong = w.lock(); strong && strong->posePending()) strong->writePose();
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

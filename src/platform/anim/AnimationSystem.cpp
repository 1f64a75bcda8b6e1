#include "platform/anim/AnimationSystem.hpp"

#include <algorithm>

#include "platform/anim/Animator.hpp"
#include "platform/anim/ClipPlayer.hpp"

namespace platform {

namespace {

template <class T>
void advanceAll(std::vector<T*>& list, float dt) {
  // By index over the entries present now: an event may register a new component while this runs.
  // A destroyed component stays in memory until the end of its frame and is skipped; its entry goes
  // when it is detached.
  const std::size_t count = list.size();
  bool anyForgotten = false;
  for (std::size_t i = 0; i < count; ++i) {
    T* item = list[i];
    if (!item) {
      anyForgotten = true;
      continue;
    }
    if (!item->isDestroyed() && item->isActiveAndEnabled()) item->evaluate(dt);
  }
  if (anyForgotten) std::erase(list, nullptr);
}

template <class T>
void forget(std::vector<T*>& list, const T& item) {
  // Cleared rather than erased: a component may be detached while a list is being walked.
  std::ranges::replace(list, &item, nullptr);
}

}  // namespace

void AnimationSystem::animate(World& /*world*/, float dt) {
  advanceAll(animators_, dt);
  advanceAll(players_, dt);
}

void AnimationSystem::writePendingPoses() {
  // Disabled animators too: a pose evaluated before the animator was switched off is still owed.
  for (Animator* a : animators_)
    if (a && a->posePending()) a->writePose();
}

void AnimationSystem::add(Animator& animator) {
  animators_.push_back(&animator);
}
void AnimationSystem::remove(const Animator& animator) {
  forget(animators_, animator);
}
void AnimationSystem::add(ClipPlayer& player) {
  players_.push_back(&player);
}
void AnimationSystem::remove(const ClipPlayer& player) {
  forget(players_, player);
}

}  // namespace platform

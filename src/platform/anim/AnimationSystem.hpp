#pragma once
// The animation service of a world: advances every enabled Animator and ClipPlayer on an active object,
// once per frame in frame step 6 (see World.hpp), animators first, each list in the order the
// components were added. Components added during the step (by an animation event) start next frame.
// Add it to the world before building scenes: world.addSystem(std::make_unique<AnimationSystem>()).
// Holds plain pointers: the components register when attached and unregister when detached, which the
// world does before it lets go of them (at the end of the frame in which they are destroyed), so an
// entry is never left pointing at a released component. Main thread only.
#include <vector>

#include "platform/scene/World.hpp"

namespace platform {

class Animator;
class ClipPlayer;

class AnimationSystem : public WorldSystem {
 public:
  void animate(World& world, float dt) override;
  // Writes the poses that animators in PoseWhenDrawn culling have kept since their last evaluation
  // (see Animator.hpp), for something about to look at the parts: a draw of the 3D view, a scene dump.
  // Cost: one check per animator, plus the pose of each pending one.
  void writePendingPoses();
  void prepareDraw(World& /*world*/) override { writePendingPoses(); }

  void add(Animator& animator);
  void remove(const Animator& animator);
  void add(ClipPlayer& player);
  void remove(const ClipPlayer& player);

 private:
  // Registration order; an entry is null from its component's removal until the next animate.
  std::vector<Animator*> animators_;
  std::vector<ClipPlayer*> players_;
};

}  // namespace platform

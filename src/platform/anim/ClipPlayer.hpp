#pragma once
// The named-clip player: holds clips by name and plays one at a time on its object, e.g. a door hinge
// with "DoorIn" and "DoorOut" that swing the door open and shut. Advanced by the AnimationSystem in
// frame step 6 while enabled and active (the world must have an AnimationSystem when it is added).
//
// play(name) starts the clip from its beginning (replacing the one playing); each frame the clip's
// curves pose the object's parts (only the properties the clip animates; the player has no rest pose of
// its own), and its events call their operation on the scripts of the player's object. A clip that does
// not loop plays to its end, leaves the parts in its last pose and stops. Root motion is not used.
// Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.hpp"
#include "platform/anim/PoseBinder.hpp"
#include "platform/scene/Component.hpp"

namespace platform {

class ClipPlayer : public Behaviour {
 public:
  // Adds a clip under its name, replacing one of the same name; a broken clip writes an error line and
  // is not added.
  void addClip(std::shared_ptr<const AnimationClip> clip);
  const AnimationClip* clip(std::string_view name) const;

  // Starts the named clip; an unknown name writes an error line and returns false.
  bool play(std::string_view name);
  void stop();
  bool isPlaying() const { return playing_ != nullptr; }
  bool isPlaying(std::string_view name) const { return playing_ && playing_->name == name; }
  // Seconds since the playing clip started (0 when nothing plays).
  double time() const { return time_; }

  // One frame; called by the AnimationSystem (tests may call it directly).
  void evaluate(float dt);

  // {"clips": [names], "playing": name or "", "time"}
  void describe(nlohmann::json& out) const override;

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  std::vector<std::shared_ptr<const AnimationClip>> clips_;
  std::shared_ptr<const AnimationClip> playing_;
  double time_ = 0.0;
  PoseBinder binder_;
};

}  // namespace platform

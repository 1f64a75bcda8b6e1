#pragma once
// Writes sampled clip poses onto the parts of an animated object. Used by Animator and ClipPlayer; one
// binder per player. A part is found once, by exact name among the descendants of the animated object
// ("" is the object itself), the first time a clip names it; its local pose at that moment is its rest
// pose. A part that cannot be found writes one error line and is skipped from then on. The binder holds
// weak references, so a part destroyed later is skipped too.
// Cost per apply: O(parts x layers); a clip's curves are matched to the parts once, the first time
// the clip is applied or prepared.
#include <span>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform {

class PoseBinder {
 public:
  struct Layer {
    const AnimationClip* clip = nullptr;
    float time = 0.0f;    // time within the clip
    float weight = 0.0f;  // share of the pose; the shares are normalised
  };

  // Mixes the layers' poses and writes them. With `restUnanimated`, a bound part property that none of
  // the layers animates goes back to its rest pose (an animator's states own the whole pose); without
  // it, such properties keep whatever they hold (a clip player leaves other parts alone).
  void apply(GameObject& root, std::span<const Layer> layers, bool restUnanimated);
  // Binds the parts a clip names now, so that their rest poses are taken before anything is posed.
  void prepare(GameObject& root, const AnimationClip& clip);
  // Forgets every binding (a new controller or clip set).
  void clear() {
    bindings_.clear();
    clips_.clear();
  }

 private:
  struct Binding {
    std::string part;
    Ref<GameObject> object;
    LocalPose rest;
    bool animatesPosition = false;
    bool animatesRotation = false;
  };
  // A clip's curve for each binding, by binding index (nullptr: the clip leaves that part alone).
  struct ClipCurves {
    const AnimationClip* clip = nullptr;
    std::vector<const PartCurve*> ofBinding;
  };
  std::size_t bind(GameObject& root, const PartCurve& curve);
  std::size_t curvesOf(GameObject& root, const AnimationClip& clip);  // the clip's index in clips_

  std::vector<Binding> bindings_;
  std::vector<ClipCurves> clips_;
  std::vector<std::size_t> layerTables_;  // apply()'s scratch: each layer's index in clips_
};

}  // namespace platform

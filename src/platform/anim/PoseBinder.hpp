#pragma once
// Writes sampled clip poses onto the parts of an animated object. Used by Animator and ClipPlayer; one
// binder per player. A part is found once, by exact name among the descendants of the animated object
// ("" is the object itself), the first time a clip names it; its local pose at that moment is its rest
// pose. A part that cannot be found writes one error line and is skipped from then on. The binder holds
// weak references, so a part destroyed later is skipped too.
// Cost per apply: O(parts x layers); a clip's curves are matched to the parts once, the first time
// the clip is applied or prepared. With `restUnanimated`, an apply whose pose cannot differ from the one
// it wrote last (the same clips and weights, the same times or clips whose curves have one key at most,
// and every part still holding what was written) writes nothing and costs O(parts + layers).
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
    layerTables_.clear();
    lastLayers_.clear();
    lastWriteKnown_ = false;
  }

 private:
  struct Binding {
    std::string part;
    Ref<GameObject> object;
    GameObject* live() const { return object.get(); }
    LocalPose rest;
    bool animatesPosition = false;
    bool animatesRotation = false;
    LocalPose held;  // what the last apply left in the part (the properties it animates)
  };
  // A clip's curve for each binding, by binding index (nullptr: the clip leaves that part alone).
  struct ClipCurves {
    const AnimationClip* clip = nullptr;
    std::vector<const PartCurve*> ofBinding;
    bool timeless = false;  // no curve has more than one key: the pose is the same at every time
  };
  std::size_t bind(GameObject& root, const PartCurve& curve);
  std::size_t curvesOf(GameObject& root, const AnimationClip& clip);  // the clip's index in clips_
  // True when writing `layers` again (rest-unanimated) would leave every part as it is now.
  bool repeatsLastWrite(std::span<const Layer> layers) const;
  void rememberWrite(std::span<const Layer> layers);

  std::vector<Binding> bindings_;
  std::vector<ClipCurves> clips_;
  std::vector<std::size_t> layerTables_;  // apply()'s scratch: each layer's index in clips_
  // apply()'s scratch: the layers that take part in the mix (weight above 0), in order.
  struct Mixed {
    const PartCurve* const* ofBinding = nullptr;  // the clip's ClipCurves::ofBinding
    float time = 0.0f;
    float weight = 0.0f;
  };
  std::vector<Mixed> mixed_;
  // The layers of the last rest-unanimated apply, valid while lastWriteKnown_ (a binding added since,
  // or an apply without rest, forgets it).
  std::vector<Layer> lastLayers_;
  std::size_t lastBindingCount_ = 0;
  bool lastWriteKnown_ = false;
};

}  // namespace platform

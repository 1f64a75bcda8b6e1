#include "platform/anim/PoseBinder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.hpp"
#include "platform/core/SameBits.hpp"

namespace platform {

std::size_t PoseBinder::bind(GameObject& root, const PartCurve& curve) {
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    Binding& b = bindings_[i];
    if (b.part == curve.part) {
      b.animatesPosition = b.animatesPosition || !curve.position.empty();
      b.animatesRotation = b.animatesRotation || !curve.rotation.empty();
      return i;
    }
  }
  Binding b;
  b.part = curve.part;
  Transform* t = curve.part.empty() ? &root.transform() : root.transform().findDescendant(curve.part);
  if (t) {
    b.object = t->gameObject().ref();
    b.rest = {t->localPosition(), t->localRotation()};
  } else {
    log::error("Animation on " + root.name() + ": no part named " + curve.part);
  }
  b.animatesPosition = !curve.position.empty();
  b.animatesRotation = !curve.rotation.empty();
  bindings_.push_back(std::move(b));
  // Clips matched earlier animate none of this part (they would have bound it).
  for (ClipCurves& known : clips_) known.ofBinding.push_back(nullptr);
  return bindings_.size() - 1;
}

std::size_t PoseBinder::curvesOf(GameObject& root, const AnimationClip& clip) {
  for (std::size_t k = 0; k < clips_.size(); ++k)
    if (clips_[k].clip == &clip) return k;
  std::vector<std::pair<std::size_t, const PartCurve*>> matched;
  for (const PartCurve& c : clip.curves) matched.emplace_back(bind(root, c), &c);
  ClipCurves curves{&clip, std::vector<const PartCurve*>(bindings_.size(), nullptr)};
  curves.timeless = std::all_of(clip.curves.begin(), clip.curves.end(), [](const PartCurve& c) {
    return c.position.size() <= 1 && c.rotation.size() <= 1;
  });
  // The first curve of a part counts, as a lookup by name finds it.
  for (auto it = matched.rbegin(); it != matched.rend(); ++it) curves.ofBinding[it->first] = it->second;
  clips_.push_back(std::move(curves));
  return clips_.size() - 1;
}

namespace {

// sampleKeys without the call for a curve of one key, which holds that value at every time.
template <class T>
T sampled(const std::vector<Key<T>>& keys, float time) {
  return keys.size() == 1 && !std::isnan(time) ? keys.front().value : sampleKeys(keys, time);
}

}  // namespace

bool PoseBinder::repeatsLastWrite(std::span<const Layer> layers) const {
  if (!lastWriteKnown_ || lastBindingCount_ != bindings_.size() || layers.size() != lastLayers_.size())
    return false;
  for (std::size_t l = 0; l < layers.size(); ++l) {
    const Layer& now = layers[l];
    const Layer& before = lastLayers_[l];
    if (now.clip != before.clip || !sameBits(now.weight, before.weight)) return false;
    if (!sameBits(now.time, before.time) && !clips_[layerTables_[l]].timeless) return false;
  }
  // The mix reads nothing but the layers and the rest poses; what is left to check is that nobody
  // else has moved a part since.
  for (const Binding& b : bindings_) {
    const GameObject* object = b.live();
    if (!object) continue;
    const Transform& t = object->transform();
    if (b.animatesPosition && !sameBits(t.localPosition(), b.held.position)) return false;
    if (b.animatesRotation && !sameBits(t.localRotation(), b.held.rotation)) return false;
  }
  return true;
}

void PoseBinder::rememberWrite(std::span<const Layer> layers) {
  lastLayers_.assign(layers.begin(), layers.end());
  lastBindingCount_ = bindings_.size();
  lastWriteKnown_ = true;
}

void PoseBinder::prepare(GameObject& root, const AnimationClip& clip) {
  (void)curvesOf(root, clip);
}

void PoseBinder::apply(GameObject& root, std::span<const Layer> layers, bool restUnanimated) {
  // By index: matching a new clip may add bindings (growing the tables) and clips (moving them).
  // The last apply's tables go first: a state plays the same clips frame after frame.
  std::vector<std::size_t>& tables = layerTables_;
  const std::size_t known = std::min(tables.size(), layers.size());
  tables.resize(layers.size());
  for (std::size_t l = 0; l < layers.size(); ++l)
    if (l >= known || clips_[tables[l]].clip != layers[l].clip) tables[l] = curvesOf(root, *layers[l].clip);
  if (restUnanimated && repeatsLastWrite(layers)) return;
  mixed_.clear();
  for (std::size_t l = 0; l < layers.size(); ++l)
    if (layers[l].weight > 0.0f)
      mixed_.push_back({clips_[tables[l]].ofBinding.data(), layers[l].time, layers[l].weight});

  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    Binding& b = bindings_[i];
    GameObject* object = b.live();
    if (!object) continue;
    Transform& t = object->transform();

    if (b.animatesPosition) {
      glm::vec3 mixed(0.0f);
      float total = 0.0f;
      bool animated = false;
      for (const Mixed& layer : mixed_) {
        const PartCurve* c = layer.ofBinding[i];
        glm::vec3 p;
        if (c && !c->position.empty()) {
          p = sampled(c->position, layer.time);
          animated = true;
        } else {
          p = restUnanimated ? b.rest.position : t.localPosition();
        }
        mixed += p * layer.weight;
        total += layer.weight;
      }
      if (animated && total > 0.0f)
        t.setLocalPosition(mixed / total);
      else if (restUnanimated)
        t.setLocalPosition(b.rest.position);
    }

    if (b.animatesRotation) {
      glm::quat mixed(0.0f, 0.0f, 0.0f, 0.0f);
      bool animated = false;
      bool first = true;
      glm::quat reference(1.0f, 0.0f, 0.0f, 0.0f);
      for (const Mixed& layer : mixed_) {
        const PartCurve* c = layer.ofBinding[i];
        glm::quat q;
        if (c && !c->rotation.empty()) {
          q = sampled(c->rotation, layer.time);
          animated = true;
        } else {
          q = restUnanimated ? b.rest.rotation : t.localRotation();
        }
        // q and -q are the same turn; keep the sum on one side so the mix does not cancel out.
        if (first) {
          reference = q;
          first = false;
        } else if (glm::dot(reference, q) < 0.0f) {
          q = -q;
        }
        mixed += q * layer.weight;
      }
      if (animated && glm::length(mixed) > 1e-6f)
        t.setLocalRotation(glm::normalize(mixed));
      else if (restUnanimated)
        t.setLocalRotation(b.rest.rotation);
    }
    b.held = {t.localPosition(), t.localRotation()};
  }
  if (restUnanimated)
    rememberWrite(layers);
  else
    lastWriteKnown_ = false;
}

}  // namespace platform

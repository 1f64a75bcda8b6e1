#include "platform/anim/PoseBinder.hpp"

#include <utility>

#include "platform/core/Log.hpp"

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
  // The first curve of a part counts, as a lookup by name finds it.
  for (auto it = matched.rbegin(); it != matched.rend(); ++it) curves.ofBinding[it->first] = it->second;
  clips_.push_back(std::move(curves));
  return clips_.size() - 1;
}

void PoseBinder::prepare(GameObject& root, const AnimationClip& clip) { (void)curvesOf(root, clip); }

void PoseBinder::apply(GameObject& root, std::span<const Layer> layers, bool restUnanimated) {
  // By index: matching a new clip may add bindings (growing the tables) and clips (moving them).
  std::vector<std::size_t>& tables = layerTables_;
  tables.clear();
  for (const Layer& layer : layers) tables.push_back(curvesOf(root, *layer.clip));
  const std::size_t layerCount = layers.size();

  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    Binding& b = bindings_[i];
    GameObject* object = b.object.get();
    if (!object) continue;
    Transform& t = object->transform();

    if (b.animatesPosition) {
      glm::vec3 mixed(0.0f);
      float total = 0.0f;
      bool animated = false;
      for (std::size_t l = 0; l < layerCount; ++l) {
        const Layer& layer = layers[l];
        if (!(layer.weight > 0.0f)) continue;
        const PartCurve* c = clips_[tables[l]].ofBinding[i];
        glm::vec3 p;
        if (c && !c->position.empty()) {
          p = sampleKeys(c->position, layer.time);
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
      for (std::size_t l = 0; l < layerCount; ++l) {
        const Layer& layer = layers[l];
        if (!(layer.weight > 0.0f)) continue;
        const PartCurve* c = clips_[tables[l]].ofBinding[i];
        glm::quat q;
        if (c && !c->rotation.empty()) {
          q = sampleKeys(c->rotation, layer.time);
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
  }
}

}  // namespace platform

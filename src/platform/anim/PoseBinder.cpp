#include "platform/anim/PoseBinder.hpp"

#include "platform/core/Log.hpp"

namespace platform {

PoseBinder::Binding& PoseBinder::bind(GameObject& root, const PartCurve& curve) {
  for (auto& b : bindings_)
    if (b.part == curve.part) {
      b.animatesPosition = b.animatesPosition || !curve.position.empty();
      b.animatesRotation = b.animatesRotation || !curve.rotation.empty();
      return b;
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
  return bindings_.back();
}

void PoseBinder::prepare(GameObject& root, const AnimationClip& clip) {
  for (const PartCurve& c : clip.curves) bind(root, c);
}

void PoseBinder::apply(GameObject& root, std::span<const Layer> layers, bool restUnanimated) {
  for (const Layer& layer : layers)
    for (const PartCurve& c : layer.clip->curves) bind(root, c);

  for (Binding& b : bindings_) {
    GameObject* object = b.object.get();
    if (!object) continue;
    Transform& t = object->transform();

    if (b.animatesPosition) {
      glm::vec3 mixed(0.0f);
      float total = 0.0f;
      bool animated = false;
      for (const Layer& layer : layers) {
        if (!(layer.weight > 0.0f)) continue;
        const PartCurve* c = layer.clip->curve(b.part);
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
      for (const Layer& layer : layers) {
        if (!(layer.weight > 0.0f)) continue;
        const PartCurve* c = layer.clip->curve(b.part);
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

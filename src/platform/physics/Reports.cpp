// The report pass: the touching pairs of a step gathered from Bullet's manifolds, compared with the
// last step's, and handed to the scripts of both sides after the step.
#include <algorithm>
#include <span>
#include <tuple>

#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::physics_detail {

namespace {

// A solid pair counts as touching within this gap (Bullet keeps contact points a little before and
// after the shapes meet); a trigger pair only while the shapes overlap.
constexpr float kContactSlop = 0.005f;

}  // namespace

void Engine::report(Report::Type type, const Pair& pair, std::uint32_t firstContact,
                    std::uint32_t contactCount) {
  reports_.push_back({type, false, firstContact, contactCount, pair.a, pair.b});
}

void Engine::gatherReports() {
  // This step's findings are written over the last step's, noting whether any entry differs.
  std::size_t found = 0;
  bool same = pairsFollowLastRaw_;
  const auto find = [&](const PairKey& key, ColliderSlot* a, ColliderSlot* b, const btManifoldPoint* point,
                        bool flip) {
    const auto order = static_cast<std::uint32_t>(found);
    if (found == raw_.size()) {
      raw_.push_back({key, a, b, point, order, flip});
      same = false;
    } else {
      // The same pair at the same place has the same colliders and order; only a point can be new.
      RawContact& entry = raw_[found];
      if (entry.key == key) {
        entry.point = point;
        entry.flip = flip;
      } else {
        entry = {key, a, b, point, order, flip};
        same = false;
      }
    }
    ++found;
  };
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const ProxyInfo* p0 = proxyOf(m->getBody0());
    const ProxyInfo* p1 = proxyOf(m->getBody1());
    if (!p0 || !p1) continue;
    const bool trigger = p0->trigger || p1->trigger;
    const bool onePair = p0->single && p1->single;
    const float limit = trigger ? 0.0f : kContactSlop;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > limit) continue;
      // A body's compound names its child shapes in each point.
      ColliderSlot* c0 = colliderOf(*p0, pt.m_index0);
      ColliderSlot* c1 = colliderOf(*p1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool flip = !(c0->serial < c1->serial);
      ColliderSlot* a = flip ? c1 : c0;
      ColliderSlot* b = flip ? c0 : c1;
      const PairKey key{a->serial, b->serial, trigger};
      if (trigger) {
        // An overlap needs no points: one entry per pair of colliders is enough. Between two one-collider
        // objects every point belongs to the same pair, so it is settled by its first overlapping point.
        if (found == 0 || raw_[found - 1].key != key) find(key, a, b, nullptr, flip);
        if (onePair) break;
        continue;
      }
      // The point itself is worked out only if the pair is new (an enter is the one report that has points).
      find(key, a, b, &pt, flip);
    }
  }
  if (found != raw_.size()) {
    raw_.resize(found);
    same = false;
  }
  // Most steps find the same pairs as the last, in the same order: then every pair is known, none ended,
  // and the touching pairs stay as they are; only the trigger stays are reported.
  if (same) {
    for (const Pair& p : pairs_)
      if (p.key.trigger) report(Report::Type::TriggerStay, p);
    return;
  }
  reportChangedPairs();
}

void Engine::reportChangedPairs() {
  pairsFollowLastRaw_ = true;
  // Points keep Bullet's order within a pair (std::stable_sort would allocate in every step); raw_ keeps
  // Bullet's order for the next step's comparison.
  const auto byPairThenOrder = [](const RawContact& x, const RawContact& y) {
    return std::tie(x.key.a, x.key.b, x.key.trigger, x.order) <
           std::tie(y.key.a, y.key.b, y.key.trigger, y.order);
  };
  sorted_.assign(raw_.begin(), raw_.end());
  if (!std::ranges::is_sorted(sorted_, byPairThenOrder)) std::ranges::sort(sorted_, byPairThenOrder);

  nextPairs_.clear();
  std::size_t old = 0;
  auto exitOld = [&](const Pair& p) {
    report(p.key.trigger ? Report::Type::TriggerExit : Report::Type::CollisionExit, p);
  };
  for (std::size_t i = 0; i < sorted_.size();) {
    std::size_t end = i + 1;
    while (end < sorted_.size() && sorted_[end].key == sorted_[i].key) ++end;
    const Pair current{sorted_[i].key, sorted_[i].a, sorted_[i].b};
    while (old < pairs_.size() && pairs_[old].key < current.key) exitOld(pairs_[old++]);
    const bool known = old < pairs_.size() && pairs_[old].key == current.key;
    if (known) ++old;
    if (current.key.trigger) {
      if (!known) report(Report::Type::TriggerEnter, current);
      report(Report::Type::TriggerStay, current);
    } else if (!known) {
      const auto first = static_cast<std::uint32_t>(reportContacts_.size());
      for (std::size_t k = i; k < end; ++k) {
        const btManifoldPoint& pt = *sorted_[k].point;
        ContactPoint cp;
        cp.point = toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        // From the second collider toward the first.
        cp.normal = toGlm(sorted_[k].flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
        cp.separation = pt.getDistance();
        reportContacts_.push_back(cp);
      }
      report(Report::Type::CollisionEnter, current, first, static_cast<std::uint32_t>(end - i));
    }
    nextPairs_.push_back(current);
    i = end;
  }
  while (old < pairs_.size()) exitOld(pairs_[old++]);
  std::swap(pairs_, nextPairs_);
}

namespace {

// Whether a report to this side can reach any script: its object or its body's lists one that takes
// reports. Read when the side's turn comes, so a script added by an earlier report of the step counts.
bool anyReportScripts(const ColliderSlot& side) {
  if (!side.gameObject->reportScripts().empty()) return true;
  return side.bodyObject && !side.bodyObject->reportScripts().empty();
}

template <class F>
void toObjects(const ColliderSlot& self, const char* moment, Behaviour::Moment only, F&& call) {
  GameObject& own = *self.gameObject;
  GameObject* body = self.bodyObject;
  if (!own.reportScripts().empty()) World::sendToScripts(own, moment, call, only);
  if (body && !body->isDestroyed() && !body->reportScripts().empty())
    World::sendToScripts(*body, moment, call, only);
}

void deliverSide(Report::Type type, const ColliderSlot& selfSlot, const ColliderSlot& otherSlot,
                 std::span<const ContactPoint> contacts, bool flip) {
  Collider& self = *selfSlot.collider;
  Collider& other = *otherSlot.collider;
  if (self.isDestroyed() || other.isDestroyed()) return;
  switch (type) {
    case Report::Type::TriggerEnter:
      toObjects(selfSlot, "onTriggerEnter", Behaviour::kTriggerEnter,
                [&](Behaviour& s) { s.onTriggerEnter(other); });
      return;
    case Report::Type::TriggerStay:
      toObjects(selfSlot, "onTriggerStay", Behaviour::kTriggerStay,
                [&](Behaviour& s) { s.onTriggerStay(other); });
      return;
    case Report::Type::TriggerExit:
      toObjects(selfSlot, "onTriggerExit", Behaviour::kTriggerExit,
                [&](Behaviour& s) { s.onTriggerExit(other); });
      return;
    case Report::Type::CollisionEnter:
    case Report::Type::CollisionExit: {
      Collision collision;
      collision.collider = &other;
      collision.gameObject = &other.gameObject();
      collision.rigidbody = Engine::ownerOf(other);
      collision.contacts.reserve(contacts.size());
      for (ContactPoint cp : contacts) {
        if (flip) cp.normal = -cp.normal;
        cp.thisCollider = &self;
        cp.otherCollider = &other;
        collision.contacts.push_back(cp);
      }
      if (type == Report::Type::CollisionEnter)
        toObjects(selfSlot, "onCollisionEnter", Behaviour::kCollisionEnter,
                  [&](Behaviour& s) { s.onCollisionEnter(collision); });
      else
        toObjects(selfSlot, "onCollisionExit", Behaviour::kCollisionExit,
                  [&](Behaviour& s) { s.onCollisionExit(collision); });
      return;
    }
  }
}

}  // namespace

void Engine::deliverReports() {
  // Scripts may add or remove colliders meanwhile: nothing is added to the list while it is walked, and a
  // collider that leaves cancels its remaining reports.
  for (std::size_t i = 0; i < reports_.size(); ++i) {
    const Report& r = reports_[i];
    if (r.cancelled) continue;
    // A side with no script to take it is passed by without building anything for it.
    const std::span<const ContactPoint> contacts(reportContacts_.data() + r.firstContact, r.contactCount);
    if (anyReportScripts(*r.a)) deliverSide(r.type, *r.a, *r.b, contacts, false);
    if (!r.cancelled && anyReportScripts(*r.b)) deliverSide(r.type, *r.b, *r.a, contacts, true);
  }
  reports_.clear();
  reportContacts_.clear();
}

}  // namespace platform::physics_detail

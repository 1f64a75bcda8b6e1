#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, EulerConventionsOfTheGame) {
  // Positive yaw turns +z toward +x; positive pitch turns +z toward -y.
  expectNear(quatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  expectNear(quatFromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
  expectNear(quatFromEuler({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
  // Roll first, then pitch, then yaw, and back again.
  const struct {
    glm::vec3 euler;
  } cases[] = {{{10, 20, 30}}, {{350, 135, 5}}, {{0, 270, 0}}, {{45, 0, 0}}, {{0, 0, 180}}};
  for (const auto& c : cases) {
    const glm::vec3 back = eulerFromQuat(quatFromEuler(c.euler));
    const glm::quat q1 = quatFromEuler(c.euler), q2 = quatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
  }
  EXPECT_NEAR(headingOf(quatFromEuler({0, 225, 0})), 225.0f, 1e-3f);
  EXPECT_NEAR(headingOf(quatFromEuler({0, -45, 0})), 315.0f, 1e-3f);
}

TEST(Transform, WorldPoseFollowsParentsAndReparentingKeepsIt) {
  World world;
  GameObject& car = world.createObject("car");
  car.transform().setPosition({10, 0, 5});
  car.transform().setEulerAngles({0, 90, 0});
  car.transform().setLocalScale({2, 2, 2});
  GameObject& door = world.createObject("door", &car.transform());
  door.transform().setLocalPosition({0, 0, 1});  // one unit ahead of the car, scaled by 2
  expectNear(door.transform().position(), {12, 0, 5});
  expectNear(door.transform().forward(), {1, 0, 0});

  GameObject& seat = world.createObject("seat");
  seat.transform().setPosition({3, 1, -2});
  ASSERT_TRUE(door.transform().setParent(&seat.transform(), true));
  expectNear(door.transform().position(), {12, 0, 5});
  expectNear(door.transform().forward(), {1, 0, 0});
  expectNear(door.transform().lossyScale(), {2, 2, 2});

  ASSERT_TRUE(door.transform().setParent(&car.transform(), false));  // keeps local values instead
  expectNear(door.transform().position(), car.transform().transformPoint(door.transform().localPosition()));
}

// World poses are kept until something above changes: each read below must follow a change of the
// object, its parent or its grandparent, and agree with the matrices worked out from scratch.
TEST(Transform, KeptWorldPosesFollowEveryChangeAbove) {
  World world;
  Transform& top = world.createObject("top").transform();
  Transform& mid = world.createObject("mid", &top).transform();
  Transform& leaf = world.createObject("leaf", &mid).transform();
  leaf.setLocalPosition({0.5f, -1, 2});
  mid.setLocalPosition({1, 2, 3});
  mid.setLocalEulerAngles({30, 60, 10});
  mid.setLocalScale({2, 1, 0.5f});
  auto reference = [](const Transform& t) {
    glm::mat4 m(1.0f);
    for (const Transform* p = &t; p; p = p->parent()) {
      glm::mat4 local =
          glm::translate(glm::mat4(1.0f), p->localPosition()) * glm::mat4_cast(p->localRotation());
      m = glm::scale(local, p->localScale()) * m;
    }
    return m;
  };
  auto expectAgrees = [&](const char* after) {
    SCOPED_TRACE(after);
    for (const Transform* t : {&mid, &leaf}) {
      const glm::mat4 want = reference(*t);
      const glm::mat4 inverse = glm::inverse(want);
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
          EXPECT_NEAR(t->localToWorldMatrix()[c][r], want[c][r], 1e-4f) << t->gameObject().name();
          EXPECT_NEAR(t->worldToLocalMatrix()[c][r], inverse[c][r], 1e-4f) << t->gameObject().name();
        }
      expectNear(t->position(), glm::vec3(want[3]));
    }
  };
  expectAgrees("first read");
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"grandparent moved",
       [&] {
         top.setPosition({-4, 1, 9});
       }},
      {"grandparent turned",
       [&] {
         top.setEulerAngles({0, 135, 20});
       }},
      {"grandparent scaled",
       [&] {
         top.setLocalScale({1, 3, 1});
       }},
      {"parent moved",
       [&] {
         mid.setLocalPosition({0, -2, 5});
       }},
      // The parent's local matrix is kept apart from its world one: a turn or a new scale must
      // reach it, a move of the grandparent must not be needed for that.
      {"parent turned",
       [&] {
         mid.setLocalEulerAngles({-20, 15, 70});
       }},
      {"parent scaled",
       [&] {
         mid.setLocalScale({0.5f, 2, 3});
       }},
      {"leaf moved",
       [&] {
         leaf.setLocalPosition({3, 3, -3});
       }},
      {"leaf re-parented", [&] { leaf.setParent(&top, false); }},
  };
  for (const auto& c : changes) {
    c.change();
    expectAgrees(c.what);
  }
  // A world position set under a turned, scaled parent lands where it was asked to.
  mid.setParent(&top, false);
  leaf.setParent(&mid, false);
  leaf.setPosition({7, -2, 4});
  expectNear(leaf.position(), {7, -2, 4});
  expectNear(mid.transformPoint(leaf.localPosition()), {7, -2, 4});
}

// The local write count moves with every write that changes a local value and with nothing else, and
// while a component tracks the object's changes, each such write puts the object on the world's list of
// changes at once (the physics layer's way of hearing of a move).
TEST(Transform, ChangingWritesCountAndReachTheWorldsListOfChanges) {
  World world;
  Transform& parent = world.createObject("parent").transform();
  Transform& t = world.createObject("t").transform();
  parent.setLocalScale({2, 2, 2});
  t.setLocalPosition({1, 2, 3});
  const struct {
    const char* what;
    std::function<void()> write;
    bool counts;
  } writes[] = {
      {"same position", [&] { t.setLocalPosition(glm::vec3(1, 2, 3)); }, false},
      {"same rotation", [&] { t.setLocalRotation(t.localRotation()); }, false},
      {"same scale", [&] { t.setLocalScale(t.localScale()); }, false},
      {"new position", [&] { t.setLocalPosition(glm::vec3(0, 2, 4)); }, true},
      {"new rotation", [&] { t.setLocalEulerAngles(glm::vec3(0, 45, 0)); }, true},
      {"new scale", [&] { t.setLocalScale(glm::vec3(1, 2, 1)); }, true},
      {"zero of the other sign", [&] { t.setLocalPosition(glm::vec3(-0.0f, 2, 4)); }, true},
      {"world position", [&] { t.setPosition(glm::vec3(5, 5, 5)); }, true},
      {"parent moved", [&] { parent.setPosition(glm::vec3(1, 0, 0)); }, false},
      {"re-parented keeping the world pose", [&] { t.setParent(&parent, true); }, true},
  };
  t.gameObject().trackChanges();
  std::vector<World::ObjectChange> changes;
  for (const auto& w : writes) {
    world.takeChanges(changes);
    const std::uint64_t before = t.localVersion();
    w.write();
    EXPECT_EQ(t.localVersion() != before, w.counts) << w.what;
    world.takeChanges(changes);
    const bool listed = std::ranges::any_of(changes, [&](const World::ObjectChange& c) {
      return c.object == &t.gameObject() && (c.what & GameObject::kPoseChanged);
    });
    EXPECT_EQ(listed, w.counts) << w.what;
  }
  // Under the tracked child, a move of the parent is listed too; once nobody tracks, nothing is.
  parent.setPosition(glm::vec3(2, 0, 0));
  world.takeChanges(changes);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].object, &parent.gameObject());
  t.gameObject().untrackChanges();
  parent.setPosition(glm::vec3(3, 0, 0));
  t.setPosition(glm::vec3(3, 3, 3));
  world.takeChanges(changes);
  EXPECT_TRUE(changes.empty());
}

TEST(Transform, ChildrenAreOrderedAndAddressedByIndex) {
  World world;
  GameObject& panel = world.createObject("panel");
  for (const char* n : {"title", "next", "restart"}) world.createObject(n, &panel.transform());
  ASSERT_EQ(panel.transform().childCount(), 3);
  EXPECT_EQ(panel.transform().child(1)->gameObject().name(), "next");
  EXPECT_EQ(panel.transform().child(2)->siblingIndex(), 2);
  log::Capture cap;
  EXPECT_EQ(panel.transform().child(3), nullptr);
  EXPECT_EQ(cap.countErrors(), 1);
  world.destroy(panel.transform().child(0)->gameObject());
  world.frame(0.01f);
  EXPECT_EQ(panel.transform().child(0)->gameObject().name(), "next");
}

TEST(Transform, ReparentingUnderADescendantIsRefused) {
  World world;
  GameObject& a = world.createObject("a");
  GameObject& b = world.createObject("b", &a.transform());
  log::Capture cap;
  EXPECT_FALSE(a.transform().setParent(&b.transform()));
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(cap.countErrors(), 1);
}

TEST(Transform, ReparentingUnderAnInactiveParentDisablesScripts) {
  struct Probe : Behaviour {
    int enables = 0, disables = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
  };
  World world;
  GameObject& hidden = world.createObject("hidden");
  hidden.setActive(false);
  GameObject& o = world.createObject("o");
  auto& p = o.addComponent<Probe>();
  o.transform().setParent(&hidden.transform());
  EXPECT_EQ(p.disables, 1);
  EXPECT_FALSE(o.activeInHierarchy());
  o.transform().setParent(nullptr);
  EXPECT_EQ(p.enables, 2);
}

// A write to a parent forgets only what its children keep, found through the children that were asked
// for a part. Whichever part was asked for, and however a child came to keep it (read once, read again
// after a change of its own, moved to another parent and back, destroyed), a move of the parent must
// reach every kept pose below it.
TEST(Transform, AMoveReachesEveryPoseKeptBelow) {
  auto reference = [](const Transform& t) {
    glm::mat4 m(1.0f);
    for (const Transform* p = &t; p; p = p->parent())
      m = glm::scale(glm::translate(glm::mat4(1.0f), p->localPosition()) * glm::mat4_cast(p->localRotation()),
                     p->localScale()) *
          m;
    return m;
  };
  const struct {
    const char* what;
    std::function<void(const Transform&)> read;
  } readers[] = {
      {"position", [](const Transform& t) { t.position(); }},
      {"rotation", [](const Transform& t) { t.rotation(); }},
      {"scale", [](const Transform& t) { t.lossyScale(); }},
      {"matrix", [](const Transform& t) { t.localToWorldMatrix(); }},
      {"pose", [](const Transform& t) { t.worldPose(); }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.what);
    World world;
    Transform& car = world.createObject("car").transform();
    Transform& garage = world.createObject("garage").transform();
    garage.setLocalPosition({-5, 0, 3});
    garage.setLocalEulerAngles({0, 30, 0});
    Transform* parts[3];
    for (int i = 0; i < 3; ++i) {
      parts[i] = &world.createObject("part", &car).transform();
      parts[i]->setLocalPosition({1.0f + i, 0.5f * i, -2.0f + i});
      parts[i]->setLocalEulerAngles({10.0f * i, 40.0f - 15.0f * i, 5.0f});
    }
    Transform& a = *parts[0];
    Transform& b = *parts[1];
    Transform& seat = world.createObject("seat", &b).transform();
    seat.setLocalPosition({0.3f, 0.8f, 0.1f});
    seat.setLocalEulerAngles({0, 90, 0});
    seat.setLocalScale({1, 2, 1});
    std::vector<const Transform*> watched = {&a, &b, parts[2], &seat};
    int moves = 0;
    auto moveCarAndCheck = [&](const char* after) {
      SCOPED_TRACE(after);
      ++moves;
      car.setLocalPosition({0.5f * moves, 0, -1.0f * moves});
      car.setLocalEulerAngles({0, 25.0f * moves, 3.0f * moves});
      for (const Transform* t : watched) {
        const glm::mat4 want = reference(*t);
        expectNear(t->position(), glm::vec3(want[3]));
        expectNear(t->forward(), glm::normalize(glm::vec3(want[2])));
        expectNear(glm::vec3(t->localToWorldMatrix()[0]), glm::vec3(want[0]));
      }
    };
    const struct {
      const char* what;
      std::function<void()> before;
    } steps[] = {
        {"a grandchild read", [&] { reader.read(seat); }},
        {"a child read, changed and read again",
         [&] {
           reader.read(a);
           a.setLocalPosition(a.localPosition() + glm::vec3(0, 1, 0));
           reader.read(a);
         }},
        {"a child above a read grandchild changed, the grandchild read again",
         [&] {
           reader.read(seat);
           b.setLocalEulerAngles({5, 5, 5});
           reader.read(seat);
         }},
        {"a read child moved to another parent and back",
         [&] {
           reader.read(seat);
           b.setParent(&garage, false);
           garage.setLocalPosition({-4, 1, 3});
           const glm::mat4 want = reference(seat);
           expectNear(seat.position(), glm::vec3(want[3]));
           b.setParent(&car, false);
           reader.read(seat);
         }},
        {"a read child destroyed",
         [&] {
           reader.read(*parts[2]);
           reader.read(a);
           world.destroy(parts[2]->gameObject());
           watched.erase(watched.begin() + 2);
           world.frame(0.01f);
         }},
    };
    moveCarAndCheck("nothing read");
    for (const auto& s : steps) {
      s.before();
      moveCarAndCheck(s.what);
      // Everything below was read by the check; the next move must reach all of it.
      moveCarAndCheck(s.what);
    }
  }
}

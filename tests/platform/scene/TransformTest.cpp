#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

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

#include "platform/vehicle/CarController.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "platform/core/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/World.hpp"

using namespace platform;
using namespace platform::vehicle;

namespace {

constexpr float kStep = 0.02f;

// Counts collision reports on the car: a car on its wheels never touches the ground with its body.
class Touches : public Behaviour {
 public:
  int count = 0;
  void onCollisionEnter(const Collision&) override { ++count; }
};

// A car on a large flat ground, settled on its wheels.
struct Track {
  World world;
  GameObject* car = nullptr;
  CarController* controller = nullptr;
  Rigidbody* body = nullptr;
  Touches* touches = nullptr;

  Track() {
    GameObject& ground = world.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>(BoxCollider::Definition{{6000, 1, 6000}});
    car = &world.createObject("car");
    car->transform().setPosition({0, 0.45f, 0});
    controller = &car->addComponent<CarController>();
    body = car->getComponent<Rigidbody>();
    touches = &car->addComponent<Touches>();
    run(1.5f);
  }
  // Runs `seconds` of frames of one physics step each; `each` runs before every frame.
  void run(float seconds, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < frames; ++i) {
      if (each) each();
      world.frame(kStep);
    }
  }
  // Seconds until `done` holds (checked after each frame), or -1 within `limit`.
  float timeUntil(const std::function<bool()>& done, float limit) {
    for (int i = 1; i <= static_cast<int>(limit / kStep); ++i) {
      world.frame(kStep);
      if (done()) return static_cast<float>(i) * kStep;
    }
    return -1.0f;
  }
  glm::vec3 position() const { return car->transform().position(); }
  void drive(float steer, float gas, float brake, bool handbrake = false) {
    controller->setInputs({steer, gas, brake, handbrake});
  }
};

float flatDistance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

TEST(CarController, RestsOnItsWheelsAndTellsAnAutomaticDriverItsGeometry) {
  Track t;
  EXPECT_NEAR(t.position().y, 0.0f, 0.05f) << "the origin sits on the ground";
  EXPECT_LT(t.controller->speedKmh(), 0.1f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(t.controller->wheelWorldPosition(i).y, 0.31f, 0.03f);
  EXPECT_FLOAT_EQ(t.controller->wheelbase(), 2.5f);
  EXPECT_FLOAT_EQ(t.controller->maxSteerAngleLowSpeed(), 33.0f);
  EXPECT_FLOAT_EQ(t.controller->steerLimit(5.0f), 33.0f);
  EXPECT_LT(t.controller->steerLimit(60.0f), 25.0f);
  EXPECT_FLOAT_EQ(t.controller->steerLimit(150.0f), 9.0f);
  const auto wheels = t.controller->wheelPositions();
  EXPECT_FLOAT_EQ(wheels[0].z - wheels[2].z, 2.5f);
  EXPECT_LT(wheels[0].x, 0.0f);
  EXPECT_GT(wheels[1].x, 0.0f);
  EXPECT_FLOAT_EQ(t.body->mass(), 1200.0f);
  EXPECT_EQ(t.touches->count, 0);
}

TEST(CarController, AStoppedEngineGivesNoMotionUntilItIsToggled) {
  Track t;
  EXPECT_FALSE(t.controller->engineRunning());
  const glm::vec3 start = t.position();
  t.run(3.0f, [&] { t.drive(0, 1, 0); });
  EXPECT_LT(flatDistance(t.position(), start), 0.01f);
  EXPECT_LT(t.controller->speedKmh(), 0.1f);
  EXPECT_EQ(t.controller->gear(), 0);

  t.controller->toggleEngine();
  ASSERT_TRUE(t.controller->engineRunning());
  t.run(2.0f, [&] { t.drive(0, 1, 0); });
  EXPECT_GT(t.position().z - start.z, 3.0f) << "full gas drives forward once the engine runs";

  t.controller->toggleEngine();
  EXPECT_FALSE(t.controller->engineRunning());
  const float coasting = t.controller->speedKmh();
  t.run(1.0f, [&] { t.drive(0, 1, 0); });
  EXPECT_LT(t.controller->speedKmh(), coasting) << "no drive torque once stopped";
}

TEST(CarController, FullGasReaches30KmhInAPlausibleTimeAndSpeedReadsVelocityTimes3Point6) {
  Track t;
  t.controller->toggleEngine();
  t.drive(0, 1, 0);
  const float to30 = t.timeUntil([&] { return t.controller->speedKmh() >= 30.0f; }, 10.0f);
  EXPECT_GT(to30, 1.5f);
  EXPECT_LT(to30, 4.0f);

  // The reading against the distance actually covered in one step.
  const glm::vec3 before = t.position();
  const float reading = t.controller->speedKmh();
  t.run(kStep);
  const float measured = glm::length(t.position() - before) / kStep * 3.6f;
  EXPECT_NEAR(reading, measured, 0.05f * measured);
  EXPECT_FLOAT_EQ(t.controller->speedKmh(), glm::length(t.body->velocity()) * 3.6f);

  t.run(40.0f, [&] { t.drive(0, 1, 0); });
  EXPECT_GT(t.controller->speedKmh(), 110.0f);
  EXPECT_LT(t.controller->speedKmh(), 123.0f);
  EXPECT_GE(t.controller->gear(), 4) << "the box has shifted up";
  EXPECT_EQ(t.touches->count, 0);
}

TEST(CarController, BrakingStopsTheCarInAPlausibleDistance) {
  Track t;
  t.controller->toggleEngine();
  ASSERT_GT(t.timeUntil(
                [&] {
                  t.drive(0, 1, 0);
                  return t.controller->speedKmh() >= 50.0f;
                },
                15.0f),
            0.0f);
  const glm::vec3 from = t.position();
  t.drive(0, 0, 1);
  const float stopTime = t.timeUntil([&] { return t.controller->speedKmh() < 0.5f; }, 10.0f);
  EXPECT_GT(stopTime, 1.0f);
  EXPECT_LT(stopTime, 3.5f);
  const float distance = flatDistance(t.position(), from);
  EXPECT_GT(distance, 9.0f);  // 13.9 m/s at about 0.75 g: 13 m
  EXPECT_LT(distance, 22.0f);
  EXPECT_EQ(t.controller->direction(), CarController::Direction::Drive)
      << "still in drive right after stopping";
  EXPECT_EQ(t.touches->count, 0);
}

TEST(CarController, FullSteeringLockTurnsACircleOfPlausibleRadius) {
  struct Case {
    float steer;
    float yawSign;
  };
  for (const Case c : {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}}) {
    SCOPED_TRACE(c.steer);
    Track t;
    t.controller->toggleEngine();
    t.run(6.0f, [&] { t.drive(c.steer, 0.35f, 0); });
    // Over one more stretch of steady turning: radius from the ends of the path's diameter.
    glm::vec2 lo(1e9f), hi(-1e9f);
    t.run(10.0f, [&] {
      t.drive(c.steer, 0.35f, 0);
      const glm::vec3 p = t.position();
      lo = glm::min(lo, glm::vec2(p.x, p.z));
      hi = glm::max(hi, glm::vec2(p.x, p.z));
    });
    const float speed = t.controller->speedKmh();
    EXPECT_GT(speed, 4.0f);
    EXPECT_LT(speed, 20.0f) << "a parking crawl";
    const glm::vec2 diameter = hi - lo;
    ASSERT_NEAR(diameter.x, diameter.y, 0.5f) << "a full circle was driven";
    const float radius = (diameter.x + diameter.y) * 0.25f;
    EXPECT_GT(radius, 3.5f);  // a small hatchback turns in about 10 m kerb to kerb
    EXPECT_LT(radius, 6.0f);
    EXPECT_GT(t.body->angularVelocity().y * c.yawSign, 0.5f) << "positive steering turns right";
    EXPECT_NEAR(t.controller->appliedSteering(), c.steer, 0.05f);
    // The wheels show it: in the car's frame each axle stays level however far the wheel has rolled,
    // the front ones turned the way of the steering, the rear ones straight.
    auto axle = [&](int i) {
      return glm::inverse(t.car->transform().rotation()) * t.controller->wheelWorldRotation(i) *
             glm::vec3(1, 0, 0);
    };
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const glm::vec3 a = axle(i);
      const float yaw = glm::degrees(std::atan2(-a.z, a.x));
      EXPECT_NEAR(a.y, 0.0f, 1e-3f);
      if (i < 2) {
        EXPECT_GT(yaw * c.yawSign, 9.0f);
        EXPECT_LT(yaw * c.yawSign, 45.0f);  // the inner wheel turns further
      } else {
        EXPECT_NEAR(yaw, 0.0f, 0.01f);
      }
    }
  }
}

TEST(CarController, HoldingTheBrakeAtAStandstillReversesAndGasDrivesForwardAgain) {
  Track t;
  t.controller->toggleEngine();
  const float start = t.position().z;
  t.run(3.0f, [&] { t.drive(0, 0, 1); });
  EXPECT_EQ(t.controller->direction(), CarController::Direction::Reverse);
  EXPECT_EQ(t.controller->gear(), -1);
  EXPECT_LT(t.controller->forwardSpeed(), -2.0f);
  EXPECT_LT(t.position().z, start - 2.0f);
  t.run(10.0f, [&] { t.drive(0, 0, 1); });
  EXPECT_LT(t.controller->speedKmh(), 26.0f) << "reverse is governed";

  // Gas while rolling backward brakes first, then drives forward from the standstill.
  t.run(2.0f, [&] { t.drive(0, 1, 0); });
  t.run(3.0f, [&] { t.drive(0, 1, 0); });
  EXPECT_EQ(t.controller->direction(), CarController::Direction::Drive);
  EXPECT_GT(t.controller->forwardSpeed(), 2.0f);
}

TEST(CarController, TheSameInputsGiveTheSameFinalPose) {
  auto runOnce = [](float steerBias) {
    Track t;
    t.controller->toggleEngine();
    int frame = 0;
    t.run(8.0f, [&] {
      const float s = static_cast<float>(frame++) * kStep;
      t.drive(std::sin(s) * 0.8f + steerBias, s < 5.0f ? 0.7f : 0.0f, s >= 6.0f ? 0.6f : 0.0f, s > 7.0f);
    });
    return std::pair{t.position(), t.car->transform().rotation()};
  };
  const auto first = runOnce(0.0f);
  const auto second = runOnce(0.0f);
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
  const auto other = runOnce(0.01f);
  EXPECT_NE(first.first, other.first) << "the pose does depend on the inputs";
}

TEST(CarController, NonFiniteInputsReadAsZero) {
  Track t;
  t.controller->toggleEngine();
  log::Capture cap;
  t.drive(NAN, INFINITY, 0.5f);
  EXPECT_EQ(cap.count("CarController on car: a driving input is not finite; it reads as 0"), 1);
  EXPECT_EQ(t.controller->inputs().steer, 0.0f);
  EXPECT_EQ(t.controller->inputs().gas, 0.0f);
  EXPECT_EQ(t.controller->inputs().brake, 0.5f);
  t.drive(3.0f, -2.0f, 7.0f);
  EXPECT_EQ(t.controller->inputs().steer, 1.0f);
  EXPECT_EQ(t.controller->inputs().gas, 0.0f);
  EXPECT_EQ(t.controller->inputs().brake, 1.0f);
}

TEST(CarController, WheelModelsSitOnTheWheelsWhereverTheyHangAndFollowAMovedParent) {
  // Where the four wheel models hang: all under a model frame that is moved and turned under the car
  // (as the game's car model is), or one right under the car, one outside it, one under a scaled frame.
  enum class Layout { UnderAModel, Mixed };
  for (const Layout layout : {Layout::UnderAModel, Layout::Mixed}) {
    SCOPED_TRACE(layout == Layout::UnderAModel ? "under a model" : "mixed");
    Track t;
    GameObject& model = t.world.createObject("model", &t.car->transform());
    model.transform().setLocalPosition({0.1f, 0.2f, -0.3f});
    model.transform().setLocalEulerAngles({0.0f, 12.0f, 3.0f});
    GameObject& scaled = t.world.createObject("scaled", &t.car->transform());
    scaled.transform().setLocalScale({1.0f, 2.0f, 1.0f});
    Transform* mixed[] = {&model.transform(), &t.car->transform(), nullptr, &scaled.transform()};
    GameObject* wheels[4];
    for (int i = 0; i < 4; ++i) {
      wheels[i] = &t.world.createObject("w" + std::to_string(i),
                                        layout == Layout::UnderAModel ? &model.transform() : mixed[i]);
      t.controller->setWheelObject(i, wheels[i]);
    }
    t.controller->toggleEngine();

    auto expectOnTheWheels = [&](const char* when) {
      t.world.prepareDraw();  // as a window does before it draws
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string(when) + ", wheel " + std::to_string(i));
        const auto [position, rotation] = t.controller->wheelWorldPose(i);
        const Transform& w = wheels[i]->transform();
        EXPECT_LT(glm::length(w.position() - position), 1e-4f);
        EXPECT_GT(std::abs(glm::dot(w.rotation(), rotation)), 1.0f - 1e-6f);
      }
    };
    t.run(2.0f, [&] { t.drive(0.7f, 0.5f, 0); });
    ASSERT_GT(t.controller->speedKmh(), 3.0f);
    EXPECT_TRUE(sameBits(wheels[0]->transform().localPosition(), glm::vec3(0.0f)))
        << "frames that nobody draws leave the models alone";
    expectOnTheWheels("turning");

    // The wheels' parent frame is worked out anew each time they are placed.
    model.transform().setLocalPosition({-0.2f, 0.0f, 0.4f});
    model.transform().setLocalEulerAngles({5.0f, -20.0f, 0.0f});
    t.run(kStep, [&] { t.drive(-0.5f, 0.5f, 0); });
    expectOnTheWheels("after the model frame moved");
  }
}

TEST(CarController, TheFrontWheelsFollowEveryChangeOfTheSteeringAndHoldWhileItHolds) {
  Track t;
  t.controller->toggleEngine();
  // The front wheels' turn about the car's up axis, degrees (positive to the right).
  auto wheelYaw = [&](int i) {
    const glm::vec3 a = glm::inverse(t.car->transform().rotation()) * t.controller->wheelWorldRotation(i) *
                        glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(-a.z, a.x));
  };
  struct Case {
    float steer;
    float sign;
  };
  // Full lock both ways, straight, and part lock: each held long enough for the rate limit to settle.
  for (const Case c :
       {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}, Case{0.0f, 0.0f}, Case{0.4f, 1.0f}, Case{1.0f, 1.0f}}) {
    SCOPED_TRACE(c.steer);
    t.run(1.0f, [&] { t.drive(c.steer, 0.0f, 0.0f, true); });
    const float left = wheelYaw(0), right = wheelYaw(1);
    if (c.sign == 0.0f) {
      EXPECT_NEAR(left, 0.0f, 0.01f);
      EXPECT_NEAR(right, 0.0f, 0.01f);
      continue;
    }
    const float limit = t.controller->steerLimit(t.controller->speedKmh());
    const float inner = c.sign > 0 ? right : left, outer = c.sign > 0 ? left : right;
    EXPECT_GT(inner * c.sign, outer * c.sign) << "the inner wheel turns further";
    EXPECT_GT(outer * c.sign, 0.0f);
    // The mean of the two is about the steering angle asked for.
    EXPECT_NEAR((inner + outer) * 0.5f, c.steer * limit, 0.1f * limit);
    t.run(0.2f, [&] { t.drive(c.steer, 0.0f, 0.0f, true); });
    EXPECT_NEAR(wheelYaw(0), left, 1e-3f) << "held steering, held wheels";
    EXPECT_NEAR(wheelYaw(1), right, 1e-3f);
  }
}

TEST(CarController, WhatADriverReadsIsWhatTheSeparateCallsGiveWhileTheCarTurnsAndIsMoved) {
  Track t;
  t.controller->toggleEngine();
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  auto expectAsTheCalls = [&](const std::string& when) {
    SCOPED_TRACE(when);
    const glm::vec3 axis = t.controller->forwardAxis(), fresh = t.car->transform().forward();
    EXPECT_TRUE(same(axis.x, fresh.x) && same(axis.y, fresh.y) && same(axis.z, fresh.z));
    const CarController::Motion m = t.controller->motion(axis);
    EXPECT_TRUE(same(m.forwardSpeed, t.controller->forwardSpeed(fresh)));
    EXPECT_TRUE(same(m.speedKmh, t.controller->speedKmh()));
    EXPECT_TRUE(same(m.steerLimitDegrees, t.controller->steerLimit(t.controller->speedKmh())));
  };
  // Turning under the physics, read every step.
  for (int i = 0; i < 60; ++i) {
    t.run(kStep, [&] { t.drive(1.0f, 0.6f, 0.0f); });
    expectAsTheCalls("step " + std::to_string(i));
  }
  EXPECT_GT(t.controller->speedKmh(), 5.0f);
  // Turned by hand between two reads, and read twice without a change.
  t.car->transform().setEulerAngles({0.0f, 70.0f, 0.0f});
  expectAsTheCalls("turned by hand");
  expectAsTheCalls("read again");
  // Under a parent that turns: the car's own values stay, its world axis changes.
  GameObject& carrier = t.world.createObject("carrier");
  t.car->transform().setParent(&carrier.transform(), false);
  t.controller->forwardAxis();
  carrier.transform().setEulerAngles({0.0f, -40.0f, 0.0f});
  expectAsTheCalls("parent turned");
  // Back at the root with the local values it had there: the axis is the local rotation's again.
  t.car->transform().setParent(nullptr, false);
  expectAsTheCalls("back at the root");
}

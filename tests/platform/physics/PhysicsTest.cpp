#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;

// Writes every physics report it gets as "<what> <other object>" with the step it came in.
class Reports : public Behaviour {
 public:
  struct Entry {
    std::string what;
    long step;
  };
  std::vector<Entry> entries;
  std::vector<Collision> enters;  // copies; pointers inside are only compared, never followed later

  void onTriggerEnter(Collider& other) override { note("triggerEnter", other); }
  void onTriggerStay(Collider& other) override { note("triggerStay", other); }
  void onTriggerExit(Collider& other) override { note("triggerExit", other); }
  void onCollisionEnter(const Collision& c) override {
    note("collisionEnter", *c.collider);
    enters.push_back(c);
  }
  void onCollisionExit(const Collision& c) override { note("collisionExit", *c.collider); }

  // The entries with runs of equal texts folded into one, e.g. {"triggerEnter x", "triggerStay x", ...}.
  std::vector<std::string> sequence() const {
    std::vector<std::string> out;
    for (const auto& e : entries)
      if (out.empty() || out.back() != e.what) out.push_back(e.what);
    return out;
  }
  long count(const std::string& what) const {
    return std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.what == what; });
  }

 private:
  void note(const char* what, Collider& other) {
    entries.push_back(
        {std::string(what) + " " + other.gameObject().name(), PhysicsWorld::of(world()).stepCount()});
  }
};

// A world with helpers to put things in it.
struct Scene {
  World world;
  PhysicsWorld& physics = PhysicsWorld::of(world);

  // One frame of exactly one physics step.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  GameObject& box(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>(BoxCollider::Definition{size, {}, trigger});
    return o;
  }
  GameObject& ball(const std::string& name, glm::vec3 position, float radius, bool gravity = true) {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.addComponent<SphereCollider>(SphereCollider::Definition{radius, {}, false});
    Rigidbody::Definition body;
    body.useGravity = gravity;
    o.addComponent<Rigidbody>(body);
    return o;
  }
  GameObject& ground(int layer = 0) {
    GameObject& g = box("ground", {0, -0.5f, 0}, {40, 1, 40});
    g.setLayer(layer);
    return g;
  }
};

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// A dynamic ball flies through a static trigger, and a kinematic trigger is carried through a static
// box by its transform: both sides hear enter, one stay in every step of the overlap, then exit.
TEST(Physics, TriggerEnterStayAndExitFollowAMoveThroughATrigger) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;  // makes "mover" (starting at z = -3) and "zone" (at the origin)
    std::function<void(Scene&)> eachFrame;
  };
  const std::vector<Case> cases = {
      {"dynamic ball through a static trigger",
       [](Scene& t) {
         t.box("zone", {0, 0, 0}, {2, 2, 2}, true);
         t.ball("mover", {0, 0, -3}, 0.25f, false).getComponent<Rigidbody>()->setVelocity({0, 0, 5});
       },
       [](Scene&) {}},
      {"kinematic trigger carried through a static box",
       [](Scene& t) {
         t.box("zone", {0, 0, 0}, {2, 2, 2}, false);
         GameObject& mover = t.ball("mover", {0, 0, -3}, 0.25f, false);
         mover.getComponent<SphereCollider>()->setTrigger(true);
         mover.getComponent<Rigidbody>()->setKinematic(true);
       },
       [](Scene& t) {
         t.world.find("mover")->transform().translate({0, 0, 0.1f});
       }},
      // Halfway through, the capsule lies wholly inside the box: the overlap holds while the shapes'
      // cores interpenetrate, not only while their surfaces cross.
      {"kinematic capsule trigger carried through a static box",
       [](Scene& t) {
         t.box("zone", {0, 0, 0}, {2, 2, 2}, false);
         GameObject& mover = t.world.createObject("mover");
         mover.transform().setPosition({0, 0, -3});
         mover.addComponent<CapsuleCollider>(
             CapsuleCollider::Definition{0.25f, 1.0f, CapsuleCollider::Axis::Y, {}, true});
         Rigidbody::Definition body;
         body.isKinematic = true;
         mover.addComponent<Rigidbody>(body);
       },
       [](Scene& t) {
         t.world.find("mover")->transform().translate({0, 0, 0.1f});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene t;
    c.build(t);
    auto& moverLog = t.world.find("mover")->addComponent<Reports>();
    auto& zoneLog = t.world.find("zone")->addComponent<Reports>();
    float enterZ = NAN, exitZ = NAN;
    for (int i = 0; i < 80; ++i) {
      c.eachFrame(t);
      const std::size_t before = moverLog.entries.size();
      t.steps(1);
      for (std::size_t k = before; k < moverLog.entries.size(); ++k) {
        const float z = t.world.find("mover")->transform().position().z;
        if (moverLog.entries[k].what == "triggerEnter zone") enterZ = z;
        if (moverLog.entries[k].what == "triggerExit zone") exitZ = z;
      }
    }
    EXPECT_EQ(moverLog.sequence(),
              (std::vector<std::string>{"triggerEnter zone", "triggerStay zone", "triggerExit zone"}));
    EXPECT_EQ(zoneLog.sequence(),
              (std::vector<std::string>{"triggerEnter mover", "triggerStay mover", "triggerExit mover"}));
    // One stay per step, from the entering step to the step before the exit.
    std::vector<long> stays;
    long enterStep = -1, exitStep = -1;
    for (const auto& e : moverLog.entries) {
      if (e.what == "triggerStay zone") stays.push_back(e.step);
      if (e.what == "triggerEnter zone") enterStep = e.step;
      if (e.what == "triggerExit zone") exitStep = e.step;
    }
    ASSERT_FALSE(stays.empty());
    EXPECT_EQ(stays.front(), enterStep);
    EXPECT_EQ(stays.back(), exitStep - 1);
    EXPECT_EQ(static_cast<long>(stays.size()), exitStep - enterStep);
    // The surfaces meet at z = -1.25 and part at z = 1.25 (one step of 0.1 m of slack for when they are
    // seen).
    EXPECT_NEAR(enterZ, -1.2f, 0.15f);
    EXPECT_NEAR(exitZ, 1.3f, 0.15f);
    EXPECT_EQ(moverLog.count("triggerStay zone"), zoneLog.count("triggerStay mover"));
  }
}

// Steps that find the same overlaps as the step before report only stays; one that finds as many
// overlaps but not the same ones must still tell the pair that ended from the one that began.
TEST(Physics, AnOverlapThatTakesThePlaceOfAnotherIsAnExitAndAnEnter) {
  Scene s;
  s.box("zone", {0, 0, 0}, {2, 2, 2}, true);
  GameObject& first = s.ball("first", {0, 0, 0}, 0.25f, false);
  GameObject& second = s.ball("second", {10, 0, 0}, 0.25f, false);
  first.getComponent<Rigidbody>()->setKinematic(true);
  second.getComponent<Rigidbody>()->setKinematic(true);
  auto& zoneLog = s.world.find("zone")->addComponent<Reports>();
  s.steps(3);
  ASSERT_EQ(zoneLog.sequence(), (std::vector<std::string>{"triggerEnter first", "triggerStay first"}));

  first.transform().setPosition({10, 0, 0});
  second.transform().setPosition({0, 0, 0});
  const std::size_t before = zoneLog.entries.size();
  s.steps(2);
  std::vector<std::string> after;
  for (std::size_t k = before; k < zoneLog.entries.size(); ++k) after.push_back(zoneLog.entries[k].what);
  EXPECT_EQ(after, (std::vector<std::string>{"triggerExit first", "triggerEnter second", "triggerStay second",
                                             "triggerStay second"}));
}

// A side is looked at when its turn comes: a script added by an earlier report of the same step, to an
// object that had none, hears the later reports of that step.
// The same two objects keep meeting while one of them turns from trigger to solid and back: the kind
// of their reports follows each switch at once.
TEST(Physics, ATriggerTurnedSolidAndBackChangesTheKindOfItsReports) {
  Scene s;
  GameObject& zone = s.box("zone", {0, 0, 0}, {2, 2, 2}, true);
  GameObject& ball = s.ball("ball", {0, 0.9f, 0}, 0.25f, false);
  auto& heard = ball.addComponent<Reports>();
  s.steps(3);
  zone.getComponent<BoxCollider>()->setTrigger(false);
  s.steps(3);
  zone.getComponent<BoxCollider>()->setTrigger(true);
  s.steps(3);
  EXPECT_EQ(heard.sequence(),
            (std::vector<std::string>{"triggerEnter zone", "triggerStay zone", "collisionEnter zone",
                                      "triggerExit zone", "collisionExit zone", "triggerEnter zone",
                                      "triggerStay zone"}));
}

TEST(Physics, AScriptAddedByAnEarlierReportHearsTheLaterOnesOfTheStep) {
  struct Recruiter : Behaviour {
    GameObject* recruit = nullptr;
    Reports* added = nullptr;
    void onTriggerStay(Collider&) override {
      if (!added) added = &recruit->addComponent<Reports>();
    }
  };
  Scene s;
  s.box("zone", {0, 0, 0}, {2, 2, 2}, true);
  GameObject& scout = s.ball("scout", {0, 0, 0}, 0.25f, false);
  s.box("far zone", {10, 0, 0}, {2, 2, 2}, true);
  GameObject& late = s.ball("late", {10, 0, 0}, 0.25f, false);
  for (GameObject* o : {&scout, &late}) o->getComponent<Rigidbody>()->setKinematic(true);
  auto& recruiter = scout.addComponent<Recruiter>();
  recruiter.recruit = &late;
  s.steps(2);
  ASSERT_NE(recruiter.added, nullptr);
  ASSERT_EQ(recruiter.added->entries.size(), 3u);
  EXPECT_EQ(recruiter.added->entries[0].what, "triggerEnter far zone");
  EXPECT_EQ(recruiter.added->entries[1].what, "triggerStay far zone");
  EXPECT_EQ(recruiter.added->entries[0].step, 1);
  EXPECT_EQ(recruiter.added->entries[1].step, 1);
  EXPECT_EQ(recruiter.added->entries[2].what, "triggerStay far zone");
  EXPECT_EQ(recruiter.added->entries[2].step, 2);
}

TEST(Physics, CollisionReportsCarryContactPointsAndTheLayerMatrixKeepsPairsApart) {
  Scene s;
  auto& world = s.world;
  auto& physics = s.physics;
  s.ground(9);
  physics.setLayerCollision(10, 9, false);
  GameObject& landing = s.box("landing", {0, 2, 0}, {1, 1, 1});
  landing.setLayer(8);
  landing.addComponent<Rigidbody>();
  GameObject& ghost = s.box("ghost", {5, 2, 0}, {1, 1, 1});
  ghost.setLayer(10);
  ghost.addComponent<Rigidbody>();
  auto& landingLog = landing.addComponent<Reports>();
  auto& ghostLog = ghost.addComponent<Reports>();
  auto& groundLog = world.find("ground")->addComponent<Reports>();
  s.steps(100);

  ASSERT_EQ(landingLog.sequence(), std::vector<std::string>{"collisionEnter ground"});
  const Collision& hit = landingLog.enters.front();
  EXPECT_EQ(hit.gameObject, world.find("ground"));
  EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    EXPECT_LE(std::abs(p.point.x), 0.55f);
    EXPECT_GT(p.normal.y, 0.95f) << "from the ground toward the box";
    EXPECT_LE(p.separation, 0.005f);
    EXPECT_EQ(p.thisCollider, landing.getComponent<BoxCollider>());
  }
  ASSERT_EQ(groundLog.enters.size(), 1u);
  EXPECT_EQ(groundLog.enters.front().gameObject, &landing);
  EXPECT_LT(groundLog.enters.front().contacts.front().normal.y, -0.95f);
  EXPECT_NEAR(landing.transform().position().y, 0.5f, 0.03f);

  EXPECT_TRUE(ghostLog.entries.empty());
  EXPECT_LT(ghost.transform().position().y, -5.0f) << "layers 9 and 10 pass through each other";
}

TEST(Physics, TheKinematicSwitchFreezesAMovingBodyAtOnce) {
  Scene s;
  auto& physics = s.physics;
  GameObject& thrown = s.ball("thrown", {0, 10, 0}, 0.5f);
  auto& body = *thrown.getComponent<Rigidbody>();
  body.setVelocity({3, 0, 0});
  s.steps(10);
  ASSERT_GT(thrown.transform().position().x, 0.5f);
  body.setKinematic(true);
  const glm::vec3 frozen = thrown.transform().position();
  s.steps(10);
  EXPECT_EQ(thrown.transform().position(), frozen);
  EXPECT_EQ(body.velocity(), glm::vec3(0.0f));

  // A kinematic body follows its object: a ray finds it where the object was put.
  thrown.transform().setPosition({20, 10, 0});
  s.steps(1);
  auto hit = physics.raycast({20, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 10.5f, 1e-3f);

  // Made dynamic again, it starts from rest and falls.
  body.setKinematic(false);
  s.steps(1);
  EXPECT_EQ(body.velocity().x, 0.0f);
  EXPECT_LT(body.velocity().y, 0.0f);
}

TEST(Physics, StaticCollidersFollowTheirObjects) {
  Scene s;
  GameObject& level = s.world.createObject("level");
  GameObject& gate = s.world.createObject("gate", &level.transform());
  gate.addComponent<BoxCollider>(BoxCollider::Definition{{1, 1, 1}});
  auto hitX = [&](float x) {
    auto hit = s.physics.raycast({x, 10, 0}, {0, -1, 0}, 20.0f);
    return hit && hit->collider->gameObject().name() == "gate";
  };
  // While it moves it is followed in every step; after a long rest, moving it or its parent too.
  for (int i = 1; i <= 10; ++i) {
    gate.transform().setLocalPosition({static_cast<float>(i), 0, 0});
    s.steps(1);
    ASSERT_TRUE(hitX(static_cast<float>(i))) << "step " << i;
  }
  for (Transform* moved : {&gate.transform(), &level.transform()}) {
    SCOPED_TRACE(moved->gameObject().name());
    s.steps(100);
    const float x = gate.transform().position().x + 5.0f;
    moved->translate({5, 0, 0});
    s.steps(1);
    EXPECT_TRUE(hitX(x));
    EXPECT_FALSE(hitX(x - 5.0f));
  }
}

// Level geometry that has rested for seconds is followed in the very next step after any change that
// moves it into a probe's way or lets it meet the probe: a move of itself or of a parent two levels
// up, a re-parent, a layer change, an activation. A ray would bring the world up to date itself, so the
// step's own report tells: the probe (a kinematic trigger) hears the gate enter in that step.
TEST(Physics, ARestingStaticColliderFollowsAChangeInTheNextStep) {
  struct Case {
    const char* name;
    glm::vec3 gateAt;  // the gate's local position under "shelf", the probe stands at x = 5
    int gateLayer;
    bool gateActive;
    std::function<void(GameObject& site, GameObject& shelf, GameObject& gate, GameObject& elsewhere)> change;
  };
  const std::vector<Case> cases = {
      {"its own move",
       {0, 0, 0},
       0,
       true,
       [](GameObject&, GameObject&, GameObject& gate, GameObject&) {
         gate.transform().translate({5, 0, 0});
       }},
      {"a move two levels up",
       {0, 0, 0},
       0,
       true,
       [](GameObject& site, GameObject&, GameObject&, GameObject&) {
         site.transform().translate({5, 0, 0});
       }},
      {"a re-parent keeping its local pose",
       {0, 0, 0},
       0,
       true,
       [](GameObject&, GameObject&, GameObject& gate, GameObject& elsewhere) {
         gate.transform().setParent(&elsewhere.transform(), false);
       }},
      {"a layer change",
       {5, 0, 0},
       4,
       true,
       [](GameObject&, GameObject&, GameObject& gate, GameObject&) { gate.setLayer(0); }},
      {"an activation",
       {5, 0, 0},
       0,
       false,
       [](GameObject&, GameObject&, GameObject& gate, GameObject&) { gate.setActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.physics.setLayerCollision(4, 0, false);
    GameObject& site = s.world.createObject("site");
    GameObject& shelf = s.world.createObject("shelf", &site.transform());
    GameObject& gate = s.world.createObject("gate", &shelf.transform());
    gate.transform().setLocalPosition(c.gateAt);
    gate.setLayer(c.gateLayer);
    gate.addComponent<BoxCollider>(BoxCollider::Definition{{1, 1, 1}});
    gate.setActive(c.gateActive);
    GameObject& elsewhere = s.world.createObject("elsewhere");
    elsewhere.transform().setPosition({5, 0, 0});
    GameObject& probe = s.world.createObject("probe");
    probe.transform().setPosition({5, 0, 0});
    probe.addComponent<SphereCollider>(SphereCollider::Definition{0.3f, {}, true});
    probe.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true, .useGravity = false});
    auto& log = probe.addComponent<Reports>();
    s.steps(300);  // six seconds at rest
    ASSERT_EQ(log.count("triggerEnter gate"), 0);
    c.change(site, shelf, gate, elsewhere);
    const long changedAt = s.physics.stepCount();
    s.steps(1);
    ASSERT_EQ(log.count("triggerEnter gate"), 1);
    EXPECT_EQ(log.entries.front().step, changedAt + 1);
  }
}

// The pose a step writes back to a dynamic body's object is not a move of its own, but a script that
// puts the object back where it was before the step moves the body there (else the body would fall on
// from where the step left it).
TEST(Physics, ADynamicBodyPutBackWhereItWasBeforeAStepIsMovedThere) {
  Scene s;
  GameObject& ball = s.ball("ball", {0, 50, 0}, 0.5f);
  s.steps(30);  // falling at about 6 m/s: 0.12 m a step
  for (int round = 0; round < 3; ++round) {
    const glm::vec3 before = ball.transform().position();
    s.steps(1);
    const float after = ball.transform().position().y;
    ASSERT_LT(after, before.y - 0.1f);
    ball.transform().setPosition(before);
    s.steps(1);
    // From `before` again, one step of the same speed ends near `after`; from `after` it ends 0.12 m lower.
    EXPECT_NEAR(ball.transform().position().y, after, 0.02f) << "round " << round;
  }
}

// A kinematic body two levels under a holder is placed anew whichever level of its chain moves, one
// after another, back again, and in the same frame as another level's value written and put back.
TEST(Physics, AKinematicBodyFollowsAMoveOfEachLevelOfItsChain) {
  Scene s;
  GameObject& holder = s.world.createObject("holder");
  GameObject& arm = s.world.createObject("arm", &holder.transform());
  GameObject& gate = s.world.createObject("gate", &arm.transform());
  gate.addComponent<BoxCollider>(BoxCollider::Definition{{1, 1, 1}});
  gate.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true});
  Transform* levels[] = {&holder.transform(), &arm.transform(), &gate.transform()};
  auto hitAt = [&](float x) {
    auto hit = s.physics.raycast({x, 10, 0}, {0, -1, 0}, 20.0f);
    return hit && hit->collider->gameObject().name() == "gate";
  };
  s.steps(2);
  const struct {
    int moves;    // the level moved along x
    float by;     // how far
    int putBack;  // a level written away and back in the same frame, or -1
  } moves[] = {{0, 2, -1}, {1, 2, 0}, {1, -2, -1}, {2, 2, 1}, {2, -2, 0}, {0, -2, 2}, {0, 2, 1}};
  float x = 0.0f;
  for (const auto& m : moves) {
    SCOPED_TRACE("level " + std::to_string(m.moves));
    if (m.putBack >= 0) {
      Transform& t = *levels[m.putBack];
      const glm::vec3 at = t.localPosition();
      t.setLocalPosition(at + glm::vec3(0, 0, 5));
      t.setLocalPosition(at);
    }
    levels[m.moves]->setLocalPosition(levels[m.moves]->localPosition() + glm::vec3(m.by, 0, 0));
    x += m.by;
    s.steps(1);
    EXPECT_TRUE(hitAt(x));
    EXPECT_FALSE(hitAt(x - m.by));
  }
}

// A kinematic body riding on a dynamic one (a driver seated in a moving car) follows it step by step,
// though only the physics moves the dynamic one: it meets what lies in the way where the dynamic body
// has carried it.
TEST(Physics, AKinematicBodyRidingADynamicOneFollowsIt) {
  Scene s;
  s.box("zone", {6, 2, 0}, {1, 1, 1}, true);
  GameObject& cart = s.ball("cart", {0, 0, 0}, 0.25f, false);
  cart.getComponent<Rigidbody>()->setVelocity({5, 0, 0});
  GameObject& rider = s.world.createObject("rider", &cart.transform());
  rider.transform().setLocalPosition({0, 2, 0});
  rider.addComponent<SphereCollider>(SphereCollider::Definition{0.25f, {}, false});
  rider.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true, .useGravity = false});
  auto& log = rider.addComponent<Reports>();
  float enteredAt = NAN;
  for (int i = 0; i < 100 && std::isnan(enteredAt); ++i) {
    s.steps(1);
    if (log.count("triggerEnter zone") > 0) enteredAt = cart.transform().position().x;
  }
  // The shapes meet once the rider is 0.75 m short of the zone's centre (a step is 0.1 m).
  EXPECT_NEAR(enteredAt, 5.25f, 0.15f);
}

// A body's collider follows a move of its own object, of the level between it and the body, or of its
// centre in the next step, after quiet steps, for a solid and a trigger.
TEST(Physics, AMoveOfABodysColliderAfterQuietStepsIsFollowed) {
  for (const bool trigger : {false, true}) {
    for (const char* what : {"its object", "the level above it", "its centre"}) {
      SCOPED_TRACE(std::string(trigger ? "trigger, " : "solid, ") + what);
      Scene s;
      GameObject& cart = s.world.createObject("cart");
      cart.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true, .useGravity = false});
      GameObject& arm = s.world.createObject("arm", &cart.transform());
      GameObject& plank = s.world.createObject("plank", &arm.transform());
      auto& box = plank.addComponent<BoxCollider>(BoxCollider::Definition{{1, 1, 1}, {}, trigger});
      auto hitX = [&](float x) {
        auto hit = s.physics.raycast({x, 10, 0}, {0, -1, 0}, 20.0f, kAllLayers, TriggerQuery::Hit);
        return hit && hit->collider->gameObject().name() == "plank";
      };
      s.steps(10);
      ASSERT_TRUE(hitX(0.0f));
      const std::string kind = what;
      if (kind == "its object")
        plank.transform().setLocalPosition({4, 0, 0});
      else if (kind == "the level above it")
        arm.transform().setLocalPosition({4, 0, 0});
      else
        box.setCenter({4, 0, 0});
      s.steps(1);
      EXPECT_TRUE(hitX(4.0f));
      EXPECT_FALSE(hitX(0.0f));
    }
  }
}

// A collider of a body that changes its layer takes the new one in the next step, and again after
// the body was rebuilt for another reason.
TEST(Physics, ALayerChangeOfABodysColliderIsNoticed) {
  Scene s;
  GameObject& cart = s.world.createObject("cart");
  Rigidbody::Definition kinematic;
  kinematic.isKinematic = true;
  kinematic.useGravity = false;
  cart.addComponent<Rigidbody>(kinematic);
  GameObject& plank = s.world.createObject("plank", &cart.transform());
  plank.addComponent<BoxCollider>(BoxCollider::Definition{{2, 0.2f, 2}, {}, false});
  auto hitOn = [&](int layer) {
    auto h = s.physics.raycast({0, 10, 0}, {0, -1, 0}, 20.0f, layerBit(layer));
    return h && h->collider->gameObject().name() == "plank";
  };
  s.steps(5);
  ASSERT_TRUE(hitOn(0));
  for (int layer : {6, 2}) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    plank.setLayer(layer);
    s.steps(1);
    EXPECT_TRUE(hitOn(layer));
    EXPECT_FALSE(hitOn(0));
    // A second collider rebuilds the body; the first keeps its layer through it.
    if (layer == 6) plank.addComponent<SphereCollider>(SphereCollider::Definition{0.1f, {}, false});
    s.steps(3);
  }
}

TEST(Physics, RayCastsGiveTheClosestHitOnTheLayersOfTheMask) {
  Scene s;
  auto& physics = s.physics;
  s.box("near", {0, 0, 5}, {1, 1, 1}).setLayer(3);
  s.box("far", {0, 0, 10}, {1, 1, 1}).setLayer(5);
  s.box("zone", {0, 0, 2}, {1, 1, 1}, true);

  struct Case {
    std::uint32_t mask;
    TriggerQuery triggers;
    float maxDistance;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, TriggerQuery::Ignore, 100.0f, "near", 4.5f},
      {layerBit(5), TriggerQuery::Ignore, 100.0f, "far", 9.5f},
      {layerBit(3) | layerBit(5), TriggerQuery::Ignore, 100.0f, "near", 4.5f},
      {layerBit(7), TriggerQuery::Ignore, 100.0f, nullptr, 0.0f},
      {kAllLayers, TriggerQuery::Hit, 100.0f, "zone", 1.5f},
      {kAllLayers, TriggerQuery::Ignore, 4.0f, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "no hit");
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  }
}

TEST(Physics, BadInputWritesOneLineAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> act;  // leaves an object "bad"
    const char* line;
    std::function<void(Scene&, GameObject&)> check;  // what stayed as it was
  };
  const auto outOfWorld = [](Scene&, GameObject& bad) {
    EXPECT_FALSE(bad.getComponent<Collider>()->inSimulation());
  };
  const auto restsOnGround = [](Scene&, GameObject& bad) {
    EXPECT_NEAR(bad.transform().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(bad.transform().position().y, 0.5f, 0.03f);
  };
  const std::vector<Case> cases = {
      {"zero box",
       [](Scene& t) {
         t.box("bad", {0, 3, 0}, {0, 1, 1});
       },
       "BoxCollider on bad: size must be positive and finite", outOfWorld},
      {"negative resize",
       [](Scene& t) {
         t.box("bad", {0, 3, 0}, {1, 1, 1}).getComponent<BoxCollider>()->setSize({1, -1, 1});
       },
       "BoxCollider on bad: size must be positive and finite",
       [](Scene& t, GameObject& bad) {
         EXPECT_EQ(bad.getComponent<BoxCollider>()->size(), glm::vec3(1.0f));
         EXPECT_TRUE(t.physics.raycast({0, 10, 0}, {0, -1, 0}, 20.0f)->collider ==
                     bad.getComponent<Collider>());
       }},
      {"negative sphere",
       [](Scene& t) {
         t.world.createObject("bad").addComponent<SphereCollider>(SphereCollider::Definition{-1.0f});
       },
       "SphereCollider on bad: radius must be positive and finite", outOfWorld},
      {"mesh index out of range",
       [](Scene& t) {
         t.world.createObject("bad").addComponent<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                                                          {0, 1, 3}, false);
       },
       "MeshCollider on bad: mesh index out of range", outOfWorld},
      {"body without collider",
       [](Scene& t) {
         GameObject& o = t.world.createObject("bad");
         o.transform().setPosition({0, 3, 0});
         o.addComponent<Rigidbody>();
       },
       "Rigidbody on bad has no collider: it stays out of the physics world",
       [](Scene&, GameObject& bad) {
         EXPECT_EQ(bad.transform().position(), glm::vec3(0, 3, 0)) << "it does not fall";
         EXPECT_FALSE(bad.getComponent<Rigidbody>()->inSimulation());
       }},
      {"zero ray",
       [](Scene& t) {
         t.ball("bad", {0, 3, 0}, 0.5f);
         EXPECT_FALSE(t.physics.raycast({0, 1, 0}, {0, 0, 0}));
       },
       "Physics: a ray needs a finite origin, a non-zero finite direction and a distance", restsOnGround},
      {"non-finite force",
       [](Scene& t) {
         t.ball("bad", {0, 3, 0}, 0.5f).getComponent<Rigidbody>()->addForce({NAN, 0, 0});
       },
       "Rigidbody on bad: force must be finite", restsOnGround},
      {"non-finite velocity",
       [](Scene& t) {
         t.ball("bad", {0, 3, 0}, 0.5f).getComponent<Rigidbody>()->setVelocity({0, INFINITY, 0});
       },
       "Rigidbody on bad: velocity must be finite", restsOnGround},
      {"non-finite teleport",
       [](Scene& t) {
         GameObject& b = t.ball("bad", {0, 3, 0}, 0.5f);
         t.steps(1);
         b.transform().setPosition({NAN, 0, 0});
       },
       "Rigidbody on bad: its object's pose is not finite; the body keeps its last pose", restsOnGround},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene t;
    t.ground();
    log::Capture cap;
    c.act(t);
    t.steps(60);
    EXPECT_EQ(cap.count(c.line), 1);
    EXPECT_EQ(cap.countErrors(), 1);
    GameObject* bad = t.world.find("bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(finite(bad->transform().position()));
    if (auto* rb = bad->getComponent<Rigidbody>()) {
      EXPECT_TRUE(finite(rb->velocity()));
    }
    c.check(t, *bad);
  }
}

TEST(Physics, DeactivatedAndDestroyedObjectsLeaveTheWorld) {
  Scene s;
  auto& world = s.world;
  s.box("zone", {0, 0, 0}, {4, 4, 4}, true);
  GameObject& visitor = s.ball("visitor", {0, 0, 0}, 0.5f, false);
  auto& zoneLog = world.find("zone")->addComponent<Reports>();
  s.steps(3);
  ASSERT_EQ(zoneLog.count("triggerStay visitor"), 3);

  visitor.setActive(false);
  s.steps(3);
  EXPECT_EQ(zoneLog.count("triggerStay visitor"), 3) << "no stays while it is inactive";
  EXPECT_EQ(zoneLog.count("triggerExit visitor"), 0) << "leaving the world ends the pair quietly";
  visitor.setActive(true);
  s.steps(1);
  EXPECT_EQ(zoneLog.count("triggerEnter visitor"), 2) << "coming back is a new overlap";

  world.destroy(visitor);
  s.steps(3);
  EXPECT_EQ(zoneLog.count("triggerStay visitor"), 4);
  EXPECT_EQ(zoneLog.count("triggerExit visitor"), 0);

  // A box resting on a ground falls once the ground is deactivated.
  GameObject& floor = s.box("floor", {20, -0.5f, 0}, {4, 1, 4});
  GameObject& crate = s.box("crate", {20, 0.5f, 0}, {1, 1, 1});
  crate.addComponent<Rigidbody>();
  s.steps(20);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  floor.setActive(false);
  s.steps(50);
  EXPECT_LT(crate.transform().position().y, -2.0f);
}

TEST(Physics, ChildCollidersMoveWithTheBodyAboveAndTheirReportsReachBothObjects) {
  Scene s;
  auto& world = s.world;
  s.ground();
  GameObject& cart = world.createObject("cart");
  cart.transform().setPosition({0, 3, 0});
  cart.addComponent<Rigidbody>(Rigidbody::Definition{.mass = 5.0f});
  GameObject& hull = world.createObject("hull", &cart.transform());
  hull.transform().setLocalPosition({0, -0.25f, 0});
  hull.addComponent<BoxCollider>(BoxCollider::Definition{{2, 0.5f, 1}});
  auto& cartLog = cart.addComponent<Reports>();
  auto& hullLog = hull.addComponent<Reports>();
  auto& groundLog = world.find("ground")->addComponent<Reports>();
  s.steps(100);
  EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(hull.transform().position().y, 0.25f, 0.03f);
  EXPECT_EQ(cartLog.sequence(), std::vector<std::string>{"collisionEnter ground"});
  EXPECT_EQ(hullLog.sequence(), std::vector<std::string>{"collisionEnter ground"});
  ASSERT_EQ(groundLog.enters.size(), 1u);
  EXPECT_EQ(groundLog.enters.front().gameObject, &hull);
  EXPECT_EQ(groundLog.enters.front().rigidbody, cart.getComponent<Rigidbody>());

  // Setting the transform of a dynamic body's object teleports it; it then falls from there.
  cart.transform().setPosition({10, 4, 0});
  s.steps(1);
  EXPECT_NEAR(cart.transform().position().x, 10.0f, 1e-4f);
  EXPECT_GT(cart.transform().position().y, 3.9f);
  EXPECT_EQ(cartLog.count("collisionExit ground"), 1);
  s.steps(100);
  EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.03f);
}

// A collider's reports go to the body it moves with as of the last pass: moved under another body, they
// go there, and once its body is gone, to its own object only.
TEST(Physics, ReportsFollowAColliderToItsNewBody) {
  Scene s;
  auto& world = s.world;
  GameObject& zone = world.createObject("zone");
  zone.addComponent<BoxCollider>(BoxCollider::Definition{{2, 2, 2}, {}, true});
  zone.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true});
  auto carrier = [&](const char* name) -> GameObject& {
    GameObject& o = world.createObject(name);
    o.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true});
    return o;
  };
  GameObject& first = carrier("first");
  GameObject& second = carrier("second");
  GameObject& probe = world.createObject("probe", &first.transform());
  probe.addComponent<BoxCollider>(BoxCollider::Definition{{0.5f, 0.5f, 0.5f}});
  auto& firstLog = first.addComponent<Reports>();
  auto& secondLog = second.addComponent<Reports>();
  auto& probeLog = probe.addComponent<Reports>();
  s.steps(3);
  EXPECT_EQ(firstLog.count("triggerStay zone"), 3);
  EXPECT_EQ(secondLog.count("triggerStay zone"), 0);

  probe.transform().setParent(&second.transform());
  s.steps(3);
  EXPECT_EQ(firstLog.count("triggerStay zone"), 3);
  EXPECT_GE(secondLog.count("triggerStay zone"), 2);

  // A destroyed component leaves at the end of its frame.
  world.destroy(*second.getComponent<Rigidbody>());
  s.steps(1);
  const long secondHeard = secondLog.count("triggerStay zone");
  const long probeHeard = probeLog.count("triggerStay zone");
  s.steps(3);
  EXPECT_EQ(secondLog.count("triggerStay zone"), secondHeard);
  EXPECT_EQ(probeLog.count("triggerStay zone"), probeHeard + 3);
}

// A collider moved from one child of a body to another (a solid part and a trigger) moves with its new
// parent, while the body it belongs to stays the same.
TEST(Physics, AColliderMovedBetweenTheChildrenOfOneBodyFollowsItsNewParent) {
  Scene s;
  auto& world = s.world;
  GameObject& holder = world.createObject("holder");
  holder.addComponent<Rigidbody>(Rigidbody::Definition{.isKinematic = true});
  holder.addComponent<BoxCollider>(BoxCollider::Definition{{1, 1, 1}, {0, 0, 10}});  // off the rays
  GameObject& left = world.createObject("left", &holder.transform());
  left.transform().setLocalPosition({-3, 0, 0});
  GameObject& right = world.createObject("right", &holder.transform());
  right.transform().setLocalPosition({3, 0, 0});
  for (const bool trigger : {false, true}) {
    SCOPED_TRACE(trigger ? "trigger" : "solid");
    GameObject& part = world.createObject("part", &left.transform());
    part.addComponent<BoxCollider>(BoxCollider::Definition{{1, 1, 1}, {}, trigger});
    const auto partAt = [&](float x) {
      auto hit = s.physics.raycast({x, 10, 0}, {0, -1, 0}, 20.0f, kAllLayers, TriggerQuery::Hit);
      return hit && hit->collider->gameObject().name() == "part";
    };
    s.steps(2);
    EXPECT_TRUE(partAt(-3));
    part.transform().setParent(&right.transform(), false);
    s.steps(2);
    EXPECT_TRUE(partAt(3));
    EXPECT_FALSE(partAt(-3));
    // It goes on following its parent.
    right.transform().setLocalPosition({5, 0, 0});
    s.steps(2);
    EXPECT_TRUE(partAt(5));
    world.destroy(part);
    right.transform().setLocalPosition({3, 0, 0});
    s.steps(1);
  }
}

TEST(Physics, LayoutsCarryCollidersAndBodies) {
  Scene s;
  auto& world = s.world;
  auto& physics = s.physics;
  registerPhysicsKinds(world);
  s.ground();
  const auto good = nlohmann::json::parse(R"({
    "name": "crate", "position": [0, 2, 0], "layer": 4,
    "components": [ {"kind": "Rigidbody", "mass": 3},
                    {"kind": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0]} ],
    "children": [ {"name": "sensor", "components": [ {"kind": "SphereCollider", "radius": 2, "isTrigger": true} ]} ]
  })");
  GameObject* crate = Resources::instantiateNode(world, good, nullptr, "test");
  ASSERT_NE(crate, nullptr);
  s.steps(100);
  EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.03f) << "the box's centre sits 0.5 above the origin";
  EXPECT_FLOAT_EQ(crate->getComponent<Rigidbody>()->mass(), 3.0f);
  EXPECT_EQ(crate->getComponent<BoxCollider>()->attachedRigidbody(), crate->getComponent<Rigidbody>());
  EXPECT_TRUE(world.find("sensor")->getComponent<SphereCollider>()->isTrigger());
  EXPECT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f, layerBit(4)));

  log::Capture cap;
  const auto bad = nlohmann::json::parse(
      R"({"name": "flat", "components": [ {"kind": "BoxCollider", "size": [0, 1, 1]} ]})");
  GameObject* flat = Resources::instantiateNode(world, bad, nullptr, "test");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(cap.count("test: BoxCollider on flat skipped: \"size\" must be positive"), 1);
  EXPECT_EQ(flat->getComponent<BoxCollider>(), nullptr);
}

// Bullet's share of a step is timed only when asked: a play does not pay for the clock.
TEST(Physics, StepTimingCountsOnlyWhileItIsOn) {
  Scene s;
  s.ground();
  s.ball("falling", {0, 5, 0}, 0.5f);
  s.steps(5);
  EXPECT_EQ(s.physics.stepCount(), 5);
  EXPECT_EQ(s.physics.solverSeconds(), 0.0) << "off by default";
  s.physics.setStepTiming(true);
  s.steps(5);
  const double timed = s.physics.solverSeconds();
  EXPECT_GT(timed, 0.0);
  s.physics.setStepTiming(false);
  s.steps(5);
  EXPECT_EQ(s.physics.solverSeconds(), timed) << "switched off again, the count holds";
}

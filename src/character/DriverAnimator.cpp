/*
 * Builds the driver's animation from numbers alone: small pose functions give joint angles,
 * clipFromPoses turns timed lists of poses into one curve per model part, and build wires the
 * clips into states and transitions. Movement of the whole driver is kept apart from the poses:
 * the walking clips carry a constant rootVelocity, while entering and leaving carry rootKeys.
 * Those keys and the cross-fade durations in build depend on each other, so change them together.
 * The finished controller is const and made once, on the first call of driverController.
 */
#include "character/DriverAnimator.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Transform.hpp"

namespace character {

namespace {

using platform::AnimationClip;
using platform::BlendChild;
using platform::Condition;
using platform::Motion;

// The angles of every posed joint, in degrees (pitch: negative swings a limb forward, positive bends
// a knee; roll: positive moves a hanging limb's end toward +x), and the height of the hips.
struct BodyPose {
  // The defaults describe a driver standing at rest, so a plain BodyPose{} serves as the standing
  // key of the idle, enter and exit clips. Changing a default also changes each pose that leaves
  // that field alone.
  float hipsHeight = 0.95f;
  float hipsForward = 0.0f;
  float torsoPitch = 0.0f;
  float torsoYaw = 0.0f;
  float headPitch = 0.0f;
  float upperArmLeft = 0.0f, upperArmRight = 0.0f;
  float armRollLeft = 4.0f, armRollRight = -4.0f;  // the model's rest pose holds the arms off the body
  float lowerArmLeft = -5.0f, lowerArmRight = -5.0f;
  float upperLegLeft = 0.0f, upperLegRight = 0.0f;
  float legRollLeft = 0.0f, legRollRight = 0.0f;
  float lowerLegLeft = 0.0f, lowerLegRight = 0.0f;
};

// steer runs from -1 (full left) to 1 (full right). Without handsOnWheel the arms keep their
// hanging defaults, so a clip that goes from one variant to the other shows the hands reaching for
// the wheel or letting go of it.
BodyPose seated(float steer, bool handsOnWheel) {
  BodyPose p;
  p.hipsHeight = 0.40f;
  p.hipsForward = 0.05f;
  p.torsoPitch = -12.0f;
  p.torsoYaw = 5.0f * steer;
  p.headPitch = 10.0f;
  p.upperLegLeft = p.upperLegRight = -85.0f;
  p.legRollLeft = -6.0f;
  p.legRollRight = 6.0f;
  // The lower leg hangs on the upper one, so the angles add up: -85 + 65 leaves the shins 20
  // degrees forward of vertical.
  p.lowerLegLeft = p.lowerLegRight = 65.0f;
  if (handsOnWheel) {
    // Turning left lowers the left hand and raises the right one, as on a real wheel.
    p.upperArmLeft = -55.0f - 15.0f * steer;
    // At full left (steer -1) the left arm gets -55 + 15 = -40 and the right one -55 - 15 = -70;
    // the more negative pitch holds the hand higher.
    p.upperArmRight = -55.0f + 15.0f * steer;
    p.armRollLeft = 12.0f;
    p.armRollRight = -12.0f;
    p.lowerArmLeft = p.lowerArmRight = -35.0f;
  }
  return p;
}

BodyPose stride(float thighLeft, float thighRight, float kneeLeft, float kneeRight, float hips) {
  BodyPose p;
  p.upperLegLeft = thighLeft;
  p.upperLegRight = thighRight;
  p.lowerLegLeft = kneeLeft;
  p.lowerLegRight = kneeRight;
  // Arms swing against the legs.
  p.upperArmLeft = -0.8f * thighLeft;
  // A left thigh at -25 (forward) puts the left arm at +20 (back), and the torso yaw below becomes
  // -3.75, which brings the right shoulder forward together with the right arm.
  p.upperArmRight = -0.8f * thighRight;
  p.lowerArmLeft = p.lowerArmRight = -15.0f;
  p.hipsHeight = hips;
  p.torsoPitch = 3.0f;
  p.torsoYaw = 0.15f * thighLeft;
  return p;
}

// Each pose becomes one key, at the same time, in all eleven part curves. Part names must match
// the model's, and the poses are expected in rising time order with the last one at or before
// length.
std::shared_ptr<AnimationClip> clipFromPoses(std::string name, float length, bool loop,
                                             const std::vector<std::pair<float, BodyPose>>& poses) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->loop = loop;
  // angles picks pitch, yaw and roll for one part out of a pose, so each curve below differs only
  // in its name and its picker.
  auto rotations = [&](std::string part, auto angles) {
    platform::PartCurve c;
    c.part = std::move(part);
    for (const auto& [t, p] : poses) c.rotation.push_back({t, platform::quatFromEuler(angles(p))});
    return c;
  };
  // The hips never rotate against the root. The quarter turns of entering and leaving come from
  // rootKeys, and a turn added here would come on top of them.
  platform::PartCurve hips = rotations("hips", [](const BodyPose&) { return glm::vec3(0.0f); });
  // Only the hips get position keys: crouching and sitting lower this one part, and the leg angles
  // must be chosen to suit its height.
  for (const auto& [t, p] : poses) hips.position.push_back({t, {0.0f, p.hipsHeight, p.hipsForward}});
  clip->curves.push_back(std::move(hips));
  clip->curves.push_back(
      rotations("torso", [](const BodyPose& p) { return glm::vec3(p.torsoPitch, p.torsoYaw, 0); }));
  clip->curves.push_back(rotations("head", [](const BodyPose& p) { return glm::vec3(p.headPitch, 0, 0); }));
  clip->curves.push_back(rotations(
      "upperArmLeft", [](const BodyPose& p) { return glm::vec3(p.upperArmLeft, 0, p.armRollLeft); }));
  clip->curves.push_back(rotations(
      "upperArmRight", [](const BodyPose& p) { return glm::vec3(p.upperArmRight, 0, p.armRollRight); }));
  clip->curves.push_back(
      rotations("lowerArmLeft", [](const BodyPose& p) { return glm::vec3(p.lowerArmLeft, 0, 0); }));
  clip->curves.push_back(
      rotations("lowerArmRight", [](const BodyPose& p) { return glm::vec3(p.lowerArmRight, 0, 0); }));
  clip->curves.push_back(rotations(
      "upperLegLeft", [](const BodyPose& p) { return glm::vec3(p.upperLegLeft, 0, p.legRollLeft); }));
  clip->curves.push_back(rotations(
      "upperLegRight", [](const BodyPose& p) { return glm::vec3(p.upperLegRight, 0, p.legRollRight); }));
  clip->curves.push_back(
      rotations("lowerLegLeft", [](const BodyPose& p) { return glm::vec3(p.lowerLegLeft, 0, 0); }));
  clip->curves.push_back(
      rotations("lowerLegRight", [](const BodyPose& p) { return glm::vec3(p.lowerLegRight, 0, 0); }));
  return clip;
}

std::shared_ptr<AnimationClip> idleClip() {
  BodyPose breatheIn;
  breatheIn.hipsHeight = 0.945f;
  breatheIn.upperArmLeft = breatheIn.upperArmRight = 2.0f;
  breatheIn.torsoPitch = 1.5f;
  // The first and last keys are the same pose, so the loop closes without a jump.
  return clipFromPoses("Idle", 2.0f, true, {{0.0f, BodyPose{}}, {1.0f, breatheIn}, {2.0f, BodyPose{}}});
}

// One cycle of two steps: the left thigh forward at 0, the right one at 0.5.
std::shared_ptr<AnimationClip> walkClip(std::string name, float swing, glm::vec3 velocity) {
  // The knee that bends to 45 belongs to the leg passing through the air: the right one at 0.25,
  // the left one at 0.75. A negative swing swaps front and back at 0 and 0.5, so the lifted leg
  // then travels backward and the same knee keys serve the backward walk.
  auto clip = clipFromPoses(std::move(name), 1.0f, true,
                            {{0.0f, stride(-swing, swing, 5, 5, 0.95f)},
                             {0.25f, stride(0, 0, 10, 45, 0.975f)},
                             {0.5f, stride(swing, -swing, 5, 5, 0.95f)},
                             {0.75f, stride(0, 0, 45, 10, 0.975f)},
                             {1.0f, stride(-swing, swing, 5, 5, 0.95f)}});
  // With two steps in a one-second cycle, kWalkSpeed (1.4) amounts to 0.7 m per step; a change of
  // speed or clip length calls for another swing.
  clip->rootVelocity = velocity;
  return clip;
}

// Side steps: the leading leg reaches out, the other one follows.
std::shared_ptr<AnimationClip> sideStepClip(std::string name, float side) {
  auto pose = [&](float lead, float follow, float leadKnee, float followKnee) {
    BodyPose p;
    // lead and follow are sizes without a side; the signs here turn both toward the direction of
    // travel. For side -1 the left leg rolls to -15 at 0.25, and the right one closes up with -10
    // at 0.75.
    p.legRollRight = side > 0 ? lead : -follow;
    p.legRollLeft = side > 0 ? follow : -lead;
    p.lowerLegRight = side > 0 ? leadKnee : followKnee;
    p.lowerLegLeft = side > 0 ? followKnee : leadKnee;
    return p;
  };
  auto clip = clipFromPoses(std::move(name), 1.0f, true,
                            {{0.0f, pose(0, 0, 0, 0)},
                             {0.25f, pose(15, 0, 25, 0)},
                             {0.5f, pose(0, 0, 0, 0)},
                             {0.75f, pose(0, 10, 0, 25)},
                             {1.0f, pose(0, 0, 0, 0)}});
  clip->rootVelocity = {side * 1.0f, 0.0f, 0.0f};
  return clip;
}

BodyPose stepping(bool left) {
  BodyPose p;
  (left ? p.upperLegLeft : p.upperLegRight) = -30.0f;
  (left ? p.lowerLegLeft : p.lowerLegRight) = 40.0f;
  return p;
}

// Bent low under the car's roof (about 1.45 m) while stepping through the door: knees bent, leaning
// forward, head down, so that the head stays inside the cabin.
BodyPose ducking(bool stepLeft) {
  BodyPose p = stepping(stepLeft);
  // Lies between the standing 0.95 and the seated 0.40, so the hips come down in two stages on the
  // way in and rise in two on the way out.
  p.hipsHeight = 0.68f;
  p.torsoPitch = -40.0f;
  p.headPitch = 15.0f;
  p.upperLegLeft = std::min(p.upperLegLeft, -35.0f);
  p.upperLegRight = std::min(p.upperLegRight, -35.0f);
  p.lowerLegLeft = std::max(p.lowerLegLeft, 55.0f);
  p.lowerLegRight = std::max(p.lowerLegRight, 55.0f);
  return p;
}

// Root keys are measured from the pose at the clip's start, where +z points into the car. The step
// finishes at 1.5 s before the turn begins, and from 2.1 s the root rests while only the arms
// still move to the wheel.
std::shared_ptr<AnimationClip> enterClip() {
  auto clip = clipFromPoses("EnterCar", 2.4f, false,
                            {{0.0f, BodyPose{}},
                             {0.6f, BodyPose{}},
                             {0.9f, ducking(true)},
                             {1.2f, ducking(false)},
                             {1.5f, ducking(true)},
                             {2.1f, seated(0.0f, false)},
                             {2.4f, seated(0.0f, true)}});
  // Still while the door opens and the model glides onto the door pose, then in, then round.
  clip->rootKeys = {{0.0f, {0, 0, 0}, 0.0f},
                    {0.6f, {0, 0, 0}, 0.0f},
                    {1.5f, {0, 0, kSeatStep}, 0.0f},
                    {2.1f, {0, 0, kSeatStep}, -90.0f},
                    {2.4f, {0, 0, kSeatStep}, -90.0f}};
  // Fires after the root has come to rest at 2.1 s, so the model is already in the seat and facing
  // front, and before the clip's end, where the state is left.
  clip->events = {{2.3f, "StartInteraction"}};
  return clip;
}

// Here the start frame is the seated one, facing the car's front, so the way out is -x although
// the body has turned by then. This undoes the +z step of enterClip exactly, and the two turns of
// -90 add up to a driver facing away from the car.
std::shared_ptr<AnimationClip> exitClip() {
  auto clip = clipFromPoses("ExitCar", 2.2f, false,
                            {{0.0f, seated(0.0f, true)},
                             {0.25f, seated(0.0f, false)},
                             {0.75f, seated(0.0f, false)},
                             {1.1f, ducking(true)},
                             {1.35f, ducking(true)},
                             {1.6f, ducking(false)},
                             {1.8f, BodyPose{}},
                             {2.2f, BodyPose{}}});
  // Still while the cross-fade from the seat runs (a fade would scale a turn down), then round toward
  // the door (on the left), up, and out along the way it came in.
  clip->rootKeys = {
      {0.0f, {0, 0, 0}, 0.0f},   {0.25f, {0, 0, 0}, 0.0f},           {0.75f, {0, 0, 0}, -90.0f},
      {1.1f, {0, 0, 0}, -90.0f}, {1.8f, {-kSeatStep, 0, 0}, -90.0f}, {2.2f, {-kSeatStep, 0, 0}, -90.0f}};
  // The root has been still since 1.8 s, so the driver stands on the door pose when this fires,
  // 0.1 s before the clip ends.
  clip->events = {{2.1f, "RetrieveControlToCharacter"}};
  return clip;
}

// A single key makes this a still pose; the arms move only because the blend over "Steering"
// shifts its weights. At 0.5 the left arm is about halfway between -55 and -70.
std::shared_ptr<AnimationClip> steeringClip(std::string name, float steer) {
  return clipFromPoses(std::move(name), 1.0f, true, {{0.0f, seated(steer, true)}});
}

std::shared_ptr<const platform::AnimatorController> build() {
  auto c = std::make_shared<platform::AnimatorController>("Driver");
  c->addFloat("Vertical");
  c->addFloat("Horizontal");
  c->addFloat("Steering");
  c->addBool("IsMove");
  c->addTrigger(kEnterCarTrigger);
  c->addTrigger(kExitCarTrigger);

  // The same clip plays in "Idle" and at the centre of the locomotion blend, so switching between
  // the two with no input does not change the posture.
  const auto idle = idleClip();
  c->addState({.name = "Idle", .motion = Motion::single(idle)});
  c->addState({.name = "Locomotion",
               .motion = Motion::blend2D("Horizontal", "Vertical",
                                         {{idle, {0, 0}},
                                          {walkClip("Walk", 25.0f, {0, 0, kWalkSpeed}), {0, 1}},
                                          {walkClip("WalkBack", -18.0f, {0, 0, -1.0f}), {0, -1}},
                                          {sideStepClip("StepRight", 1.0f), {1, 0}},
                                          {sideStepClip("StepLeft", -1.0f), {-1, 0}}})});
  c->addState({.name = "EnteringCar", .motion = Motion::single(enterClip())});
  c->addState({.name = kSteeringState,
               .motion = Motion::blend1D("Steering", {{steeringClip("SteerLeft", -1.0f), {-1, 0}},
                                                      {steeringClip("SteerCentre", 0.0f), {0, 0}},
                                                      {steeringClip("SteerRight", 1.0f), {1, 0}}})});
  c->addState({.name = "ExitingCar", .motion = Motion::single(exitClip())});

  using platform::TransitionDef;
  c->addTransition("Idle", "Locomotion",
                   {.conditions = {Condition::isTrue("IsMove")},
                    .hasExitTime = false,
                    .exitTime = 1.0f,
                    .duration = 0.15f});
  c->addTransition("Locomotion", "Idle",
                   {.conditions = {Condition::isFalse("IsMove")},
                    .hasExitTime = false,
                    .exitTime = 1.0f,
                    .duration = 0.2f});
  // Starting from any state lets a driver in mid-stride begin at once, without passing through
  // "Idle". The fade of 0.2 s must stay shorter than the 0.6 s for which the enter clip keeps its
  // root still.
  c->addAnyStateTransition("EnteringCar", {.conditions = {Condition::trigger(kEnterCarTrigger)},
                                           .hasExitTime = false,
                                           .exitTime = 1.0f,
                                           .duration = 0.2f});
  // With no condition, the exit time alone moves on: 1.0 is the end of the clip, after its event
  // and its last root key.
  c->addTransition("EnteringCar", kSteeringState,
                   {.conditions = {}, .hasExitTime = true, .exitTime = 1.0f, .duration = 0.2f});
  // This is the one way into "ExitingCar", so getting out starts from the seated pose that the
  // exit clip opens with. The fade has to end before that clip starts turning at 0.25 s, which
  // leaves 0.05 s to spare.
  c->addTransition(kSteeringState, "ExitingCar",
                   {.conditions = {Condition::trigger(kExitCarTrigger)},
                    .hasExitTime = false,
                    .exitTime = 1.0f,
                    .duration = 0.2f});
  c->addTransition("ExitingCar", "Idle",
                   {.conditions = {}, .hasExitTime = true, .exitTime = 1.0f, .duration = 0.2f});
  return c;
}

}  // namespace

// Callers share one object, so nothing that belongs to a single driver may be kept in it.
std::shared_ptr<const platform::AnimatorController> driverController() {
  static const std::shared_ptr<const platform::AnimatorController> controller = build();
  return controller;
}

}  // namespace character

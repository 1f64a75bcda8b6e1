/*
 * Lets the automatic driver park in small levels built in memory as JSON, and checks the outcome,
 * the final pose and the log. The helpers build wall and car nodes and join them with a start
 * marker and a bay into one layout, which LevelRun::fromLayout turns into a playable run. That run
 * is then either played to an outcome or a time limit in one call, or stepped frame by frame to
 * watch the planning. Yaws in the layouts are in degrees.
 */
#include "autopilot/LevelRun.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include <nlohmann/json.hpp>

#include "game/ParkingRule.hpp"
#include "platform/core/Log.hpp"

using namespace autopilot;
using nlohmann::json;

namespace {

// The position is the foot of the box: the collider's centre is raised by half the height, so a
// wall 1.2 high at y 0 has its centre at 0.6 and reaches from 0 to 1.2.
json wallNode(const std::string& name, glm::vec3 at, float yaw, glm::vec3 size) {
  return {
      {"name", name},
      {"position", {at.x, at.y, at.z}},
      {"rotation", {0, yaw, 0}},
      {"components",
       json::array(
           {{{"kind", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"center", {0, size.y / 2, 0}}}})}};
}

// A layout with the start, a bay and the given obstacles.
json layout(glm::vec3 start, float startYaw, glm::vec3 bay, float bayYaw, json obstacles) {
  json root = {{"name", "Level_Test"}, {"children", json::array()}};
  root["children"].push_back(
      {{"name", "Player_Position"}, {"position", {start.x, 0, start.z}}, {"rotation", {0, startYaw, 0}}});
  // The bay is a trigger volume, unlike the solid boxes from wallNode. It is 2.6 wide and 5 long,
  // and its centre at half its height of 2 puts it on the ground.
  root["children"].push_back({{"name", "Area_Finish"},
                              {"position", {bay.x, 0, bay.z}},
                              {"rotation", {0, bayYaw, 0}},
                              {"components", json::array({{{"kind", "BoxCollider"},
                                                           {"isTrigger", true},
                                                           {"size", {2.6, 2, 5}},
                                                           {"center", {0, 1, 0}}}})}});
  root["children"].push_back({{"name", "Obstacles"}, {"children", obstacles}});
  return root;
}

// Parked cars beside a bay and a wall behind it.
json bayNeighbours(glm::vec3 bay, float yawDegrees, float gap) {
  json out = json::array();
  const float yaw = radians(yawDegrees);
  // The bay's sideways and forward directions on the ground. Yaw 0 gives s = (1, 0, 0) and h = (0,
  // 0, 1); yaw 90 gives s = (0, 0, -1) and h = (1, 0, 0).
  const glm::vec3 s(std::cos(yaw), 0, -std::sin(yaw)), h(std::sin(yaw), 0, std::cos(yaw));
  // The gap is what remains beside a car 1.8 wide standing in the middle of the bay. With a gap of
  // 0.6 the neighbour's centre is 2.4 away and its near flank 1.5, which is 0.6 beyond the middle
  // car's own flank at 0.9.
  for (float side : {-1.0f, 1.0f})
    out.push_back(wallNode("ParkedCar", bay + s * side * (1.8f + gap), yawDegrees, {1.8f, 1.4f, 4.0f}));
  // Half the wall's thickness, 0.15, is added so that its near face, not its centre, lies the gap
  // beyond the end of a centred car 4 long.
  out.push_back(wallNode("Wall", bay + h * (2.0f + gap + 0.15f), yawDegrees, {9.0f, 1.2f, 0.3f}));
  return out;
}

struct DriveCase {
  const char* name;
  glm::vec3 start;
  float startYaw;
  glm::vec3 bay;
  float bayYaw;
  float gap;
};

}  // namespace

TEST(AutopilotDrive, ParksInHandMadeBays) {
  const DriveCase cases[] = {
      {"straight ahead", {0, 0, 0}, 0, {0, 0, 16}, 0, 0.6f},
      {"bay behind", {0, 0, 0}, 0, {0, 0, -12}, 180, 0.6f},
      {"bay to the right", {0, 0, 0}, 0, {8, 0, 12}, 90, 0.5f},
      {"angled at 45", {-6, 0, 0}, 0, {4, 0, 12}, 45, 0.45f},
      {"angled at 135", {-6, 0, 0}, 0, {4, 0, 12}, 135, 0.45f},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop and before the level is built, so each case has its own capture and
    // errors logged while loading count as well.
    platform::log::Capture cap;
    auto run = LevelRun::fromLayout(
        layout(c.start, c.startYaw, c.bay, c.bayYaw, bayNeighbours(c.bay, c.bayYaw, c.gap)));
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ((*run)->run(120.0), Outcome::Won) << "touched " << (*run)->touched();
    EXPECT_EQ(cap.countErrors(), 0);
    // Well inside the parking rule: centred within a few centimetres, lined up within a few degrees.
    const glm::vec3 p = (*run)->carPosition();
    EXPECT_LT(std::abs(p.x - c.bay.x), 0.2f);
    EXPECT_LT(std::abs(p.z - c.bay.z), 0.2f);
    EXPECT_LT(game::axisDifference((*run)->carHeading(), c.bayYaw), 4.0f);
  }
}

TEST(AutopilotDrive, ABayWalledInIsReportedAndTheCarStaysPut) {
  // The side walls are turned by 90 degrees, so their length of 5.8 runs along z from 11.1 to 16.9
  // and overlaps the front and back walls: no corner is open. The space inside, 3.3 by 5.3, still
  // has room for the car, so the search must fail on the way in and not on the size of the bay.
  json walls = json::array({wallNode("WallFront", {0, 0, 11.2f}, 0, {4, 1.2f, 0.3f}),
                            wallNode("WallBack", {0, 0, 16.8f}, 0, {4, 1.2f, 0.3f}),
                            wallNode("WallLeft", {-1.8f, 0, 14}, 90, {5.8f, 1.2f, 0.3f}),
                            wallNode("WallRight", {1.8f, 0, 14}, 90, {5.8f, 1.2f, 0.3f})});
  platform::log::Capture cap;
  auto run = LevelRun::fromLayout(layout({0, 0, 0}, 0, {0, 0, 14}, 0, walls));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ((*run)->run(30.0), Outcome::Playing);
  EXPECT_EQ((*run)->autopilot()->state(), Autopilot::State::NoPath);
  // Exactly one line: the failure must not be logged again on every frame of the 30 seconds.
  EXPECT_EQ(cap.count("Autopilot: no path into the bay: no path leads into the bay"), 1);
  EXPECT_LT(glm::length(glm::vec2((*run)->carPosition().x, (*run)->carPosition().z)), 0.05f)
      << "it never set off";
}

TEST(AutopilotDrive, PlansInSlicesWhileTheCarStandsOnItsHandbrakeAndStillParks) {
  LevelRunOptions options;
  options.autopilot.planStepsPerFrame = 3;       // small slices: the search spans many frames
  options.autopilot.planner.analyticEvery = 50;  // and a search of many steps: closing curves seldom tried
  platform::log::Capture cap;
  // A wall across the way to the bay: the car has to go round it.
  json obstacles = bayNeighbours({0, 0, 16}, 0, 0.6f);
  obstacles.push_back(wallNode("Wall", {0, 0, 7}, 0, {6, 1.2f, 0.3f}));
  auto run = LevelRun::fromLayout(layout({0, 0, 0}, 0, {0, 0, 16}, 0, obstacles), options);
  ASSERT_TRUE(run) << run.error();
  int planningFrames = 0, firstPlanFrames = -1;
  float travelWhilePlanning = 0.0f;
  glm::vec3 last = (*run)->carPosition();
  for (int i = 0; i < 120 * 60 && (*run)->outcome() == Outcome::Playing; ++i) {
    // Read before the frame runs, because frame() may change the state. The frame that starts the
    // search is therefore not counted, which the check on the first plan makes up for with its +
    // 1.
    const bool planning = (*run)->autopilot()->state() == Autopilot::State::Planning;
    (*run)->frame();
    if (planning) {
      ++planningFrames;
      // Adds up the distance of each frame, so that rocking to and fro would not cancel out.
      travelWhilePlanning += glm::length((*run)->carPosition() - last);
    } else if (planningFrames > 0 && firstPlanFrames < 0) {
      // Kept from the first frame after planning ends; a later replan raises planningFrames but
      // leaves this alone.
      firstPlanFrames = planningFrames;
    }
    last = (*run)->carPosition();
  }
  EXPECT_EQ((*run)->outcome(), Outcome::Won) << "touched " << (*run)->touched();
  // The first plan took a frame for every 3 of its steps (its expansions, at least); its first slice ran
  // in the frame that started it, before the state read Planning.
  const int expansions = (*run)->autopilot()->plan().expansions;
  ASSERT_GT(expansions, 6) << "a plan long enough to need slices";
  // After a replan the expansions may belong to another search than the frames counted for the
  // first one, so the two are compared only without replans.
  if ((*run)->autopilot()->replans() == 0) {
    // Adding 2 before dividing rounds up: 7 expansions need 3 slices, so at least 2 counted frames
    // plus the uncounted first one.
    EXPECT_GE(firstPlanFrames + 1, (expansions + 2) / 3);
  }
  EXPECT_LT(travelWhilePlanning, 0.01f) << "the car stood while the search worked";
  EXPECT_EQ(cap.countErrors(), 0);
  EXPECT_LT(game::axisDifference((*run)->carHeading(), 0.0f), 4.0f);
}

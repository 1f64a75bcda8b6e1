/*
 * Turns a win into one frozen result: time, distance from the bay's centre, heading error and
 * stars. start() fixes the level index and a provisional start time, update() polls the engine
 * each frame and calls take() at most once, and take() measures, stores and displays. From then on
 * result_ no longer changes and only serves readers.
 */
#include "level/LevelResult.hpp"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/LevelStars.hpp"
#include "game/StaticVariables.hpp"
#include "level/DrivingAids.hpp"
#include "level/Engine.hpp"
#include "level/PlayerCar.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"

namespace level {

void LevelResult::start() {
  // The level controller settled the index in its awake; a win advances it before this script sees it.
  level_ = game::StaticVariables::currentLevel;
  startedAt_ = world().time().time;
}

void LevelResult::update() {
  if (taken_) return;
  const Engine* e = engine.get();
  if (!e || e->demonstration) return;
  if (!seatedSeen_ && e->driverSeated()) {
    seatedSeen_ = true;
    // The clock restarts once, when the driver is first seen seated, so the walk to the car is not
    // counted: seated at 6 s and parked at 40 s gives 34 s.
    startedAt_ = world().time().time;
  }
  // The controller takes a loss before a win, and only one outcome.
  if (e->ended() && game::StaticVariables::parked && !game::StaticVariables::crashed) take();
}

void LevelResult::take() {
  // Set first, so the next update() returns early and the stars are recorded once.
  taken_ = true;
  result_.seconds = static_cast<float>(world().time().time - startedAt_);
  const platform::GameObject* c = car.get();
  const platform::GameObject* bay = world().find(PlayerCar::kFinishArea);
  if (c && bay) {
    const ParkingReading r = readParking(*c, *bay, 0.0f);
    // Straight-line distance in x-z: offsets of 0.3 and 0.4 give 0.5.
    result_.offCentre = std::hypot(r.offsetX, r.offsetZ);
    result_.headingError = r.axisDifference;
  }
  result_.stars = game::starsFor(result_.offCentre, result_.headingError);
  game::recordStars(world(), level_, result_.stars);
  if (platform::ui::Label* d = details.get()) {
    char text[160];
    std::snprintf(text, sizeof text, "TIME %.1f s    OFF CENTRE %.2f (< 1)    HEADING %.0f\xC2\xB0 (< 15)",
                  static_cast<double>(result_.seconds), static_cast<double>(result_.offCentre),
                  static_cast<double>(result_.headingError));
    d->text = text;
  }
  // With 2 stars, images 0 and 1 are full and image 2 is empty.
  for (int i = 0; i < 3; ++i)
    if (platform::ui::Image* s = stars[static_cast<std::size_t>(i)].get())
      s->setSprite(i < result_.stars ? fullStar : emptyStar);
}

void LevelResult::describe(nlohmann::json& out) const {
  out["taken"] = taken_;
  out["level"] = level_;
  out["seconds"] = result_.seconds;
  out["offCentre"] = result_.offCentre;
  out["headingError"] = result_.headingError;
  out["stars"] = result_.stars;
}

}  // namespace level

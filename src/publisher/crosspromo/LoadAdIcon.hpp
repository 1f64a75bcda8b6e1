#pragma once
// The icon pre-fetcher. Sits on the scene object named "LoadAdIcon", which survives scene loads; the
// start-up loader finds that object by name once the start-up sequence settles and calls loadAddsicon()
// on it, once per process:
//
//   if (auto* object = world.find("LoadAdIcon"))
//     if (auto* icons = object->getComponent<crosspromo::LoadAdIcon>()) icons->loadAddsicon();
//
// The walk goes through the cross-promotion list (publisher::QuorvaneAds::arlist, read afresh at every
// step so a list rebuilt meanwhile is read at its new contents) from `iterateicon` to its end, strictly
// one download at a time, and writes every icon that is not yet in the icon cache (IconCache.hpp). An
// icon already cached costs one frame and no request. The first failed download ends the walk with
// `iterateicon` left on it; icons written so far stay. A download that is no picture the game takes is
// refused (platform/render/OutsidePictures.hpp: one line, never cached, not fetched again in this run)
// and the walk goes on with the next app. Off Android the list is never filled, so there
// is nothing to fetch.
//
// Downloads go through the world's platform::net::WebRequests system (no system: the walk ends at the
// first uncached icon with the same line as a failed download). Main thread only.
#include <string>

#include "platform/scene/Component.hpp"

namespace publisher {
class QuorvaneAds;
}

namespace crosspromo {

class LoadAdIcon : public platform::Behaviour {
 public:
  // Index in the cross-promotion list of the next icon to fetch.
  int iterateicon = 0;
  // Icon address being fetched, and the package name it is cached under.
  std::string url;
  std::string tempaddpackage;

  // The publisher state whose list is walked; QuorvaneAds::shared() unless a test sets its own. Not
  // owned; must outlive the walk.
  publisher::QuorvaneAds* ads = nullptr;

  void awake() override;

  // Fetches the icon at `iterateicon` and, through the routine, all following ones. Any failure inside
  // writes the error line "LoadAdIcon Not Loaded" and nothing else happens.
  void loadAddsicon();

  const platform::OperationTable& operations() const override;

 private:
  publisher::QuorvaneAds& adsState() const;
  // One step of the walk: the icon at `iterateicon`, then loadAddsicon() for the next one.
  platform::Routine Temp_atbackend_GetAddPackage();
};

}  // namespace crosspromo

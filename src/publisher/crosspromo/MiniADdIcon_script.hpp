#pragma once
// The cross-promotion icon: a small on-screen icon advertising one of the publisher's other apps. It
// picks an app at random from the cross-promotion list (publisher::QuorvaneAds::arlist, icon addresses
// of apps not installed), shows its icon, and opens the app's store page when tapped (OnMiniaddicon,
// bound to the icon's button). Icons come from the icon cache (IconCache.hpp) or are downloaded once and
// cached.
//
// Rotating mode (`switchadicon`, needs a first child with its own UI image): the next app's icon is
// preloaded into the child (first after 2 s, later right after each slide); every few seconds (first after
// 4 s, later 2 x k s after the last slide, k = list entries containing the new app's package name, and
// never before the next icon is ready) the icon slides left in its parent at `speed` units per second of
// real time to x = minus its own width, then jumps back showing the new app, whose store page a tap now
// opens. The slide moves the RectTransform's anchoredPosition (the UI's local position).
//
// The object uses its GUI pass as its tick and draws nothing. On Android with an empty list it hides
// itself; off Android the list is never filled and the icon shows nothing. A package name that fails the
// file-name allow-list is refused (one line) and never cached or linked: the shown app's icon hides, a
// refused next app is replaced by another. So is a picture that does not decode, downloaded or read back
// from the cache (platform/render/OutsidePictures.hpp: one line, never cached, and its address is not
// fetched or read again in this run). Main thread only.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"

namespace platform {
class Mesh;
class Random;
class Sprite;
class Texture;
}  // namespace platform
namespace publisher {
class QuorvaneAds;
}

namespace crosspromo {

class MiniADdIcon_script : public platform::Behaviour {
 public:
  // ---- set in the scene
  bool switchadicon = false;                       // rotating mode; forced off at start without a child
  std::shared_ptr<const platform::Mesh> quadmesh;  // used when the icon is drawn on a mesh
  float speed = 200.0f;                            // slide speed, units per second

  // Test seam: the publisher state whose list is read (QuorvaneAds::shared() when null). Not owned. The
  // picks come from the world's random source.
  publisher::QuorvaneAds* ads = nullptr;

  // ---- state
  std::string url;             // icon address of the app last taken from tempurl
  std::string tempaddpackage;  // package name of the app now shown
  std::string miniicon_url;    // store link of the app now shown
  std::string tempurl;         // icon address picked and waiting to be taken
  bool checkurl = false;       // the app now shown was taken and its icon load started
  bool checkshowadd = true;    // the object has a UI image, a mesh renderer or a sprite renderer
  std::shared_ptr<const platform::Sprite> tempaddsprite;
  std::string switchurl;  // icon address of the next app
  std::string switchtempaddpackage;
  std::shared_ptr<const platform::Sprite> switchtempaddsprite;
  platform::GameObject* child = nullptr;  // first child: shows the next app's icon
  bool isNicon = false;                   // the next icon is in the child
  bool isTransicon = false;               // a slide was asked for before the next icon was ready
  bool checktransition = false;           // a slide is running
  glm::vec3 startMarker{0.0f};            // local position at start
  glm::vec3 endMarker{0.0f};              // x = minus own width, y and z as at start
  double startTime = 0.0;                 // real time the running slide began
  float journeyLength = 0.0f;
  int recursivecalls = 0;  // draws made for a next app that differs from the one shown

  void start() override;
  void onEnable() override;
  void onGUI() override;

  // Tap on the icon: opens miniicon_url with the game's link opener.
  void OnMiniaddicon();
  // Close control: hides the icon for 11 s (scaled time).
  void OnCrossbtn();
  void OnthisObject();

  void ManageswitchController();
  void switchicontransitionmanager();

  const platform::OperationTable& operations() const override;

 private:
  publisher::QuorvaneAds& adsState() const;
  platform::Random& rng() const;
  bool listEmptyOnAndroid() const;
  std::string pickEntry();
  void setLocalPosition(const glm::vec3& p);
  glm::vec3 localPosition() const;
  void do_transition();
  void rearrangethings();
  void show(const std::shared_ptr<platform::Texture>& texture);
  void attach(const std::shared_ptr<platform::Texture>& texture);

  platform::Routine GetAddPackage();
  platform::Routine temporaryload_icon();
  platform::Routine afterRealtime(float seconds, void (MiniADdIcon_script::*step)());
  platform::Routine retryNextFrame();
};

}  // namespace crosspromo

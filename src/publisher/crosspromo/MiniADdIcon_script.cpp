/*
 * Shows the icon of an advertised app and, where switching is on, slides it away for the next one.
 * onGUI() draws a list entry in one pass and takes it over in the following one; GetAddPackage()
 * then gets the picture from the cache or the network. Meanwhile ManageswitchController() chooses
 * another app and temporaryload_icon() puts its picture on the child object. do_transition() moves
 * the icon, and rearrangethings() makes that app the current one and begins the next round. A
 * slide needs both the next picture, marked by isNicon, and an elapsed timer; isTransicon
 * remembers a timer that ran out first.
 */
#include "publisher/crosspromo/MiniADdIcon_script.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "platform/files/Files.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/os/Os.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/crosspromo/IconCache.hpp"
#include "publisher/crosspromo/IconPictures.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace crosspromo {

namespace log = platform::log;

namespace {

constexpr const char* kStoreLink = "market://details?id=";
constexpr float kPixelsPerUnit = 128.0f;

// This icon's package name: as the publisher layer computes it, or the text unchanged where that gives
// none.
std::string packageOf(const std::string& address) {
  return publisher::QuorvaneAds::GetProductName(address).value_or(address);
}

std::shared_ptr<const platform::Sprite> spriteOf(const std::shared_ptr<platform::Texture>& texture) {
  return platform::Sprite::create(texture, {0.5f, 0.5f}, kPixelsPerUnit);
}

}  // namespace

// invoke() and startRoutine() find OnthisObject, GetAddPackage and temporaryload_icon by these
// strings, so a name changed here must change at its call as well.
const platform::OperationTable& MiniADdIcon_script::operations() const {
  static const platform::OperationTable table =
      platform::OperationTable()
          .call("OnthisObject", &MiniADdIcon_script::OnthisObject)
          .call("ManageswitchController", &MiniADdIcon_script::ManageswitchController)
          .call("switchicontransitionmanager", &MiniADdIcon_script::switchicontransitionmanager)
          .routine("GetAddPackage", &MiniADdIcon_script::GetAddPackage)
          .routine("temporaryload_icon", &MiniADdIcon_script::temporaryload_icon);
  return table;
}

publisher::QuorvaneAds& MiniADdIcon_script::adsState() const {
  return ads ? *ads : publisher::QuorvaneAds::shared();
}

platform::Random& MiniADdIcon_script::rng() const {
  return world().service<platform::Random>();
}

// Off Android the answer is false even for an empty list, so the object is not hidden for that
// reason there.
bool MiniADdIcon_script::listEmptyOnAndroid() const {
  const auto& state = adsState();
  return state.android && state.arlist.empty();
}

std::string MiniADdIcon_script::pickEntry() {
  const auto& list = adsState().arlist;
  if (list.empty()) return "";
  // The index is used unchecked, so this relies on range() leaving out its upper bound: three
  // entries must give 0, 1 or 2. The test above keeps an empty list from reaching it.
  const int index = rng().range(0, static_cast<int>(list.size()));
  return list[static_cast<std::size_t>(index)];
}

// Reads from the same place setLocalPosition() writes to. The two must agree, because the slide's
// start is taken here and restored there.
glm::vec3 MiniADdIcon_script::localPosition() const {
  const float z = transform().localPosition().z;
  if (auto* rect = gameObject().getComponent<platform::ui::RectTransform>())
    return {rect->anchoredPosition.x, rect->anchoredPosition.y, z};
  return transform().localPosition();
}

void MiniADdIcon_script::setLocalPosition(const glm::vec3& p) {
  // A UI icon is placed by its rect; the transform's position is not used for it.
  if (auto* rect = gameObject().getComponent<platform::ui::RectTransform>()) {
    rect->anchoredPosition = {p.x, p.y};
    return;
  }
  transform().setLocalPosition(p);
}

// ---------------------------------------------------------------- moments

void MiniADdIcon_script::start() {
  checktransition = false;
  recursivecalls = 0;
  if (platform::Transform* first = transform().children().empty() ? nullptr : transform().child(0)) {
    child = &first->gameObject();
    startMarker = localPosition();
    const auto* rect = gameObject().getComponent<platform::ui::RectTransform>();
    const float width = rect ? rect->rect().z : 0.0f;
    // An icon 100 wide resting at x = 30 slides to x = -100, a journey of 130. Without a rect the
    // width counts as 0 and the slide ends at x = 0.
    endMarker = {-width, startMarker.y, startMarker.z};
  } else {
    // Without a child there is no object to hold the next picture, so switching is turned off.
    switchadicon = false;
  }
  checkurl = false;
  checkshowadd = true;
  url.clear();
  miniicon_url.clear();
  tempaddpackage.clear();
  switchtempaddpackage.clear();

  // Nothing shows until an icon has loaded.
  auto* image = gameObject().getComponent<platform::ui::Image>();
  auto* spriteRenderer = gameObject().getComponent<platform::SpriteRenderer>();
  if (image) image->setEnabled(false);
  if (spriteRenderer) spriteRenderer->setEnabled(false);
  // With no component to draw on, onGUI() deactivates the object instead of loading a picture.
  if (!image && !spriteRenderer && !gameObject().getComponent<platform::MeshRenderer>()) checkshowadd = false;

  if (listEmptyOnAndroid()) gameObject().setActive(false);
}

void MiniADdIcon_script::onEnable() {
  if (listEmptyOnAndroid()) {
    gameObject().setActive(false);
    return;
  }
  // No app has been taken over yet, so there is nothing to resume or reset; onGUI() does the
  // choosing.
  if (!checkurl) return;
  // A next app whose picture is already loaded is not thrown away: its slide starts now, timed
  // from this moment.
  if (isNicon) {
    switchicontransitionmanager();
    return;
  }
  // Start over with a new app at the next GUI pass.
  if (auto* image = gameObject().getComponent<platform::ui::Image>()) image->setEnabled(false);
  checkurl = false;
  // Were tempurl kept, the next GUI pass would take over the same address again instead of drawing
  // a new one.
  tempurl.clear();
}

void MiniADdIcon_script::onGUI() {
  if (!checkurl) {
    // Runs in the pass after the draw below: the first pass fills tempurl, the second copies it
    // and sets checkurl, which closes this block until onEnable() clears the flag.
    if (!tempurl.empty()) {
      url = tempurl;
      tempaddpackage = packageOf(url);
      checkurl = true;
      miniicon_url = kStoreLink + tempaddpackage;
      if (checkshowadd)
        startRoutine("GetAddPackage");
      else
        gameObject().setActive(false);
    } else if (adsState().android) {
      const auto& list = adsState().arlist;
      log::info("Count-" + std::to_string(list.size()));
      // An empty list leaves tempurl empty, so the draw is tried again at the next pass.
      if (!list.empty()) {
        tempurl = pickEntry();
        if (switchadicon) {
          // The next app is chosen after 2 s and the slide is due after 4 s, which gives the
          // picture 2 s to load. If it takes longer, attach() starts the slide when it arrives.
          startRoutine(afterRealtime(2.0f, &MiniADdIcon_script::ManageswitchController));
          startRoutine(afterRealtime(4.0f, &MiniADdIcon_script::switchicontransitionmanager));
        }
      }
    }
  }
  if (checktransition) do_transition();
}

// ---------------------------------------------------------------- controls

void MiniADdIcon_script::OnMiniaddicon() {
  // A refused package name never got a link; nothing to open then.
  if (miniicon_url.empty() || !platform::files::isSafeFileName(tempaddpackage)) {
    log::error("Cross-promotion icon: no store link to open");
    return;
  }
  platform::os::openLink(miniicon_url);
}

void MiniADdIcon_script::OnCrossbtn() {
  // A press while the icon is already hidden must not schedule a second return.
  if (!gameObject().activeInHierarchy()) return;
  gameObject().setActive(false);
  // Relies on a delayed call still running while the object is inactive; it brings the icon back
  // after 11 s.
  invoke("OnthisObject", 11.0f);
}

void MiniADdIcon_script::OnthisObject() {
  gameObject().setActive(true);
}

// ---------------------------------------------------------------- the app shown

void MiniADdIcon_script::show(const std::shared_ptr<platform::Texture>& texture) {
  // The first component found decides: mesh, then UI image, then sprite renderer.
  if (auto* mesh = gameObject().getComponent<platform::MeshRenderer>()) {
    mesh->setMesh(quadmesh);
    auto material = mesh->material();
    material->setMainTexture(texture);
    material->setShader("Sprites/Default");
  } else if (auto* image = gameObject().getComponent<platform::ui::Image>()) {
    // start() or onEnable() disabled the image until there was a picture for it.
    image->setEnabled(true);
    tempaddsprite = spriteOf(texture);
    image->setSprite(tempaddsprite);
  } else if (auto* spriteRenderer = gameObject().getComponent<platform::SpriteRenderer>()) {
    spriteRenderer->setEnabled(true);
    tempaddsprite = spriteOf(texture);
    spriteRenderer->setSprite(tempaddsprite);
    spriteRenderer->material()->setShader("Sprites/Default");
  }
}

// Each way out either shows a texture or deactivates the object, so a failed load does not leave
// an empty icon active. Activating the object again leads through onEnable(), which can start over
// with another app.
platform::Routine MiniADdIcon_script::GetAddPackage() {
  const auto file = iconFile(tempaddpackage);
  if (!file) {
    // The refusal wrote its line; an app whose name cannot be a file name is not shown or linked.
    miniicon_url.clear();
    gameObject().setActive(false);
    co_return;
  }
  if (platform::wasRefused(url)) {
    // Refused earlier in this run (downloaded or cached): not read or fetched again.
    gameObject().setActive(false);
    co_return;
  }
  if (isCached(*file)) {
    if (auto texture = readCachedIcon(*file, url, tempaddpackage)) {
      show(texture);
      co_return;
    }
    // An unreadable or undecodable cache file: hide rather than show a blank icon.
    gameObject().setActive(false);
    co_return;
  }
  auto* requests = world().system<platform::net::WebRequests>();
  // Without a request system the empty request stands in: it is not valid, so the wait is skipped
  // and the failure branch below handles both cases.
  platform::net::WebRequest request = requests ? requests->get(url) : platform::net::WebRequest{};
  if (request.valid()) co_await platform::net::untilDone(request);
  if (!request.valid() || request.failed()) {
    log::info("this run");
    gameObject().setActive(false);
    co_return;
  }
  auto texture = decodeIcon(url, request.text(), tempaddpackage);
  if (!texture) {
    // Not a picture: nothing to show, and nothing cached (a cached file is never refreshed).
    gameObject().setActive(false);
    co_return;
  }
  (void)storeIcon(world().service<platform::Config>(), *file, request.text());
  // The texture was decoded from the downloaded bytes, so it is shown even when storing them
  // failed.
  show(texture);
}

// ---------------------------------------------------------------- the next app

void MiniADdIcon_script::ManageswitchController() {
  // While isNicon is set a loaded picture is waiting for its slide, and another draw would replace
  // it.
  if (isNicon || !switchadicon) return;
  // At most 13 draws: the 13th is taken even when it is the app already shown (a one-app list).
  for (;;) {
    const std::string candidate = pickEntry();
    switchurl = candidate;
    ++recursivecalls;
    if (packageOf(candidate) != tempaddpackage || recursivecalls >= 13) {
      // The counter is a member, so it is reset here to give the next search its full number of
      // draws.
      recursivecalls = 0;
      switchtempaddpackage = packageOf(candidate);
      startRoutine("temporaryload_icon");
      return;
    }
  }
}

void MiniADdIcon_script::attach(const std::shared_ptr<platform::Texture>& texture) {
  if (gameObject().getComponent<platform::ui::Image>()) {
    switchtempaddsprite = spriteOf(texture);
    if (child)
      if (auto* childImage = child->getComponent<platform::ui::Image>())
        childImage->setSprite(switchtempaddsprite);
  }
  isNicon = true;
  // The timer has already run out and is waiting for this picture.
  if (isTransicon) switchicontransitionmanager();
}

platform::Routine MiniADdIcon_script::retryNextFrame() {
  // A frame's pause keeps a list of nothing but unusable entries from spinning within one frame.
  co_await platform::nextFrame();
  ManageswitchController();
}

// A failure leaves the app on show untouched and leads to another draw; the current icon stays
// until attach() has a picture and the slide has ended.
platform::Routine MiniADdIcon_script::temporaryload_icon() {
  const auto file = iconFile(switchtempaddpackage);
  if (!file || platform::wasRefused(switchurl)) {
    startRoutine(retryNextFrame());
    co_return;
  }
  if (isCached(*file)) {
    if (auto texture = readCachedIcon(*file, switchurl, switchtempaddpackage)) {
      attach(texture);
      co_return;
    }
    startRoutine(retryNextFrame());
    co_return;
  }
  auto* requests = world().system<platform::net::WebRequests>();
  if (!requests) {
    startRoutine(retryNextFrame());
    co_return;
  }
  platform::net::WebRequest request = requests->get(switchurl);
  co_await platform::net::untilDone(request);
  if (request.failed()) {
    ManageswitchController();
    co_return;
  }
  auto texture = decodeIcon(switchurl, request.text(), switchtempaddpackage);
  if (!texture) {
    startRoutine(retryNextFrame());
    co_return;
  }
  (void)storeIcon(world().service<platform::Config>(), *file, request.text());
  attach(texture);
}

// ---------------------------------------------------------------- the slide

void MiniADdIcon_script::switchicontransitionmanager() {
  if (!switchadicon) return;
  // Called by the timer and by attach(), and the later of the two starts the slide. With the timer
  // at 4 s, a picture ready at 3 s waits until 4 s; one ready at 6 s finds isTransicon set and
  // slides at 6 s.
  if (isNicon) {
    checktransition = true;
    // do_transition() measures from this value on the same clock. Real time keeps the slide moving
    // while scaled time is stopped.
    startTime = time().realtimeSinceStartup;
    isTransicon = false;
    journeyLength = glm::distance(startMarker, endMarker);
  } else {
    isTransicon = true;
  }
}

void MiniADdIcon_script::do_transition() {
  // A zero-width icon has no way to go: its slide ends at once instead of dividing by zero.
  const float t = journeyLength > 0.0f
                      ? static_cast<float>((time().realtimeSinceStartup - startTime) * speed / journeyLength)
                      : 2.0f;
  // With a journey of 130 at speed 65, t is 0.5 after 1 s, so an icon going from x = 30 to x =
  // -100 stands at -35. The clamp keeps a late frame from passing the end marker.
  setLocalPosition(startMarker + (endMarker - startMarker) * std::clamp(t, 0.0f, 1.0f));
  if (t > 1.0f) {
    checktransition = false;
    // The icon returns to its start and takes over the child's picture in the same pass, which
    // frees the child for the app after it.
    setLocalPosition(startMarker);
    if (auto* image = gameObject().getComponent<platform::ui::Image>()) {
      if (child)
        if (auto* childImage = child->getComponent<platform::ui::Image>())
          image->setSprite(childImage->sprite());
      tempaddsprite = image->sprite();
    }
    rearrangethings();
  }
}

void MiniADdIcon_script::rearrangethings() {
  tempaddpackage = switchtempaddpackage;
  miniicon_url = kStoreLink + tempaddpackage;
  // Must be cleared before the call to ManageswitchController() below, which returns at once while
  // it is set.
  isNicon = false;
  const auto& list = adsState().arlist;
  // Counts the entries that contain the package name as text, so a longer name that includes it
  // counts too. Two matches put the next slide 4 s away; none, as after the list was rebuilt
  // without this app, makes it due without delay.
  const auto k = std::count_if(list.begin(), list.end(), [&](const std::string& entry) {
    return entry.find(switchtempaddpackage) != std::string::npos;
  });
  startRoutine(afterRealtime(2.0f * static_cast<float>(k), &MiniADdIcon_script::switchicontransitionmanager));
  ManageswitchController();
}

// Waits in real time, so switching goes on while scaled time is stopped. The step is passed as a
// member pointer and needs no entry in the operations table.
platform::Routine MiniADdIcon_script::afterRealtime(float seconds, void (MiniADdIcon_script::*step)()) {
  co_await platform::waitRealtime(seconds);
  (this->*step)();
}

}  // namespace crosspromo

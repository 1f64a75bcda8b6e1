#include "publisher/crosspromo/LoadAdIcon.hpp"

#include <cstdint>
#include <exception>
#include <string>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "publisher/crosspromo/IconCache.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace crosspromo {

namespace log = platform::log;

void LoadAdIcon::awake() {
  iterateicon = 0;
  world().keepAcrossLoads(gameObject());
}

const platform::OperationTable& LoadAdIcon::operations() const {
  static const platform::OperationTable table = platform::OperationTable().routine(
      "Temp_atbackend_GetAddPackage", &LoadAdIcon::Temp_atbackend_GetAddPackage);
  return table;
}

publisher::QuorvaneAds& LoadAdIcon::adsState() const {
  return ads ? *ads : publisher::QuorvaneAds::shared();
}

void LoadAdIcon::loadAddsicon() {
  try {
    // Off Android the cross-promotion list is never filled: nothing to fetch.
    publisher::QuorvaneAds& state = adsState();
    if (!state.android) return;
    // The list is read afresh at every step: a remote document may have rebuilt it meanwhile.
    const auto& list = state.arlist;
    if (list.empty() || iterateicon < 0 || static_cast<std::size_t>(iterateicon) >= list.size()) return;
    url = list[static_cast<std::size_t>(iterateicon)];
    tempaddpackage = publisher::QuorvaneAds::GetProductName(url).value_or("");
    startRoutine("Temp_atbackend_GetAddPackage");
  } catch (const std::exception&) {
    log::error("LoadAdIcon Not Loaded");
  } catch (...) {
    log::error("LoadAdIcon Not Loaded");
  }
}

platform::Routine LoadAdIcon::Temp_atbackend_GetAddPackage() {
  const auto file = iconFile(tempaddpackage);
  if (!file || platform::wasRefused(url)) {
    // A name that would leave the cache folder (or none at all) is refused, and so is an address whose
    // picture was refused earlier in this run; the walk goes on with the next app, a frame later like a
    // cached one, so the refusal costs no request.
    co_await platform::nextFrame();
    ++iterateicon;
    loadAddsicon();
    co_return;
  }
  if (isCached(*file)) {
    log::error("LoadAdIcon   iterateicon    " + std::to_string(iterateicon) + "tempaddpackage   " +
               tempaddpackage);
    co_await platform::nextFrame();
    ++iterateicon;
    loadAddsicon();
    co_return;
  }

  auto* requests = world().system<platform::net::WebRequests>();
  if (!requests) {
    log::info("Internet not connected-- couldnot find icon");
    co_return;
  }
  // The address comes from a remote document: the default options allow http and https only.
  platform::net::WebRequest request = requests->get(url);
  co_await platform::net::untilDone(request);
  if (request.failed()) {
    log::info("Internet not connected-- couldnot find icon");
    co_return;  // the walk ends here; iterateicon stays on the failed entry
  }
  const std::string& bytes = request.text();
  if (!platform::decodeOutsidePicture(url,
                                      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
    // Something answered, but not with an icon (a portal's login page, a damaged or hostile file).
    // Caching it would keep it for good; the refusal wrote its line and the address is not asked again
    // in this run. The network answered, so the walk goes on with the next app.
    ++iterateicon;
    loadAddsicon();
    co_return;
  }
  // A write that fails has written its own line and left no partial file; the icon is fetched again
  // by the cross-promotion icon when it is needed, so the walk goes on.
  (void)storeIcon(world().service<platform::Config>(), *file, request.text());
  ++iterateicon;
  loadAddsicon();
}

}  // namespace crosspromo

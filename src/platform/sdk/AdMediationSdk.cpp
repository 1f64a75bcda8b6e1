/*
 * Turns each ad request into a journal line, and an uncapped interstitial also into a preview card
 * when the settings allow one. A request passes the initialisation check first, then for
 * interstitials the caps, and only then is written through record(). Callbacks are not called from
 * inside a request: they go into a pending list that pollInput() empties towards the current
 * listener. The card is held apart from that list, drawn by render() and dropped by closeCard().
 * Win state lives in Prefs, while the time of the last interstitial lives only in this object.
 */
#include "platform/sdk/AdMediationSdk.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/sdk/Journal.hpp"

namespace platform::sdk {
namespace {

// RFC 3986 unreserved characters stay, everything else is %XX.
std::string percentEncode(std::string_view text) {
  std::string out;
  // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; "a b" gives
  // "a%20b". The cast to unsigned keeps bytes above 0x7F from being printed as negative,
  // sign-extended values.
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '-' || u == '.' || u == '_' || u == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

// A configuration value read as a number; nullopt when absent or not a number.
std::optional<double> configNumber(const Config& config, std::string_view name) {
  const auto text = config.text(name);
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text->c_str(), &end);
  // The whole text must be consumed, so "30s" counts as no number, and "inf" or "nan" is turned
  // away although strtod accepts them.
  if (end != text->c_str() + text->size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

constexpr std::string_view kPlayerHasWonKey = "adsPlayerHasWon";

}  // namespace

AdMediationSdk::AdMediationSdk(World& world, AdMediationSettings settings)
    : world_(world), settings_(settings) {}

// Request methods call this before they record or change anything, so a refused request leaves no
// trace in the journal or the caps.
Result<void> AdMediationSdk::requireInitialized() const {
  if (!initialized_) return Error{std::string(kNotInitialized)};
  return {};
}

void AdMediationSdk::record(std::string_view kind, std::optional<int> placement, const GameObject* host,
                            std::optional<bool> consent, const char* capped) {
  nlohmann::json line = {{"t", journalSeconds(world_.time().time)}, {"kind", kind}};
  if (placement) line["placement"] = *placement;
  if (host) line["object"] = host->name();
  if (consent) line["consent"] = *consent;
  if (capped) line["capped"] = capped;
  // The journal is the SDK's own record; a failure to write it does not fail the request.
  auto appended = appendJournalLine(kJournalFile, line.dump());
  if (!appended) {
    log::error("Ad request not recorded: " + appended.error());
  } else if (*appended == Appended::NoDataDir && !toldNoDataDir_) {
    toldNoDataDir_ = true;
    log::info("Ad requests are not recorded: no data folder was given");
  }
}

Result<void> AdMediationSdk::initialize(bool userConsent, std::weak_ptr<AdEvents> listener) {
  initialized_ = true;
  // Pending callbacks are stored without a listener, so those queued before a second initialise go
  // to the new listener.
  listener_ = std::move(listener);
  record("init", std::nullopt, nullptr, userConsent);
  queue(&AdEvents::onSdkInitialized);
  return {};
}

Result<void> AdMediationSdk::hideBanner() {
  if (auto ok = requireInitialized(); !ok) return ok;
  record("hide_banner", std::nullopt);
  return {};
}

// The win is noted before any cap is tested, so the win placement itself is no longer held: with
// win placement 6 and 6 also on the hold list, the first request for 6 stores the win and passes
// the last check. The caps are tried in order and the first that applies gives the reason.
const char* AdMediationSdk::interstitialCap(int placement) {
  const Config& config = world_.service<Config>();
  if (const auto win = configNumber(config, "ads_interstitial_win_placement");
      win && static_cast<int>(*win) == placement && world_.service<Prefs>().getInt(kPlayerHasWonKey, 0) != 1)
    world_.service<Prefs>().setInt(kPlayerHasWonKey, 1);
  const double now = world_.time().unscaledTime;
  // The limit itself is allowed: with a delay of 60, a request at 59.9 is capped and one at 60 is
  // not.
  if (const auto delay = configNumber(config, "ads_interstitial_session_delay_seconds");
      delay && now < *delay)
    return "session_start";
  if (const auto interval = configNumber(config, "ads_interstitial_interval_seconds");
      interval && lastInterstitialAt_ && now - *lastInterstitialAt_ < *interval)
    return "interval";
  if (world_.service<Prefs>().getInt(kPlayerHasWonKey, 0) != 1)
    for (const std::string& held : config.list("ads_interstitial_hold_until_win"))
      if (held == std::to_string(placement)) return "before_first_win";
  return nullptr;
}

Result<void> AdMediationSdk::showInterstitial(int placement) {
  if (auto ok = requireInitialized(); !ok) return ok;
  if (const char* cap = interstitialCap(placement)) {
    record("interstitial", placement, nullptr, std::nullopt, cap);
    log::info(std::string("Ad capped: interstitial for placement ") + std::to_string(placement) + " (" + cap +
              ")");
    // A capped request still returns success, so the caller cannot tell it from one let through.
    return {};
  }
  // Set only once the caps have passed, so capped requests do not extend the wait: with an
  // interval of 30 and an ad at 100, requests at 110 and 120 are capped and one at 130 passes. It
  // is set even when no card will show.
  lastInterstitialAt_ = world_.time().unscaledTime;
  record("interstitial", placement);
  // Offline there is no fill. The preview stands a card in for the ad; one already up stays.
  if (settings_.preview && !settings_.hideAds && !card_) {
    card_ = InterstitialCard{placement, world_.time().time};
    log::info("Ad preview: interstitial card for placement " + std::to_string(placement));
    queue(&AdEvents::onInterstitialAdShown);
  }
  return {};
}

Result<void> AdMediationSdk::hideNativeAd(int placement) {
  if (auto ok = requireInitialized(); !ok) return ok;
  record("hide_native", placement);
  return {};
}

Result<std::string> AdMediationSdk::rateUsLink() {
  if (auto ok = requireInitialized(); !ok) return Error{ok.error()};
  const auto package = world_.service<Config>().text("package_name");
  // Checked before recording, so a link that cannot be built leaves no journal line.
  if (!package || package->empty()) return Error{"No package name configured (package_name)"};
  record("rate_us", std::nullopt);
  return "market://details?id=" + percentEncode(*package);
}

Result<std::string> AdMediationSdk::moreAppsLink() {
  if (auto ok = requireInitialized(); !ok) return Error{ok.error()};
  const auto developer = world_.service<Config>().text("developer_name");
  if (!developer || developer->empty()) return Error{"No developer name configured (developer_name)"};
  record("more_apps", std::nullopt);
  // The "pub:" prefix stays outside the encoding to keep its colon literal; a developer named "A &
  // B" gives "pub:A%20%26%20B".
  return "market://search?q=pub:" + percentEncode(*developer);
}

Result<void> AdMediationSdk::showIconAd(const GameObject& host, int placement) {
  if (auto ok = requireInitialized(); !ok) return ok;
  record("icon_show", placement, &host);
  return {};
}

Result<void> AdMediationSdk::destroyIconAd(const GameObject& host, int placement) {
  if (auto ok = requireInitialized(); !ok) return ok;
  record("icon_destroy", placement, &host);
  return {};
}

Result<void> AdMediationSdk::showRewardedVideo(int placement) {
  if (auto ok = requireInitialized(); !ok) return ok;
  // No callback is queued here, so success does not mean that a video was shown or completed.
  record("rewarded_show", placement);
  return {};
}

Result<void> AdMediationSdk::loadRewardedVideo(int placement) {
  if (auto ok = requireInitialized(); !ok) return ok;
  record("rewarded_load", placement);
  return {};
}

bool AdMediationSdk::isRewardedVideoAvailable(int /*placement*/) const {
  return false;
}

bool AdMediationSdk::closeCard() {
  if (!card_) return false;
  log::info("Ad preview: card for placement " + std::to_string(card_->placement) + " closed");
  // Closing leaves lastInterstitialAt_ alone, so the interval runs from the request and not from
  // the closing.
  card_.reset();
  return true;
}

void AdMediationSdk::pollInput(World& /*world*/) {
  if (pending_.empty()) return;  // most frames: no callback queued, no list moved
  // Callbacks may make requests that queue further callbacks; those wait for the next frame.
  const auto due = std::move(pending_);
  pending_.clear();
  for (const Callback callback : due) {
    // Locked anew for each callback, since one may initialise again with another listener; the
    // lock also keeps the listener alive during the call. Once it is gone, the rest of this batch
    // is dropped.
    const auto listener = listener_.lock();
    if (!listener) return;
    // Caught per callback, so one that throws does not keep the later ones from being delivered.
    try {
      ((*listener).*callback)();
    } catch (const std::exception& e) {
      log::error(std::string("Ad callback failed: ") + e.what());
    } catch (...) {
      log::error("Ad callback failed: unknown exception");
    }
  }
}

void AdMediationSdk::render(World& /*world*/) {
  // The presenter is tested because calling an empty std::function throws; without one the card
  // still counts as showing.
  if (card_ && presenter_) presenter_(*card_);
}

}  // namespace platform::sdk

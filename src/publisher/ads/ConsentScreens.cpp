// The consent and privacy screens, the game id, and the publisher pictures they show.
#include <cstdint>
#include <functional>
#include <string>

#include "game/StoredKeys.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/os/Os.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/AdConsent.hpp"
#include "publisher/ads/AdsConsentFirstController.hpp"
#include "publisher/ads/CustomAnalytics.hpp"
#include "publisher/ads/GameId.hpp"
#include "publisher/ads/PrivacyManager.hpp"
#include "publisher/ads/PrivacyTextGetter.hpp"
#include "publisher/ads/Privacy_PolicyUIText.hpp"
#include "publisher/ads/PublisherPicture.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "publisher/documents/PublisherFiles.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace ads {
namespace {

namespace log = platform::log;
namespace net = platform::net;
namespace pubfiles = publisher::files;

constexpr float kPixelsPerUnit = 128.0f;
constexpr int kMainMenuScene = 1;

net::RequestOptions shippedFileRequest() {
  net::RequestOptions options;
  options.allowFileAddresses = true;
  return options;
}

// The path of a publisher file, empty when its name was refused.
std::string shippedPath(platform::World& world, const char* fileName) {
  const auto path = pubfiles::shippedFile(world, fileName);
  return path ? path->string() : std::string();
}

void setShown(const platform::Ref<platform::GameObject>& object, bool shown) {
  if (platform::GameObject* o = object.get()) o->setActive(shown);
}

// The decrypted text of a publisher file, or nullopt after one log line.
std::optional<std::string> decryptedText(const std::string& cipherText, const std::string& what) {
  auto plain = pubfiles::decrypt(cipherText, publisher::QuorvaneAds::shared());
  if (!plain) {
    log::error(what + " does not decrypt: " + plain.error());
    return std::nullopt;
  }
  return std::move(*plain);
}

// Fetches a shipped text file and hands its text to `take`; a missing system or a failed request writes
// "filenotfound" and hands nothing. Runs as a routine of the script that `take` belongs to.
platform::Routine fetchShippedText(platform::World& world, std::string address,
                                   std::function<void(const std::string&)> take) {
  auto* web = world.system<net::WebRequests>();
  if (!web) {
    log::info("filenotfound");
    co_return;
  }
  net::WebRequest text = web->get(address, shippedFileRequest());
  co_await net::untilDone(text);
  if (text.failed()) {
    log::info("filenotfound");
    co_return;
  }
  take(text.text());
}

}  // namespace

// ---------------------------------------------------------------- the publisher's pictures

platform::Routine loadPublisherPicture(platform::World& world, std::string address,
                                       platform::Ref<platform::GameObject> target, PictureLoaded done) {
  auto finish = [&done](const std::shared_ptr<const platform::Sprite>& sprite) {
    if (done) done(sprite);
  };
  if (platform::wasRefused(address)) {
    // Refused earlier in this run: its one line is written, and it is not read again.
    finish(nullptr);
    co_return;
  }
  auto* web = world.system<net::WebRequests>();
  if (!web) {
    log::info("filenotfoundWeb requests are not available");
    finish(nullptr);
    co_return;
  }
  net::WebRequest picture = web->get(address, shippedFileRequest());
  co_await net::untilDone(picture);
  if (picture.failed()) {
    log::info("filenotfound" + picture.error());
    finish(nullptr);
    co_return;
  }
  const std::string& bytes = picture.text();
  auto decoded = platform::decodeOutsidePicture(
      address, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!decoded) {
    finish(nullptr);
    co_return;
  }
  auto texture =
      std::make_shared<platform::Texture>(std::move(*decoded), address.substr(address.find_last_of('/') + 1));
  auto sprite = platform::Sprite::create(texture, {0.5f, 0.5f}, kPixelsPerUnit);
  if (platform::GameObject* o = target.get())
    if (auto* image = o->getComponent<platform::ui::Image>()) {
      image->setEnabled(true);
      image->setSprite(sprite);
    }
  finish(sprite);
}

// ---------------------------------------------------------------- GameId

void GameId::awake() {
  log::info(gameid);
  game::write(world(), game::kGameId, gameid);
}

// ---------------------------------------------------------------- the consent screens

std::string AdsConsentFirstController::location(const char* fileName) const {
  const auto path = pubfiles::shippedFile(world(), fileName);
  return path ? pubfiles::fileAddress(*path) : std::string();
}

void AdsConsentFirstController::start() {
  // A player who answered no is not asked again at every start; one who withdrew is.
  if (game::read(world(), game::kConsentAd) == 0 && game::read(world(), game::kConsentAnswered) == 0) {
    imagePath2 = location("UserSplash.jpg");
    startRoutine(loadPublisherPicture(world(), imagePath2, UserSplash));
    setShown(UserSplash, false);

    // The first page shows at once in its laid-out look, so that the very first frame is the page and
    // not an empty screen; its picture takes over that look when it has been read. Without the picture
    // the page stays as laid out, so that consent can be given at all.
    imagePath1 = location("ConsentS1.jpg");
    const platform::Ref<platform::GameObject> firstPage = consentad_untickpanel;
    setShown(firstPage, true);
    startRoutine(
        loadPublisherPicture(world(), imagePath1, firstPage,
                             [&world = world()](const std::shared_ptr<const platform::Sprite>& sprite) {
                               if (!sprite && game::read(world, game::kConsentAd) == 0)
                                 log::error("Consent page shown without its picture");
                             }));

    imagePath2 = location("ConsentS2.jpg");
    startRoutine(loadPublisherPicture(world(), imagePath2, consenttad_tickpanel));
  } else {
    setShown(consentad_untickpanel, false);
    imagePath2 = location("UserSplash.jpg");
    startRoutine(loadPublisherPicture(world(), imagePath2, UserSplash));
    startWaitForMainMenu();
  }
}

void AdsConsentFirstController::On_tickbutton() {
  setShown(consenttad_tickpanel, true);
}

void AdsConsentFirstController::On_Untickbutton() {
  setShown(consenttad_tickpanel, false);
}

void AdsConsentFirstController::On_consentokbutton() {
  // Answered already: the way to the menu is running and the pages are gone.
  if (waiting_) return;
  // The second page shows while the box is ticked: OK there is consent, OK on the first page is none.
  const platform::GameObject* ticked = consenttad_tickpanel.get();
  const bool consent = ticked && ticked->activeSelf();
  setShown(UserSplash, true);
  setShown(consentad_untickpanel, false);
  setShown(consenttad_tickpanel, false);
  answerAdConsent(world(), consent);
  startWaitForMainMenu();
}

void AdsConsentFirstController::On_withdraw() {
  withdrawAdConsent(world());
}

void AdsConsentFirstController::On_consentokMainbutton() {
  giveAdConsent(world());
}

void AdsConsentFirstController::startWaitForMainMenu() {
  // One wait is enough: a second OK would only load the menu twice.
  if (waiting_) return;
  waiting_ = startRoutine(WaitForMainMenu()) != 0;
}

platform::Routine AdsConsentFirstController::WaitForMainMenu() {
  setShown(UserSplash, true);
  setShown(consentad_untickpanel, false);
  setShown(consenttad_tickpanel, false);
  if (VelmorantAds* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(bannerPlacement);
  co_await platform::wait(kSplashSeconds);
  world().loadScene(kMainMenuScene);
}

const platform::OperationTable& AdsConsentFirstController::operations() const {
  static const platform::OperationTable table =
      platform::OperationTable().routine("WaitForMainMenu", &AdsConsentFirstController::WaitForMainMenu);
  return table;
}

// ---------------------------------------------------------------- the privacy text

void Privacy_PolicyUIText::start() {
  const platform::SceneInfo* scene = world().activeScene();
  if (scene && scene->buildIndex == 0) {
    if (check) return;
    if (game::read(world(), game::kConsentAd) != 0) return;
  } else if (check) {
    showResult();
    return;
  }
  check = true;

  filePath = shippedPath(world(), "UserContent.txt");
  if (filePath.empty()) return;
  if (publisher::QuorvaneAds::shared().android) {
    startRoutine(RequestText(pubfiles::fileAddress(filePath)));
    return;
  }
  const auto cipher = platform::files::readWholeFile(filePath);
  if (!cipher) {
    log::error("Privacy text not found: " + filePath);
    return;
  }
  takeText(*cipher);
}

platform::Routine Privacy_PolicyUIText::RequestText(std::string address) {
  return fetchShippedText(world(), std::move(address), [this](const std::string& text) { takeText(text); });
}

void Privacy_PolicyUIText::takeText(const std::string& cipherText) {
  auto plain = decryptedText(cipherText, "Privacy text");
  if (!plain) return;
  result = std::move(*plain);
  showResult();
}

void Privacy_PolicyUIText::showResult() {
  for (const auto& label : privacyUI)
    if (platform::ui::Label* l = label.get()) l->text = result;
}

void Privacy_PolicyUIText::PrivacyEnd() {
  log::info("PrivacyEnd");
}

// ---------------------------------------------------------------- the privacy text on request

void PrivacyTextGetter::onloadprivacycontent() {
  filePath = shippedPath(world(), "UserContent.txt");
  imagePath = shippedPath(world(), "UserSplash.jpg");
  if (publisher::QuorvaneAds::shared().android) {
    if (!filePath.empty()) startRoutine(RequestText(pubfiles::fileAddress(filePath)));
    return;
  }
  if (!filePath.empty()) {
    if (const auto cipher = platform::files::readWholeFile(filePath)) {
      if (auto plain = decryptedText(*cipher, "Privacy text")) privacy_Content = std::move(*plain);
    } else {
      log::error("Privacy text not found: " + filePath);
    }
  }
  if (imagePath.empty()) return;
  imagePath = pubfiles::fileAddress(imagePath);
  startRoutine(loadPublisherPicture(world(), imagePath, G_loadingsplash,
                                    [this](const std::shared_ptr<const platform::Sprite>& sprite) {
                                      // The routine runs on this script, so it is alive here.
                                      if (sprite) tempaddsprite = sprite;
                                    }));
}

platform::Routine PrivacyTextGetter::RequestText(std::string address) {
  return fetchShippedText(world(), std::move(address), [](const std::string& text) {
    if (auto plain = decryptedText(text, "Privacy text")) privacy_Content = std::move(*plain);
  });
}

// ---------------------------------------------------------------- the privacy screen

void PrivacyManager::start() {
  if (game::read(world(), game::kPrivacyAccepted) != 1) setShown(privacypanal, true);
}

void PrivacyManager::Accept() {
  game::write(world(), game::kPrivacyAccepted, 1);
  CustomAnalytics::logprivacy(world());
  setShown(loading, true);
  invoke("GoToMain", 0.5f);
}

void PrivacyManager::GoToMain() {
  world().loadScene(kMainMenuScene);
}

void PrivacyManager::OpenPrivacy() {
  platform::os::openLink(world().service<platform::Config>().textOr("privacy_policy_url", ""));
}

const platform::OperationTable& PrivacyManager::operations() const {
  static const platform::OperationTable table =
      platform::OperationTable().call("GoToMain", &PrivacyManager::GoToMain);
  return table;
}

}  // namespace ads

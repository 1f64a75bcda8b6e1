/*
 * Brings the ad layer up step by step around the shared QuorvaneAds state. awake installs the
 * hooks and finds the local document, start reads, decrypts and parses it, and update then polls
 * xmltype and the load counter to decide what comes next. Requests go out through configureSdk,
 * and their answers come back through the two NetworkCall methods into QuorvaneAds::init. The
 * static flags limit this chain to once per process, and the check flags make each step fire once.
 * The loading text, disclaimer and probe run as separate routines beside it.
 */
#include "publisher/startup/Quorvanelocal.hpp"

#include <exception>

#include "game/AGameUtils.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/os/Os.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/crosspromo/LoadAdIcon.hpp"
#include "publisher/documents/PublisherFiles.hpp"

namespace publisher {
namespace {

namespace log = platform::log;
namespace net = platform::net;

constexpr const char* kNotInitialized = "Ads Not Initialized";

// Shipped files are read through file:// addresses; nothing else may be.
net::RequestOptions shippedFileRequest() {
  net::RequestOptions options;
  options.allowFileAddresses = true;
  return options;
}

// A GET through the world's web requests, or an invalid request when the world has none.
net::WebRequest request(platform::World& world, const std::string& address,
                        const net::RequestOptions& options) {
  if (auto* web = world.system<net::WebRequests>()) return web->get(address, options);
  return {};
}

}  // namespace

void Quorvanelocal::awake() {
  // The hooks are filled ahead of the onetimecall test, so a later loader also supplies any that
  // are still empty. Each lambda looks up AGameUtils when it is called, so the passphrase is the
  // one held at that moment.
  QuorvaneAds& ads = QuorvaneAds::shared();
  // The SDK reads the passphrase and hands back the publisher's name through these; the app settings
  // own both values.
  if (!ads.cipherPassphrase)
    ads.cipherPassphrase = [] { return game::AGameUtils::shared().Cipher_Passwords; };
  if (!ads.publishDeveloperName)
    ads.publishDeveloperName = [](const std::string& name) {
      game::AGameUtils::shared().MORE_APPS_DN = name;
    };

  if (!onetimecall) return;
  const auto path = files::shippedFile(world(), "UserDetails.xml");
  // Leaving here keeps filePath empty, which readLocalDocumentAtOnce later refuses.
  if (!path) {
    log::error("XML Not Loaded");
    return;
  }
  filePath = path->string();
  ads.xmltype = XML::Local;
}

void Quorvanelocal::start() {
  // The window counts scaled time, so a scale of zero left by an earlier scene would keep it from
  // ever running out.
  world().setTimeScale(1.0f);
  time = 0.0f;
  const bool android = QuorvaneAds::shared().android;
  try {
    if (onetimecall) {
      // Android reads through a web request and goes on without its result. Elsewhere the file is
      // read within this call, and a failure ends start before the loading text, the disclaimer
      // and the probe.
      if (android) {
        startRoutine(ReadLocalDocument(files::fileAddress(filePath)));
      } else if (!readLocalDocumentAtOnce()) {
        // The rest of the start waits on nothing here, but a failed step ends it, as any failure does.
        log::error(kNotInitialized);
        return;
      }
      // On Android the document may still be loading here. That does no harm, because update uses
      // these flags only once xmltype is Global or AGlobal.
      firstcheck = secondcheck = thirdcheck = true;
    }
    // The desktop build ships one loading text for every game id.
    const auto loadText = files::shippedFile(world(), "LoadText.txt", android);
    const auto picture = files::shippedFile(world(), "Disclaimer.png");
    loadtextPath = loadText ? files::fileAddress(*loadText) : std::string();
    imagePath = picture ? files::fileAddress(*picture) : std::string();
    startRoutine(ReadLoadingText(loadtextPath));
    startRoutine(ReadDisclaimer(imagePath));
    startRoutine(ProbeConnection(world().service<platform::Config>().textOr("connectivity_probe_url", "")));
  } catch (const std::exception&) {
    log::error(kNotInitialized);
  }
}

bool Quorvanelocal::readLocalDocumentAtOnce() {
  if (filePath.empty()) return false;
  const auto cipher = platform::files::readWholeFile(filePath);
  if (!cipher) {
    log::error("Local ad document not found: " + filePath);
    return false;
  }
  QuorvaneAds& ads = QuorvaneAds::shared();
  auto plain = files::decrypt(*cipher, ads);
  if (!plain) {
    log::error("Local ad document does not decrypt: " + plain.error());
    return false;
  }
  return static_cast<bool>(ads.temp_parsingxml(std::move(*plain)));
}

// The address is taken by value because start passes a temporary; the copy in the coroutine frame
// stays valid whenever the body runs.
platform::Routine Quorvanelocal::ReadLocalDocument(std::string address) {
  net::WebRequest document = request(world(), address, shippedFileRequest());
  if (!document.valid()) {
    log::info("filenotfound");
    co_return;
  }
  co_await net::untilDone(document);
  if (document.failed()) {
    log::info("filenotfound");
    co_return;
  }
  QuorvaneAds& ads = QuorvaneAds::shared();
  auto plain = files::decrypt(document.text(), ads);
  if (!plain) {
    // Nothing else changes: the type stays Local and the window runs out.
    log::error("Local ad document does not decrypt: " + plain.error());
    co_return;
  }
  (void)ads.temp_parsingxml(std::move(*plain));
}

platform::Routine Quorvanelocal::ReadLoadingText(std::string address) {
  net::WebRequest text = request(world(), address, shippedFileRequest());
  if (!text.valid()) {
    log::info("filenotfoundWeb requests are not available");
    co_return;
  }
  co_await net::untilDone(text);
  if (text.failed()) {
    log::info("filenotfound" + text.error());
    co_return;
  }
  auto plain = files::decrypt(text.text(), QuorvaneAds::shared());
  if (!plain) {
    log::error("Loading text does not decrypt: " + plain.error());
    co_return;
  }
  loading_Words = files::splitAtLineFeeds(*plain);
  loadingLine = 0;
  // The name must match the entry in operations(). Scheduling comes last, so a failed read or
  // decryption never starts the repeating call.
  invokeRepeating("loadstrings", 1.0f, 2.0f);
}

platform::Routine Quorvanelocal::ReadDisclaimer(std::string address) {
  // A picture refused earlier in this run is not read again (its refusal wrote the one line).
  if (platform::wasRefused(address)) co_return;
  net::WebRequest picture = request(world(), address, shippedFileRequest());
  if (!picture.valid()) {
    log::info("filenotfoundWeb requests are not available");
    co_return;
  }
  // Both platforms wait for the picture: decoding before the request finished would find no bytes.
  co_await net::untilDone(picture);
  if (picture.failed()) {
    log::info("filenotfound" + picture.error());
    co_return;
  }
  const std::string& bytes = picture.text();
  // This is the same address that wasRefused is asked about above. A picture that does not decode
  // leaves disclaimer as it was.
  if (auto image = platform::decodeOutsidePicture(
          address, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}))
    disclaimer = std::make_shared<platform::Texture>(std::move(*image), "Disclaimer");
}

platform::Routine Quorvanelocal::ProbeConnection(std::string address) {
  net::WebRequest probe = request(world(), address, {});
  if (probe.valid()) co_await net::untilDone(probe);
  // An invalid request is not awaited. Only a request that finished without failing counts as a
  // connection.
  NetConnected = probe.done() && !probe.failed();
  log::info(std::string("NET (((((((((((((((((((((((((    = ") + (NetConnected ? "True" : "False"));
}

void Quorvanelocal::update() {
  if (!onetimetimer) return;
  // The test comes before the addition, so the window closes one frame late: with a length of 10,
  // the frame that takes time from 9.99 to 10.01 still works the chain, and the next one clears
  // both flags and skips it.
  if (time > scenetime) {
    onetimetimer = false;
    onetimecall = false;
  } else {
    time += platform::Behaviour::time().deltaTime;
  }

  QuorvaneAds& ads = QuorvaneAds::shared();
  if (onetimecall && ads.xmltype == XML::Global) {
    if (!ads.UR.empty() && thirdcheck) {
      thirdcheck = false;
      configureSdk();
    }
    const std::string counter = std::to_string(ads.isadIDS_loadcounter);
    log::error("QuorvaneAds.isadIDS_loadcounter   " + counter);
    // A counter of 1 or 2 settles the chain, and another value keeps it polling until the window
    // closes. onetimecall is cleared before the pre-fetch, so the block is not entered again.
    if (secondcheck && ads.isadIDS_loadcounter == 1) {
      onetimecall = false;
      secondcheck = false;
      log::error("LoadAdIcon QuorvaneAds.isadIDS_loadcounter  loadstart_upads " + counter);
      startIconPrefetch();
    } else if (secondcheck && ads.isadIDS_loadcounter == 2) {
      onetimecall = false;
      secondcheck = false;
      log::error("LoadAdIcon Call loadAddsicon ");
      startIconPrefetch();
      log::error("QuorvaneAds.isadIDS_loadcounter 2 loadstart_upads " +
                 std::to_string(ads.isadIDS_loadcounter));
    }
  } else if (onetimecall && ads.xmltype == XML::AGlobal && !ads.AUR.empty()) {
    if (firstcheck) {
      firstcheck = false;
      configureSdk();
    } else if (ads.isadIDS_loadcounter == 1 && secondcheck) {
      // The account document did not come: the chain ends without a pre-fetch.
      onetimecall = false;
      secondcheck = false;
    }
  }
}

// Runs at most twice per chain, for the account document and then the global one, with the same
// arguments. An exception is logged here and does not reach update; the caller has already cleared
// its check flag, so the step is not tried again.
void Quorvanelocal::configureSdk() {
  try {
    platform::os::setNeverSleep(true);
    NetworkHandler handler(*this);
    const game::AGameUtils& app = game::AGameUtils::shared();
    QuorvaneAds::shared().setConfig(false, app.PACKAGE_NAME, app.PRODUCT_NAME, "1", handler,
                                    QuorvaneAds::ScreenOrientation_Landscape);
  } catch (const std::exception&) {
    log::error(kNotInitialized);
  }
}

// A missing object or component makes this do nothing, and update does not call it a second time.
void Quorvanelocal::startIconPrefetch() {
  platform::GameObject* object = world().find("LoadAdIcon");
  if (!object) return;
  if (auto* icons = object->getComponent<crosspromo::LoadAdIcon>()) icons->loadAddsicon();
}

void Quorvanelocal::NetworkCallSuccess(const std::string& data) {
  log::error("NetworkCallSuccess");
  try {
    if (!QuorvaneAds::shared().init(data)) log::error(kNotInitialized);
  } catch (const std::exception&) {
    log::error(kNotInitialized);
  }
}

void Quorvanelocal::NetworkCallFailure(const std::string& /*errorMsg*/) {
  // A failed fetch goes to the same init as a document, as an empty optional; the error text is
  // not used.
  try {
    if (!QuorvaneAds::shared().init(std::nullopt)) log::error(kNotInitialized);
  } catch (const std::exception&) {
    log::error(kNotInitialized);
  }
}

void Quorvanelocal::setnextscentimer(float settime) {
  // Adds to the length instead of restarting the count: 10 and a call with 5 give 15 seconds from
  // the start. After the window has closed this has no effect.
  scenetime += settime;
}

void Quorvanelocal::loadstrings() {
  if (loading_Words.empty()) return;
  // Wraps before reading: with three lines the index shows 0, 1 and 2, and the stored 3 becomes 0
  // on the next call. The index moves on even when there is no label.
  if (loadingLine >= loading_Words.size()) loadingLine = 0;
  if (platform::ui::Label* label = loadingLabel.get()) label->text = loading_Words[loadingLine];
  ++loadingLine;
}

const platform::OperationTable& Quorvanelocal::operations() const {
  static const platform::OperationTable table =
      platform::OperationTable().call("loadstrings", &Quorvanelocal::loadstrings);
  return table;
}

}  // namespace publisher

#pragma once
// The start-up loader: the scene script that starts the publisher layer.
//
// Once per process it reads the local ad-configuration document (<game id>UserDetails.xml in the
// shipped-asset folder, encrypted) and hands it to QuorvaneAds. During the start-up window (the first
// `scenetime` seconds, 10 by default, of scaled time after it starts) its per-frame driver then fetches
// the account document (address AUR) and, once that arrived, the global document (address UR) through
// a NetworkHandler with this loader as the delegate. When the chain settles it asks the icon
// pre-fetcher on the object "LoadAdIcon" (crosspromo::LoadAdIcon) to fill the icon cache; an account
// fetch that fails ends the chain without that. Every loader, when it starts, also reads the loading
// text and the disclaimer picture and sends one GET to the connectivity probe (the configuration's
// "connectivity_probe_url").
//
// What it hands the SDK state (QuorvaneAds::shared()) when it is created, unless a test set them: the
// cipher passphrase and the publisher name hooks, pointed at game::AGameUtils.
//
// Process-wide: onetimecall (the document work is pending) and onetimetimer (the window is open) start
// true and are only ever cleared, so a later loader reads no document and its driver stays idle. The
// scene keeps the loader's object across scene loads so the window outlives the start-up scene.
//
// Log lines: "Ads Not Initialized" (error) for every failure of the document work and of the fetch
// callbacks; "XML Not Loaded" (error) when the document's path cannot be formed; "filenotfound"
// (info) when a request for a shipped file fails; the probe's "NET (((((((((((((((((((((((((    = True"
// or "= False" (info); the driver's load-counter lines (error). Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"
#include "publisher/documents/NetworkHandler.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace platform {
class Texture;
namespace ui {
class Label;
}
}  // namespace platform

namespace publisher {

class Quorvanelocal : public VelmorantNetworkHandlerDelegate {
 public:
  // ---- process-wide
  static inline bool onetimecall = true;   // the document work is still pending
  static inline bool onetimetimer = true;  // the start-up window is open
  // The document type, kept by the SDK state (which alone advances it).
  static XML xmltype() { return QuorvaneAds::shared().xmltype; }

  // ---- instance
  std::string filePath;                    // path of the local document
  std::string loadtextPath;                // address of the loading-text file
  std::string imagePath;                   // address of the disclaimer picture
  std::vector<std::string> loading_Words;  // the loading text's lines (split at line feeds only)
  bool NetConnected = false;               // result of the last connectivity probe
  bool firstcheck = false;                 // the account document is still to be fetched
  bool secondcheck = false;                // the settled chain is still to be acted on
  bool thirdcheck = false;                 // the global document is still to be fetched
  float time = 0.0f;                       // seconds counted in the start-up window (scaled time)
  float scenetime = 10.0f;                 // length of the start-up window, seconds

  // Where loadstrings shows the loading lines, one after another (optional; set in the scene).
  platform::Ref<platform::ui::Label> loadingLabel;
  std::size_t loadingLine = 0;  // index of the next line loadstrings shows
  // The disclaimer picture once decoded (shown nowhere yet).
  std::shared_ptr<platform::Texture> disclaimer;

  void awake() override;
  void start() override;
  void update() override;

  void NetworkCallFailure(const std::string& errorMsg) override;
  void NetworkCallSuccess(const std::string& data) override;

  // Lengthens the start-up window by `settime` seconds (for scene bindings).
  void setnextscentimer(float settime);
  // Shows the next loading line in loadingLabel (called repeatedly once the loading text is read).
  void loadstrings();

  const platform::OperationTable& operations() const override;

 private:
  bool readLocalDocumentAtOnce();
  platform::Routine ReadLocalDocument(std::string address);
  platform::Routine ReadLoadingText(std::string address);
  platform::Routine ReadDisclaimer(std::string address);
  platform::Routine ProbeConnection(std::string address);
  void configureSdk();
  void startIconPrefetch();
};

}  // namespace publisher

#pragma once
// The game's look: every colour, font size, corner and common size its screens are drawn with, named
// by the role it plays. A screen asks for a role ("a panel", "the primary button", "body text"), never
// for a number of its own, so that the same role looks the same on every screen. Colours are linear
// RGBA 0..1 as the UI takes them; sizes are reference units (see platform/ui/Canvas.hpp: 720 units on
// the shorter side of the window). Constants only: free to use from any thread at any time.
//
// Contrast: text colours are chosen against the backgrounds they are used on to reach at least
// 4.5 : 1 (the TextContrast tests measure every screen): light text on kPanel, kHud, kButtonDark and the
// dimmed screen; kInk on kPage and on the light buttons (kPrimary, kAccent, kButtonLight).
#include <glm/vec4.hpp>

namespace uikit::theme {

// ---------------------------------------------------------------- backgrounds

// An opaque card that holds a screen or a panel (the menu's cards, settings, levels, privacy, the
// outcome cards, the ad test panel).
inline constexpr glm::vec4 kPanel{0.07f, 0.10f, 0.16f, 0.96f};
// A dark, see-through card over the 3D view (the backing of a title or a readout, the driving aids'
// cards, the round steering buttons, small notices).
inline constexpr glm::vec4 kHud{0.03f, 0.05f, 0.09f, 0.8f};
// A band inside a panel that sets a row apart (the privacy screen's acceptance bar).
inline constexpr glm::vec4 kPanelBand{0.12f, 0.16f, 0.24f, 1.0f};
// The whole screen dimmed behind a panel or notice.
inline constexpr glm::vec4 kOverlayDim{0.02f, 0.03f, 0.06f, 0.7f};
// The lighter veil while an ad is asked for: the outcome card under it stays readable.
inline constexpr glm::vec4 kOverlayVeil{0.02f, 0.03f, 0.06f, 0.45f};
// A loading screen, and the start-up camera's clear colour behind it.
inline constexpr glm::vec4 kLoading{0.05f, 0.07f, 0.11f, 1.0f};
// A light page (the consent pages, the ad preview card); white, so a picture shown on it is untinted.
inline constexpr glm::vec4 kPage{1.0f, 1.0f, 1.0f, 1.0f};

// ---------------------------------------------------------------- buttons

// The one thing to do next (PLAY, DONE, OK, NEXT LEVEL, RETRY); also a chosen option's light look and
// a slider's fill.
inline constexpr glm::vec4 kPrimary{0.35f, 0.86f, 0.42f, 1.0f};
// What stands out besides it (TEST DRIVE, SKIP LEVEL, SHOW ME, RATE US, any colour, a key waited for).
inline constexpr glm::vec4 kAccent{0.98f, 0.66f, 0.16f, 1.0f};
// A plain light button (BACK, MAIN MENU, MORE GAMES, CAR & CONTROLS, a consent tick box).
inline constexpr glm::vec4 kButtonLight{0.82f, 0.85f, 0.9f, 1.0f};
// A quiet dark button (QUIT, PRIVACY, a key binding, an option not chosen, AD TEST).
inline constexpr glm::vec4 kButtonDark{0.22f, 0.26f, 0.34f, 1.0f};
// The chosen one of a row of dark options, dark enough to keep its white caption.
inline constexpr glm::vec4 kButtonChosen{0.1f, 0.5f, 0.2f, 1.0f};
// The tint of a picture button while it is held (the brake pedal, the steering buttons).
inline constexpr glm::vec4 kPressedTint{0.7f, 0.7f, 0.72f, 1.0f};
// A slider's empty track.
inline constexpr glm::vec4 kSliderTrack{0.28f, 0.32f, 0.40f, 1.0f};

// The level tiles: one that can be played, the next one to play, one still locked (disabled).
inline constexpr glm::vec4 kTileOpen{0.16f, 0.22f, 0.32f, 1.0f};
inline constexpr glm::vec4 kTileNext{0.2f, 0.5f, 0.3f, 1.0f};
inline constexpr glm::vec4 kDisabled{0.1f, 0.12f, 0.16f, 0.9f};

// ---------------------------------------------------------------- text

// Text on dark: titles, values, captions of dark buttons.
inline constexpr glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
// Secondary text on dark: captions, headings of a panel's rows, subtitles, hints.
inline constexpr glm::vec4 kTextSoft{0.78f, 0.84f, 0.93f, 1.0f};
// A help line that stays out of the way (the keys hint under the driving view); not meant to be read
// at a glance, so it may fall short of the contrast the other text keeps.
inline constexpr glm::vec4 kTextFaint{1.0f, 1.0f, 1.0f, 0.75f};
// The number of a locked level.
inline constexpr glm::vec4 kTextDisabled{0.6f, 0.64f, 0.7f, 1.0f};
// Text on light: captions of light buttons, a page's title.
inline constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};
// Secondary text on light: a page's body.
inline constexpr glm::vec4 kInkSoft{0.25f, 0.28f, 0.34f, 1.0f};
// Text that calls for attention on dark: banners, the guide's distance, a sensor's reading.
inline constexpr glm::vec4 kTextAccent{1.0f, 0.85f, 0.4f, 1.0f};
// Good news on dark (COMPLETED LEVEL, a rule the car keeps).
inline constexpr glm::vec4 kTextGood{0.45f, 0.95f, 0.5f, 1.0f};
// A warning on dark (LEVEL FAILED, a rule the car breaks, an obstacle close by).
inline constexpr glm::vec4 kTextWarning{1.0f, 0.6f, 0.52f, 1.0f};
// A switch's state or a reading on dark (AUTO TOP CAM, the forward gear).
inline constexpr glm::vec4 kTextInfo{0.55f, 0.9f, 1.0f, 1.0f};
// The soft shadow under text drawn straight over the 3D view.
inline constexpr glm::vec4 kTextShadow{0.0f, 0.0f, 0.0f, 0.7f};
// A small red badge ("NEW" on the cross-promotion icon).
inline constexpr glm::vec4 kBadge{0.8f, 0.16f, 0.14f, 1.0f};

// ---------------------------------------------------------------- font sizes

inline constexpr float kFontDisplay = 56.0f;  // the game's name, PAUSED
inline constexpr float kFontHero = 44.0f;     // the biggest button (PLAY), an outcome or a page's title
inline constexpr float kFontTitle = 40.0f;    // a panel's or a loading screen's title; a big value
inline constexpr float kFontHud = 34.0f;      // a title over the driving view (LEVEL 12, TEST DRIVE)
inline constexpr float kFontButton = 26.0f;   // a button's caption; a hint over the driving view
inline constexpr float kFontBody = 22.0f;     // body text, rows of a panel, a small button's caption
inline constexpr float kFontCaption = 20.0f;  // headings of a panel's rows, labels under controls
inline constexpr float kFontSmall = 16.0f;    // fine print (the keys hint, SPONSORED, a badge)

// ---------------------------------------------------------------- corners and sizes

inline constexpr float kRadiusPanel = 20.0f;    // a screen's card
inline constexpr float kRadiusCard = 16.0f;     // a small card inside a screen or over the view
inline constexpr float kRadiusButton = 14.0f;   // every rectangular button
inline constexpr float kRadiusBacking = 10.0f;  // the backing behind a single line of text

inline constexpr float kButtonHeight = 56.0f;     // a row's button
inline constexpr float kBigButtonHeight = 70.0f;  // a panel's main button

// A light colour takes dark text, a dark one light text (the sum of its channels decides).
constexpr bool isLight(const glm::vec4& c) {
  return c.r + c.g + c.b >= 1.2f;
}
// The caption colour for a button of colour `fill`.
constexpr glm::vec4 textOn(const glm::vec4& fill) {
  return isLight(fill) ? kInk : kText;
}

}  // namespace uikit::theme

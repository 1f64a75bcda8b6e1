// The theme's text colours against the backgrounds the theme says they are used on: every pair must
// reach WCAG 2's 4.5 : 1, whatever screen uses it (the TextContrast tests measure only the screens they
// reach). See-through backgrounds are laid over white, the worst case for light text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "uikit/Theme.hpp"

namespace {

namespace theme = uikit::theme;

float linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(const glm::vec4& c) {
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
// `c` drawn over `under` as the UI blends it (in display values, by alpha).
glm::vec4 over(const glm::vec4& c, const glm::vec4& under) {
  return glm::vec4(glm::vec3(c) * c.a + glm::vec3(under) * (1.0f - c.a), 1.0f);
}
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
float contrast(const glm::vec4& text, const glm::vec4& background) {
  const float a = luminance(text), b = luminance(over(background, kWhite));
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

struct Pair {
  const char* what;
  glm::vec4 text, background;
};

TEST(Theme, EveryTextRoleReadsOnTheBackgroundsItIsUsedOn) {
  const Pair pairs[] = {
      {"text on a panel", theme::kText, theme::kPanel},
      {"soft text on a panel", theme::kTextSoft, theme::kPanel},
      {"good news on a panel", theme::kTextGood, theme::kPanel},
      {"a warning on a panel", theme::kTextWarning, theme::kPanel},
      {"text on a panel's band", theme::kText, theme::kPanelBand},
      {"text on a HUD card", theme::kText, theme::kHud},
      {"soft text on a HUD card", theme::kTextSoft, theme::kHud},
      {"accent text on a HUD card", theme::kTextAccent, theme::kHud},
      {"good news on a HUD card", theme::kTextGood, theme::kHud},
      {"a warning on a HUD card", theme::kTextWarning, theme::kHud},
      {"a reading on a HUD card", theme::kTextInfo, theme::kHud},
      {"text on a dimmed screen", theme::kText, theme::kOverlayDim},
      {"text on a loading screen", theme::kText, theme::kLoading},
      {"a locked level's number", theme::kTextDisabled, over(theme::kDisabled, theme::kPanel)},
      {"ink on a page", theme::kInk, theme::kPage},
      {"soft ink on a page", theme::kInkSoft, theme::kPage},
  };
  for (const Pair& p : pairs) EXPECT_GE(contrast(p.text, p.background), 4.5f) << p.what;
}

TEST(Theme, EveryButtonColourGetsACaptionThatReads) {
  const Pair buttons[] = {
      {"primary", {}, theme::kPrimary},     {"accent", {}, theme::kAccent},
      {"light", {}, theme::kButtonLight},   {"dark", {}, theme::kButtonDark},
      {"chosen", {}, theme::kButtonChosen}, {"HUD", {}, theme::kHud},
      {"open level", {}, theme::kTileOpen}, {"next level", {}, theme::kTileNext},
      {"badge", {}, theme::kBadge},         {"page", {}, theme::kPage},
  };
  for (const Pair& b : buttons) {
    const glm::vec4 fill = over(b.background, kWhite);
    EXPECT_GE(contrast(theme::textOn(fill), fill), 4.5f) << b.what;
  }
}

}  // namespace

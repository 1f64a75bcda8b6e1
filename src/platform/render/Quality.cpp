/*
 * Maps quality tiers to settings and names, and stored integers or measured milliseconds to tiers.
 */
#include "platform/render/Quality.hpp"

namespace platform {

QualitySettings settingsOf(QualityTier tier) {
  // The values follow QualitySettings' field order; reordering its members would change their
  // meaning.
  switch (tier) {
    case QualityTier::Low:
      return {0, 512, 1.0f, 4, true};
    case QualityTier::Medium:
      return {2, 1024, 4.0f, 12, false};
    case QualityTier::High:
      return {4, 2048, 8.0f, 12, false};
  }
  // For a value outside the enum: the struct's defaults, which equal High.
  return {};
}

const char* tierName(QualityTier tier) {
  switch (tier) {
    case QualityTier::Low:
      return "low";
    case QualityTier::Medium:
      return "medium";
    case QualityTier::High:
      return "high";
  }
  return "?";
}

std::optional<QualityTier> tierFromStored(int value) {
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<QualityTier>(value);
}

QualityTier tierForFrameCost(double medianMs) {
  // Limits are inclusive: 1.5 gives High, 3.0 Medium.
  if (medianMs <= 1.5) return QualityTier::High;
  if (medianMs <= 3.0) return QualityTier::Medium;
  return QualityTier::Low;
}

}  // namespace platform

/*
 * Writes a light's current state to JSON, with the colour as three numbers.
 */
#include "platform/render/Light.hpp"

#include <nlohmann/json.hpp>

namespace platform {

void Light::describe(nlohmann::json& out) const {
  out["enabled"] = enabled_;
  out["color"] = {color.r, color.g, color.b};
  out["intensity"] = intensity;
  out["shadows"] = shadows;
}

}  // namespace platform

#include "IconArt.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace icon {

namespace {

struct Rgba {
  float r, g, b, a;
};

// A rectangle with rounded corners, in the icon's unit square (x right, y down).
struct RoundRect {
  float x0, y0, x1, y1, radius;
  bool contains(float x, float y) const {
    const float cx = std::clamp(x, x0 + radius, x1 - radius);
    const float cy = std::clamp(y, y0 + radius, y1 - radius);
    const float dx = x - cx, dy = y - cy;
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= radius * radius;
  }
};

struct Circle {
  float x, y, radius;
  bool contains(float px, float py) const {
    return (px - x) * (px - x) + (py - y) * (py - y) <= radius * radius;
  }
};

constexpr Rgba kAsphalt{0.17f, 0.19f, 0.22f, 1.0f};
constexpr Rgba kLine{0.95f, 0.95f, 0.92f, 1.0f};
constexpr Rgba kMarker{0.24f, 0.80f, 0.36f, 1.0f};
constexpr Rgba kBody{0.88f, 0.26f, 0.18f, 1.0f};
constexpr Rgba kGlass{0.16f, 0.28f, 0.42f, 1.0f};
constexpr Rgba kTyre{0.06f, 0.06f, 0.07f, 1.0f};

// The colour of the icon at one point of the unit square: the shapes are painted back to front.
Rgba sample(float x, float y) {
  Rgba c{0, 0, 0, 0};
  if (!RoundRect{0.02f, 0.02f, 0.98f, 0.98f, 0.18f}.contains(x, y)) return c;
  c = kAsphalt;
  // A faint light from the top keeps the tile from looking flat.
  const float shade = 1.0f + 0.25f * (0.5f - y);
  c.r *= shade;
  c.g *= shade;
  c.b *= shade;
  // The bay: two side lines and the line at its head, open towards the viewer.
  constexpr float w = 0.035f;
  if (RoundRect{0.22f, 0.12f, 0.22f + w, 0.88f, 0.01f}.contains(x, y) ||
      RoundRect{0.78f - w, 0.12f, 0.78f, 0.88f, 0.01f}.contains(x, y) ||
      RoundRect{0.22f, 0.12f, 0.78f, 0.12f + w, 0.01f}.contains(x, y))
    c = kLine;
  for (float mx : {0.26f, 0.74f})
    for (float my : {0.17f, 0.83f})
      if (Circle{mx, my, 0.055f}.contains(x, y)) c = kMarker;
  // The car, nose up: tyres first, the body over them, then the windows.
  for (float tx : {0.315f, 0.645f})
    for (float ty : {0.30f, 0.64f})
      if (RoundRect{tx, ty, tx + 0.04f, ty + 0.11f, 0.015f}.contains(x, y)) c = kTyre;
  if (RoundRect{0.335f, 0.22f, 0.665f, 0.80f, 0.09f}.contains(x, y)) c = kBody;
  if (RoundRect{0.37f, 0.35f, 0.63f, 0.45f, 0.03f}.contains(x, y)) c = kGlass;
  if (RoundRect{0.38f, 0.65f, 0.62f, 0.71f, 0.025f}.contains(x, y)) c = kGlass;
  return c;
}

std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

platform::Image drawIcon(int size) {
  size = std::clamp(size, 16, 1024);
  platform::Image image;
  image.width = image.height = size;
  image.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  constexpr int kSub = 4;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Colours are averaged weighted by coverage, so a half-covered edge pixel keeps its colour and
      // only its alpha drops.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba s = sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      }
      std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      const float n = kSub * kSub;
      out[0] = a > 0 ? toByte(r / a) : 0;
      out[1] = a > 0 ? toByte(g / a) : 0;
      out[2] = a > 0 ? toByte(b / a) : 0;
      out[3] = toByte(a / n);
    }
  }
  return image;
}

}  // namespace icon

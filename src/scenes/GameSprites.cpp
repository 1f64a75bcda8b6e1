/*
 * Draws the pictures for the driving controls, the pause and resume icons, the stars and the logo
 * from code. Each public function lists its shapes back to front, and paint() samples their signed
 * distances at every pixel, blends the colours and turns the pixels into a texture and a sprite.
 * Shape coordinates are pixels of the picture, with the origin at the lower left. Each sprite is
 * painted on the first call and held in a function-local static, so later calls return the same
 * pointer without painting again.
 */
#include "scenes/GameSprites.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/Texture.hpp"

namespace scenes::sprites {

namespace {

using platform::Image;
using platform::Sprite;
using platform::Texture;

// A layer of a picture: its coverage at a point (signed distance in pixels, negative inside) and its colour.
struct Shape {
  // Must stay in pixel units near the outline, since paint() turns half a pixel on either side of
  // zero into the soft edge.
  std::function<float(glm::vec2)> distance;
  glm::vec4 color;
};

float circle(glm::vec2 p, glm::vec2 c, float r) {
  return glm::length(p - c) - r;
}
// Folding the distance about the radius r gives a band from r - halfWidth to r + halfWidth.
float ring(glm::vec2 p, glm::vec2 c, float r, float halfWidth) {
  return std::abs(glm::length(p - c) - r) - halfWidth;
}
// `half` is the full half size with the rounding included, so `radius` must not exceed its smaller
// side. The box is shrunk by the radius, measured, then grown back, which is what rounds the
// corners.
float box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius) {
  const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
// A segment from a to b, `halfWidth` thick, with round ends.
float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth) {
  const glm::vec2 ab = b - a;
  // Clamping to the segment's ends is what makes them round. The points a and b must differ, or
  // this divides zero by zero.
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t)) - halfWidth;
}
// A triangle by its corners (any winding).
float triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  // Gives the squared distance to one edge and a cross product whose sign tells on which side of
  // the edge p lies.
  auto edge = [&](glm::vec2 e0, glm::vec2 e1) {
    const glm::vec2 e = e1 - e0, w = p - e0;
    const glm::vec2 q = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    return std::pair<float, float>{glm::dot(q, q), e.x * w.y - e.y * w.x};
  };
  const auto [d0, s0] = edge(a, b);
  const auto [d1, s1] = edge(b, c);
  const auto [d2, s2] = edge(c, a);
  // Accepting all signs positive or all negative is what lets the corners come in either winding.
  const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
  const float d = std::sqrt(std::min({d0, d1, d2}));
  return inside ? -d : d;
}

// Paints the shapes in order over a transparent picture, y up (row 0 of the image is the top).
std::shared_ptr<const Sprite> paint(const std::string& name, int width, int height,
                                    const std::vector<Shape>& shapes) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Samples at the pixel's centre and flips y: in a picture 200 high, row 0 is sampled at y
      // 199.5.
      const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(height - 1 - y) + 0.5f};
      glm::vec4 out{0.0f};
      for (const Shape& s : shapes) {
        // The edge fades over one pixel: a distance of -0.5 or less covers fully, 0 covers half,
        // 0.5 or more not at all.
        const float coverage = std::clamp(0.5f - s.distance(p), 0.0f, 1.0f) * s.color.a;
        // Besides saving work, this keeps `a` above zero for the division below.
        if (coverage <= 0.0f) continue;
        // "over" with straight alpha
        const float a = coverage + out.a * (1.0f - coverage);
        const glm::vec3 rgb =
            (glm::vec3(s.color) * coverage + glm::vec3(out) * out.a * (1.0f - coverage)) / a;
        out = glm::vec4(rgb, a);
      }
      std::uint8_t* px = &image.rgba[static_cast<std::size_t>((y * width + x) * 4)];
      // The clamp keeps rounding errors in the blend from overflowing a byte; an alpha of 0.92 is
      // stored as 235.
      for (int c = 0; c < 4; ++c)
        px[c] = static_cast<std::uint8_t>(std::lround(std::clamp(out[c], 0.0f, 1.0f) * 255.0f));
    }
  }
  auto texture = std::make_shared<Texture>(std::move(image), name);
  // Keeps filtering at the picture's border from picking up pixels of the opposite side.
  texture->wrap = Texture::Wrap::Clamp;
  return Sprite::create(std::move(texture));
}

constexpr glm::vec4 kRim{0.13f, 0.14f, 0.16f, 0.92f};
constexpr glm::vec4 kRimLight{0.32f, 0.34f, 0.38f, 0.95f};
constexpr glm::vec4 kMarker{0.98f, 0.62f, 0.12f, 1.0f};
constexpr glm::vec4 kMetal{0.55f, 0.58f, 0.62f, 0.95f};
constexpr glm::vec4 kGroove{0.22f, 0.24f, 0.27f, 0.95f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

std::shared_ptr<const Sprite> steeringWheel() {
  static const auto sprite = [] {
    const glm::vec2 c{128.0f, 128.0f};
    std::vector<Shape> shapes;
    // The rim spans radii 87 to 121, which leaves 7 pixels free to the picture's border; the
    // lighter band on it spans 106 to 114.
    shapes.push_back({[=](glm::vec2 p) { return ring(p, c, 104.0f, 17.0f); }, kRim});
    shapes.push_back({[=](glm::vec2 p) { return ring(p, c, 110.0f, 4.0f); }, kRimLight});
    // Three spokes, left, right and down, and the hub.
    shapes.push_back({[=](glm::vec2 p) { return segment(p, c, c + glm::vec2(-96.0f, -8.0f), 11.0f); }, kRim});
    shapes.push_back({[=](glm::vec2 p) { return segment(p, c, c + glm::vec2(96.0f, -8.0f), 11.0f); }, kRim});
    shapes.push_back({[=](glm::vec2 p) { return segment(p, c, c + glm::vec2(0.0f, -96.0f), 11.0f); }, kRim});
    // The darker circle painted next leaves an 8 pixel light border around the hub.
    shapes.push_back({[=](glm::vec2 p) { return circle(p, c, 32.0f); }, kRimLight});
    shapes.push_back({[=](glm::vec2 p) { return circle(p, c, 24.0f); }, kRim});
    // The mark at the top shows how far the wheel is turned.
    shapes.push_back({[=](glm::vec2 p) {
                        // Spans y 216 to 248, just within the rim's 215 to 249 at the top.
                        return box(p, c + glm::vec2(0.0f, 104.0f), {7.0f, 16.0f}, 3.0f);
                      },
                      kMarker});
    return paint("SteeringWheel", 256, 256, shapes);
  }();
  return sprite;
}

std::shared_ptr<const Sprite> gasPedal() {
  static const auto sprite = [] {
    std::vector<Shape> shapes;
    shapes.push_back({[](glm::vec2 p) { return box(p, {48.0f, 100.0f}, {44.0f, 96.0f}, 14.0f); }, kRim});
    shapes.push_back({[](glm::vec2 p) { return box(p, {48.0f, 100.0f}, {36.0f, 88.0f}, 10.0f); }, kMetal});
    for (int i = 0; i < 7; ++i) {
      // Seven grooves at y 34 to 166, centred on the plate's middle at 100. The lambda copies y
      // because it runs only later, in paint().
      const float y = 34.0f + static_cast<float>(i) * 22.0f;
      shapes.push_back({[y](glm::vec2 p) { return box(p, {48.0f, y}, {26.0f, 3.5f}, 3.0f); }, kGroove});
    }
    return paint("GasPedal", 96, 200, shapes);
  }();
  return sprite;
}

std::shared_ptr<const Sprite> brakePedal() {
  static const auto sprite = [] {
    std::vector<Shape> shapes;
    shapes.push_back({[](glm::vec2 p) { return box(p, {75.0f, 60.0f}, {71.0f, 56.0f}, 16.0f); }, kRim});
    shapes.push_back({[](glm::vec2 p) { return box(p, {75.0f, 60.0f}, {63.0f, 48.0f}, 12.0f); }, kMetal});
    for (int i = 0; i < 4; ++i) {
      // Four grooves at y 30, 50, 70 and 90, centred on the plate's middle at 60.
      const float y = 30.0f + static_cast<float>(i) * 20.0f;
      shapes.push_back({[y](glm::vec2 p) { return box(p, {75.0f, y}, {48.0f, 3.5f}, 3.0f); }, kGroove});
    }
    return paint("BrakePedal", 150, 120, shapes);
  }();
  return sprite;
}

// PauseIcon compares sprites by pointer to skip needless changes, which works because repeated
// calls return the same sprite.
std::shared_ptr<const Sprite> pauseIcon() {
  static const auto sprite = [] {
    std::vector<Shape> shapes;
    shapes.push_back({[](glm::vec2 p) {
                        return circle(p, {40.0f, 40.0f}, 38.0f);
                      },
                      {0.05f, 0.07f, 0.11f, 0.78f}});
    shapes.push_back({[](glm::vec2 p) { return box(p, {30.0f, 40.0f}, {6.0f, 17.0f}, 2.5f); }, kWhite});
    shapes.push_back({[](glm::vec2 p) { return box(p, {50.0f, 40.0f}, {6.0f, 17.0f}, 2.5f); }, kWhite});
    return paint("PauseIcon", 80, 80, shapes);
  }();
  return sprite;
}

std::shared_ptr<const Sprite> resumeIcon() {
  static const auto sprite = [] {
    std::vector<Shape> shapes;
    shapes.push_back({[](glm::vec2 p) {
                        return circle(p, {40.0f, 40.0f}, 38.0f);
                      },
                      {0.05f, 0.07f, 0.11f, 0.78f}});
    shapes.push_back({[](glm::vec2 p) {
                        // Subtracting 1.5 grows the triangle by that much and rounds its corners.
                        return triangle(p, {31.0f, 22.0f}, {31.0f, 58.0f}, {59.0f, 40.0f}) - 1.5f;
                      },
                      kWhite});
    return paint("ResumeIcon", 80, 80, shapes);
  }();
  return sprite;
}

std::shared_ptr<const Sprite> steerArrows() {
  static const auto sprite = [] {
    std::vector<Shape> shapes;
    const glm::vec4 arrow{1.0f, 1.0f, 1.0f, 0.9f};
    shapes.push_back({[](glm::vec2 p) {
                        return triangle(p, {6.0f, 32.0f}, {40.0f, 8.0f}, {40.0f, 56.0f}) - 1.0f;
                      },
                      arrow});
    shapes.push_back({[](glm::vec2 p) {
                        // Mirrors the left arrow about x 128: 6 becomes 250 and 40 becomes 216.
                        // The bar below runs between the two bases.
                        return triangle(p, {250.0f, 32.0f}, {216.0f, 8.0f}, {216.0f, 56.0f}) - 1.0f;
                      },
                      arrow});
    shapes.push_back({[](glm::vec2 p) {
                        return box(p, {128.0f, 32.0f}, {88.0f, 5.0f}, 4.0f);
                      },
                      {1.0f, 1.0f, 1.0f, 0.55f}});
    return paint("SteerArrows", 256, 64, shapes);
  }();
  return sprite;
}

namespace {

// A star of five points as ten triangles: five points on a pentagon made of five more.
std::shared_ptr<const Sprite> star(const std::string& name, const glm::vec4& fill, const glm::vec4& edge) {
  const glm::vec2 c{64.0f, 62.0f};
  // Corners go round in steps of 36 degrees from the top; even indices are the outer points, odd
  // ones the inner. It refers to the local `c`, so the shapes using it must be painted before
  // star() returns.
  auto corner = [&](int i, float r) {
    const float a = glm::radians(90.0f + 36.0f * static_cast<float>(i));
    return c + r * glm::vec2(std::cos(a), std::sin(a));
  };
  auto starDistance = [=](glm::vec2 p, float grow) {
    float d = 1e9f;
    for (int k = 0; k < 5; ++k) {
      const glm::vec2 outer = corner(2 * k, 60.0f), left = corner(2 * k - 1, 24.0f),
                      right = corner(2 * k + 1, 24.0f);
      // Joins the point with the wedge from its base to the centre; the minimum over all five
      // pairs is the whole star.
      d = std::min({d, triangle(p, outer, left, right), triangle(p, c, left, right)});
    }
    return d - grow;
  };
  std::vector<Shape> shapes;
  // The edge colour goes first, grown by 3 pixels, so the fill painted over it leaves a 3 pixel
  // outline.
  shapes.push_back({[=](glm::vec2 p) { return starDistance(p, 3.0f); }, edge});
  shapes.push_back({[=](glm::vec2 p) { return starDistance(p, 0.0f); }, fill});
  return paint(name, 128, 128, shapes);
}

}  // namespace

std::shared_ptr<const Sprite> starFull() {
  static const auto sprite = star("StarFull", {1.0f, 0.8f, 0.18f, 1.0f}, {0.45f, 0.28f, 0.02f, 1.0f});
  return sprite;
}

std::shared_ptr<const Sprite> starEmpty() {
  static const auto sprite = star("StarEmpty", {0.25f, 0.28f, 0.34f, 1.0f}, {0.55f, 0.58f, 0.64f, 1.0f});
  return sprite;
}

std::shared_ptr<const Sprite> gameLogo() {
  static const auto sprite = [] {
    const glm::vec2 c{128.0f, 128.0f};
    std::vector<Shape> shapes;
    shapes.push_back({[=](glm::vec2 p) { return box(p, c, {124.0f, 124.0f}, 34.0f); }, kWhite});
    shapes.push_back({[=](glm::vec2 p) {
                        return box(p, c, {110.0f, 110.0f}, 26.0f);
                      },
                      {0.1f, 0.36f, 0.78f, 1.0f}});
    // The "P": a stem and a bowl (the right half of a ring joined to the stem by two bars).
    const glm::vec2 bowl{140.0f, 160.0f};
    shapes.push_back({[=](glm::vec2 p) {
                        const float stem = box(p, {92.0f, 128.0f}, {17.0f, 78.0f}, 3.0f);
                        // The maximum cuts the ring, radii 16 to 48, down to the part right of the
                        // bowl's centre.
                        const float ring =
                            std::max(std::abs(glm::length(p - bowl) - 32.0f) - 16.0f, bowl.x - p.x);
                        // The bars span y 176 to 208 and 112 to 144, the same heights as the
                        // ring's cut ends, and overlap both it and the stem so that no gap shows.
                        const float bars = std::min(box(p, {118.0f, 192.0f}, {26.0f, 16.0f}, 0.0f),
                                                    box(p, {118.0f, 128.0f}, {26.0f, 16.0f}, 0.0f));
                        // One shape for all three parts, so their overlaps are blended once.
                        return std::min({stem, ring, bars});
                      },
                      kWhite});
    return paint("GameLogo", 256, 256, shapes);
  }();
  return sprite;
}

}  // namespace scenes::sprites

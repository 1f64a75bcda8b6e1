#include "autopilot/ReedsShepp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace autopilot {
namespace {

// The classic formulas work in a unit-radius frame: x forward, y to the side a "left" turn goes to, phi
// the heading; a left turn raises phi. Our positive curvature raises the yaw, so "left" here is a turn
// of positive curvature, and the frame's (x, y) are the start's (heading, side) components.
constexpr double kPiD = 3.14159265358979323846;
constexpr double kZero = 1e-10;

enum Turn : signed char { L = 1, S = 0, R = -1 };

double mod2pi(double x) {
  double v = std::fmod(x, 2.0 * kPiD);
  if (v < -kPiD) v += 2.0 * kPiD;
  else if (v > kPiD) v -= 2.0 * kPiD;
  return v;
}

void polar(double x, double y, double& r, double& theta) {
  r = std::sqrt(x * x + y * y);
  theta = std::atan2(y, x);
}

void tauOmega(double u, double v, double xi, double eta, double phi, double& tau, double& omega) {
  const double delta = mod2pi(u - v), a = std::sin(u) - std::sin(delta), b = std::cos(u) - std::cos(delta) - 1.0;
  const double t1 = std::atan2(eta * a - xi * b, xi * a + eta * b);
  const double t2 = 2.0 * (std::cos(delta) - std::cos(v) - std::cos(u)) + 3.0;
  tau = (t2 < 0.0) ? mod2pi(t1 + kPiD) : mod2pi(t1);
  omega = mod2pi(tau - u + v - phi);
}

bool LpSpLp(double x, double y, double phi, double& t, double& u, double& v) {
  polar(x - std::sin(phi), y - 1.0 + std::cos(phi), u, t);
  if (t >= -kZero) {
    v = mod2pi(phi - t);
    if (v >= -kZero) return true;
  }
  return false;
}

bool LpSpRp(double x, double y, double phi, double& t, double& u, double& v) {
  double t1, u1;
  polar(x + std::sin(phi), y - 1.0 - std::cos(phi), u1, t1);
  u1 = u1 * u1;
  if (u1 >= 4.0) {
    u = std::sqrt(u1 - 4.0);
    const double theta = std::atan2(2.0, u);
    t = mod2pi(t1 + theta);
    v = mod2pi(t - phi);
    return t >= -kZero && v >= -kZero;
  }
  return false;
}

bool LpRmL(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x - std::sin(phi), eta = y - 1.0 + std::cos(phi);
  double u1, theta;
  polar(xi, eta, u1, theta);
  if (u1 <= 4.0) {
    u = -2.0 * std::asin(0.25 * u1);
    t = mod2pi(theta + 0.5 * u + kPiD);
    v = mod2pi(phi - t + u);
    return t >= -kZero && u <= kZero;
  }
  return false;
}

bool LpRupLumRm(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1.0 - std::cos(phi);
  const double rho = 0.25 * (2.0 + std::sqrt(xi * xi + eta * eta));
  if (rho <= 1.0) {
    u = std::acos(rho);
    tauOmega(u, -u, xi, eta, phi, t, v);
    return t >= -kZero && v <= kZero;
  }
  return false;
}

bool LpRumLumRp(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1.0 - std::cos(phi);
  const double rho = (20.0 - xi * xi - eta * eta) / 16.0;
  if (rho >= 0.0 && rho <= 1.0) {
    u = -std::acos(rho);
    if (u >= -0.5 * kPiD) {
      tauOmega(u, u, xi, eta, phi, t, v);
      return t >= -kZero && v >= -kZero;
    }
  }
  return false;
}

bool LpRmSmLm(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x - std::sin(phi), eta = y - 1.0 + std::cos(phi);
  double rho, theta;
  polar(xi, eta, rho, theta);
  if (rho >= 2.0) {
    const double r = std::sqrt(rho * rho - 4.0);
    u = 2.0 - r;
    t = mod2pi(theta + std::atan2(r, -2.0));
    v = mod2pi(phi - 0.5 * kPiD - t);
    return t >= -kZero && u <= kZero && v <= kZero;
  }
  return false;
}

bool LpRmSmRm(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1.0 - std::cos(phi);
  double rho, theta;
  polar(-eta, xi, rho, theta);
  if (rho >= 2.0) {
    t = theta;
    u = 2.0 - rho;
    v = mod2pi(t + 0.5 * kPiD - phi);
    return t >= -kZero && u <= kZero && v <= kZero;
  }
  return false;
}

bool LpRmSLmRp(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1.0 - std::cos(phi);
  double rho, theta;
  polar(xi, eta, rho, theta);
  if (rho >= 2.0) {
    u = 4.0 - std::sqrt(rho * rho - 4.0);
    if (u <= kZero) {
      t = mod2pi(std::atan2((4.0 - u) * xi - 2.0 * eta, -2.0 * xi + (u - 4.0) * eta));
      v = mod2pi(t - phi);
      return t >= -kZero && v >= -kZero;
    }
  }
  return false;
}

// A candidate in unit-radius lengths; turns of the first word, lengths signed.
struct Word {
  std::array<Turn, 5> turns{};
  std::array<double, 5> lengths{};
  int count = 0;
};

// Gathers candidates, or only the length of the shortest when `keepAll` is false (no allocation).
class Collector {
 public:
  explicit Collector(bool keepAll) : keepAll_(keepAll) {}
  std::vector<Word> words;
  double shortest = std::numeric_limits<double>::infinity();
  void add(std::initializer_list<Turn> turns, std::initializer_list<double> lengths) {
    double sum = 0.0;
    for (double l : lengths) sum += std::abs(l);
    shortest = std::min(shortest, sum);
    if (!keepAll_) return;
    Word w;
    int i = 0;
    for (Turn t : turns) w.turns[static_cast<std::size_t>(i++)] = t;
    i = 0;
    for (double l : lengths) w.lengths[static_cast<std::size_t>(i++)] = l;
    w.count = i;
    words.push_back(w);
  }

 private:
  bool keepAll_;
};

// The goal in the start's frame (heading, side), in turning radii, and the heading change.
void relativeGoal(const Pose2& from, const Pose2& to, float turningRadius, double& x, double& y, double& phi) {
  const glm::vec2 d = to.position() - from.position();
  const glm::vec2 h = headingVector(from.yaw), s = sideVector(from.yaw);
  x = (d.x * h.x + d.y * h.y) / turningRadius;
  y = (d.x * s.x + d.y * s.y) / turningRadius;
  phi = mod2pi(static_cast<double>(to.yaw) - static_cast<double>(from.yaw));
}

void allFamilies(double x, double y, double phi, Collector& c);

void csc(double x, double y, double phi, Collector& out) {
  double t, u, v;
  if (LpSpLp(x, y, phi, t, u, v)) out.add({L, S, L}, {t, u, v});
  if (LpSpLp(-x, y, -phi, t, u, v)) out.add({L, S, L}, {-t, -u, -v});
  if (LpSpLp(x, -y, -phi, t, u, v)) out.add({R, S, R}, {t, u, v});
  if (LpSpLp(-x, -y, phi, t, u, v)) out.add({R, S, R}, {-t, -u, -v});
  if (LpSpRp(x, y, phi, t, u, v)) out.add({L, S, R}, {t, u, v});
  if (LpSpRp(-x, y, -phi, t, u, v)) out.add({L, S, R}, {-t, -u, -v});
  if (LpSpRp(x, -y, -phi, t, u, v)) out.add({R, S, L}, {t, u, v});
  if (LpSpRp(-x, -y, phi, t, u, v)) out.add({R, S, L}, {-t, -u, -v});
}

void ccc(double x, double y, double phi, Collector& out) {
  double t, u, v;
  if (LpRmL(x, y, phi, t, u, v)) out.add({L, R, L}, {t, u, v});
  if (LpRmL(-x, y, -phi, t, u, v)) out.add({L, R, L}, {-t, -u, -v});
  if (LpRmL(x, -y, -phi, t, u, v)) out.add({R, L, R}, {t, u, v});
  if (LpRmL(-x, -y, phi, t, u, v)) out.add({R, L, R}, {-t, -u, -v});
  // Driven backward: the same curve read from the goal.
  const double xb = x * std::cos(phi) + y * std::sin(phi), yb = x * std::sin(phi) - y * std::cos(phi);
  if (LpRmL(xb, yb, phi, t, u, v)) out.add({L, R, L}, {v, u, t});
  if (LpRmL(-xb, yb, -phi, t, u, v)) out.add({L, R, L}, {-v, -u, -t});
  if (LpRmL(xb, -yb, -phi, t, u, v)) out.add({R, L, R}, {v, u, t});
  if (LpRmL(-xb, -yb, phi, t, u, v)) out.add({R, L, R}, {-v, -u, -t});
}

void cccc(double x, double y, double phi, Collector& out) {
  double t, u, v;
  if (LpRupLumRm(x, y, phi, t, u, v)) out.add({L, R, L, R}, {t, u, -u, v});
  if (LpRupLumRm(-x, y, -phi, t, u, v)) out.add({L, R, L, R}, {-t, -u, u, -v});
  if (LpRupLumRm(x, -y, -phi, t, u, v)) out.add({R, L, R, L}, {t, u, -u, v});
  if (LpRupLumRm(-x, -y, phi, t, u, v)) out.add({R, L, R, L}, {-t, -u, u, -v});
  if (LpRumLumRp(x, y, phi, t, u, v)) out.add({L, R, L, R}, {t, u, u, v});
  if (LpRumLumRp(-x, y, -phi, t, u, v)) out.add({L, R, L, R}, {-t, -u, -u, -v});
  if (LpRumLumRp(x, -y, -phi, t, u, v)) out.add({R, L, R, L}, {t, u, u, v});
  if (LpRumLumRp(-x, -y, phi, t, u, v)) out.add({R, L, R, L}, {-t, -u, -u, -v});
}

void ccsc(double x, double y, double phi, Collector& out) {
  double t, u, v;
  const double h = 0.5 * kPiD;
  if (LpRmSmLm(x, y, phi, t, u, v)) out.add({L, R, S, L}, {t, -h, u, v});
  if (LpRmSmLm(-x, y, -phi, t, u, v)) out.add({L, R, S, L}, {-t, h, -u, -v});
  if (LpRmSmLm(x, -y, -phi, t, u, v)) out.add({R, L, S, R}, {t, -h, u, v});
  if (LpRmSmLm(-x, -y, phi, t, u, v)) out.add({R, L, S, R}, {-t, h, -u, -v});
  if (LpRmSmRm(x, y, phi, t, u, v)) out.add({L, R, S, R}, {t, -h, u, v});
  if (LpRmSmRm(-x, y, -phi, t, u, v)) out.add({L, R, S, R}, {-t, h, -u, -v});
  if (LpRmSmRm(x, -y, -phi, t, u, v)) out.add({R, L, S, L}, {t, -h, u, v});
  if (LpRmSmRm(-x, -y, phi, t, u, v)) out.add({R, L, S, L}, {-t, h, -u, -v});
  const double xb = x * std::cos(phi) + y * std::sin(phi), yb = x * std::sin(phi) - y * std::cos(phi);
  if (LpRmSmLm(xb, yb, phi, t, u, v)) out.add({L, S, R, L}, {v, u, -h, t});
  if (LpRmSmLm(-xb, yb, -phi, t, u, v)) out.add({L, S, R, L}, {-v, -u, h, -t});
  if (LpRmSmLm(xb, -yb, -phi, t, u, v)) out.add({R, S, L, R}, {v, u, -h, t});
  if (LpRmSmLm(-xb, -yb, phi, t, u, v)) out.add({R, S, L, R}, {-v, -u, h, -t});
  if (LpRmSmRm(xb, yb, phi, t, u, v)) out.add({R, S, R, L}, {v, u, -h, t});
  if (LpRmSmRm(-xb, yb, -phi, t, u, v)) out.add({R, S, R, L}, {-v, -u, h, -t});
  if (LpRmSmRm(xb, -yb, -phi, t, u, v)) out.add({L, S, L, R}, {v, u, -h, t});
  if (LpRmSmRm(-xb, -yb, phi, t, u, v)) out.add({L, S, L, R}, {-v, -u, h, -t});
}

void ccscc(double x, double y, double phi, Collector& out) {
  double t, u, v;
  const double h = 0.5 * kPiD;
  if (LpRmSLmRp(x, y, phi, t, u, v)) out.add({L, R, S, L, R}, {t, -h, u, -h, v});
  if (LpRmSLmRp(-x, y, -phi, t, u, v)) out.add({L, R, S, L, R}, {-t, h, -u, h, -v});
  if (LpRmSLmRp(x, -y, -phi, t, u, v)) out.add({R, L, S, R, L}, {t, -h, u, -h, v});
  if (LpRmSLmRp(-x, -y, phi, t, u, v)) out.add({R, L, S, R, L}, {-t, h, -u, h, -v});
}

void allFamilies(double x, double y, double phi, Collector& c) {
  csc(x, y, phi, c);
  ccc(x, y, phi, c);
  cccc(x, y, phi, c);
  ccsc(x, y, phi, c);
  ccscc(x, y, phi, c);
}

}  // namespace

float CurvePath::length() const {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += std::abs(segments[static_cast<std::size_t>(i)].length);
  return sum;
}

std::vector<CurvePath> reedsSheppPaths(const Pose2& from, const Pose2& to, float turningRadius) {
  std::vector<CurvePath> paths;
  if (!(turningRadius > 0.0f)) return paths;
  double x, y, phi;
  relativeGoal(from, to, turningRadius, x, y, phi);
  Collector c(true);
  allFamilies(x, y, phi, c);

  const float k = 1.0f / turningRadius;
  for (const Word& w : c.words) {
    CurvePath p;
    for (int i = 0; i < w.count; ++i) {
      const double l = w.lengths[static_cast<std::size_t>(i)];
      if (std::abs(l) < 1e-9) continue;
      p.segments[static_cast<std::size_t>(p.count++)] =
          CurveSegment{static_cast<float>(l * turningRadius), static_cast<float>(w.turns[static_cast<std::size_t>(i)]) * k};
    }
    paths.push_back(p);
  }
  std::stable_sort(paths.begin(), paths.end(), [](const CurvePath& a, const CurvePath& b) { return a.length() < b.length(); });
  return paths;
}

float reedsSheppDistance(const Pose2& from, const Pose2& to, float turningRadius) {
  if (!(turningRadius > 0.0f)) return std::numeric_limits<float>::infinity();
  double x, y, phi;
  relativeGoal(from, to, turningRadius, x, y, phi);
  Collector c(false);
  allFamilies(x, y, phi, c);
  return static_cast<float>(c.shortest * turningRadius);
}

Pose2 poseAlong(const Pose2& from, const CurvePath& path, float distance) {
  Pose2 p = from;
  float left = std::max(0.0f, distance);
  for (int i = 0; i < path.count && left > 0.0f; ++i) {
    const CurveSegment& seg = path.segments[static_cast<std::size_t>(i)];
    const float part = std::min(left, std::abs(seg.length));
    p = advance(p, seg.curvature, std::copysign(part, seg.length));
    left -= part;
  }
  return p;
}

}  // namespace autopilot

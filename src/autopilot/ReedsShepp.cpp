#include "autopilot/ReedsShepp.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace autopilot {
namespace {

// The classic formulas work in a unit-radius frame: x forward, y to the side a "left" turn goes to, phi
// the heading; a left turn raises phi. Our positive curvature raises the yaw, so "left" here is a turn
// of positive curvature, and the frame's (x, y) are the start's (heading, side) components.
constexpr double kPiD = 3.14159265358979323846;
constexpr double kZero = 1e-10;
constexpr std::size_t kMostCandidates = 44;  // formulas below

enum Turn : signed char { L = 1, S = 0, R = -1 };

double mod2pi(double x) {
  // fmod is exact and leaves an angle of less than a turn as it is: most are, and need no call.
  double v = std::abs(x) < 2.0 * kPiD ? x : std::fmod(x, 2.0 * kPiD);
  if (v < -kPiD)
    v += 2.0 * kPiD;
  else if (v > kPiD)
    v -= 2.0 * kPiD;
  return v;
}

// An angle with its sine and cosine. The families below read the heading change and its negation
// over and over: each works out its sine and cosine once per query.
struct Angle {
  explicit Angle(double a) : value(a), sin(std::sin(a)), cos(std::cos(a)) {}
  double value, sin, cos;
};

struct HeadingChange {
  explicit HeadingChange(double phi) : plus(phi), minus(-phi) {}
  Angle plus, minus;
};

// The goal (x, y, phi) as one formula reads it, with the centres of the two circles that end on the
// goal, (x - sin phi, y - 1 + cos phi) for a last turn left and (x + sin phi, y - 1 - cos phi) for one
// right, the first's polar form (radius, angle) and the second's radius, which several formulas share.
// The first's angle is worked out on first use: a query after the shortest length alone often rules
// out every formula that reads it before any does.
struct Frame {
  Frame(double x, double y, const Angle& phi_) : phi(phi_) {
    lx = x - phi.sin;
    ly = y - 1.0 + phi.cos;
    rx = x + phi.sin;
    ry = y - 1.0 - phi.cos;
    lr = std::sqrt(lx * lx + ly * ly);
    rr = std::sqrt(rx * rx + ry * ry);
  }
  double ltheta() const {
    if (!haveLtheta_) {
      ltheta_ = std::atan2(ly, lx);
      haveLtheta_ = true;
    }
    return ltheta_;
  }
  const Angle& phi;
  double lx, ly, lr;
  double rx, ry, rr;

 private:
  mutable double ltheta_ = 0.0;
  mutable bool haveLtheta_ = false;
};

// The goal and its mirror images the families are solved in: as it is, mirrored fore and aft (x and
// phi negated), side to side (y and phi negated), and both.
struct Mirrors {
  Mirrors(double x, double y, const HeadingChange& phi)
      : f{Frame(x, y, phi.plus), Frame(-x, y, phi.minus), Frame(x, -y, phi.minus), Frame(-x, -y, phi.plus)} {}
  const Frame& operator[](int i) const { return f[static_cast<std::size_t>(i)]; }
  std::array<Frame, 4> f;
};

void tauOmega(double u, double v, double xi, double eta, double phi, double& tau, double& omega) {
  const double delta = mod2pi(u - v), a = std::sin(u) - std::sin(delta),
               b = std::cos(u) - std::cos(delta) - 1.0;
  const double t1 = std::atan2(eta * a - xi * b, xi * a + eta * b);
  const double t2 = 2.0 * (std::cos(delta) - std::cos(v) - std::cos(u)) + 3.0;
  tau = (t2 < 0.0) ? mod2pi(t1 + kPiD) : mod2pi(t1);
  omega = mod2pi(tau - u + v - phi);
}

// Each formula below gives up, before its costly steps, once a lower bound on the sum of its lengths (as
// ShortestLength::add() adds them up in doubles) is no less than `cap`: such a candidate could not be the
// shortest.
bool LpSpLp(const Frame& f, double cap, double& t, double& u, double& v) {
  if (f.lr >= cap) return false;
  u = f.lr;
  t = f.ltheta();
  if (t >= -kZero) {
    v = mod2pi(f.phi.value - t);
    if (v >= -kZero) return true;
  }
  return false;
}

bool LpSpRp(const Frame& f, double cap, double& t, double& u, double& v) {
  const double u1 = f.rr * f.rr;
  if (u1 >= 4.0) {
    u = std::sqrt(u1 - 4.0);
    if (u >= cap) return false;
    const double t1 = std::atan2(f.ry, f.rx);  // the angle is read only here, and only past the tests
    const double theta = std::atan2(2.0, u);
    t = mod2pi(t1 + theta);
    v = mod2pi(t - f.phi.value);
    return t >= -kZero && v >= -kZero;
  }
  return false;
}

bool LpRmL(const Frame& f, double cap, double& t, double& u, double& v) {
  const double u1 = f.lr;
  if (u1 <= 4.0) {
    u = -2.0 * std::asin(0.25 * u1);
    if (-u >= cap) return false;
    const double theta = f.ltheta();
    t = mod2pi(theta + 0.5 * u + kPiD);
    v = mod2pi(f.phi.value - t + u);
    return t >= -kZero && u <= kZero;
  }
  return false;
}

bool LpRupLumRm(const Frame& f, double cap, double& t, double& u, double& v) {
  const double rho = 0.25 * (2.0 + f.rr);
  if (rho <= 1.0) {
    u = std::acos(rho);
    if (u + u >= cap) return false;  // u is driven twice
    tauOmega(u, -u, f.rx, f.ry, f.phi.value, t, v);
    return t >= -kZero && v <= kZero;
  }
  return false;
}

bool LpRumLumRp(const Frame& f, double cap, double& t, double& u, double& v) {
  const double xi = f.rx, eta = f.ry;
  const double rho = (20.0 - xi * xi - eta * eta) / 16.0;
  if (rho >= 0.0 && rho <= 1.0) {
    u = -std::acos(rho);
    if (u >= -0.5 * kPiD && -u - u < cap) {  // u is driven twice
      tauOmega(u, u, xi, eta, f.phi.value, t, v);
      return t >= -kZero && v >= -kZero;
    }
  }
  return false;
}

bool LpRmSmLm(const Frame& f, double cap, double& t, double& u, double& v) {
  const double rho = f.lr;
  if (rho >= 2.0) {
    const double r = std::sqrt(rho * rho - 4.0);
    u = 2.0 - r;
    if (0.5 * kPiD + std::abs(u) >= cap) return false;  // with the quarter turn
    const double theta = f.ltheta();
    t = mod2pi(theta + std::atan2(r, -2.0));
    v = mod2pi(f.phi.value - 0.5 * kPiD - t);
    return t >= -kZero && u <= kZero && v <= kZero;
  }
  return false;
}

bool LpRmSmRm(const Frame& f, double cap, double& t, double& u, double& v) {
  // The polar form of (-ry, rx), its angle only past the tests on its radius.
  const double rho = std::sqrt(-f.ry * -f.ry + f.rx * f.rx);
  if (rho >= 2.0) {
    u = 2.0 - rho;
    if (0.5 * kPiD + std::abs(u) >= cap) return false;  // with the quarter turn
    t = std::atan2(f.rx, -f.ry);
    v = mod2pi(t + 0.5 * kPiD - f.phi.value);
    return t >= -kZero && u <= kZero && v <= kZero;
  }
  return false;
}

bool LpRmSLmRp(const Frame& f, double cap, double& t, double& u, double& v) {
  const double xi = f.rx, eta = f.ry, rho = f.rr;
  if (rho >= 2.0) {
    u = 4.0 - std::sqrt(rho * rho - 4.0);
    if (u <= kZero && (0.5 * kPiD + std::abs(u)) + 0.5 * kPiD < cap) {  // with the two quarter turns
      t = mod2pi(std::atan2((4.0 - u) * xi - 2.0 * eta, -2.0 * xi + (u - 4.0) * eta));
      v = mod2pi(t - f.phi.value);
      return t >= -kZero && v >= -kZero;
    }
  }
  return false;
}

// Gathers the length of the shortest candidate (no allocation), noting when a candidate's length in
// metres, as reedsSheppDistance() rounds it, is `enough`: the shortest one's is no longer.
class ShortestLength {
 public:
  ShortestLength(float turningRadius, float enough) : radius_(turningRadius), enough_(enough) {}
  double shortest = std::numeric_limits<double>::infinity();
  bool settled() const { return settled_; }
  // Candidates whose lengths add up to this or more change nothing: those no shorter than the shortest
  // so far (which, not being shorter, cannot be the first `enough` either).
  double cap() const { return shortest; }
  void add(std::initializer_list<Turn>, std::initializer_list<double> lengths) {
    double sum = 0.0;
    for (double l : lengths) sum += std::abs(l);
    shortest = std::min(shortest, sum);
    if (static_cast<float>(sum * radius_) <= enough_) settled_ = true;
  }

 private:
  float radius_;
  float enough_;
  bool settled_ = false;
};

// Gathers the `most` shortest candidates in metres as CurvePath::length() adds them up, shortest first,
// equal lengths in the order found: the first `most` of all of them sorted that way.
class Candidates {
 public:
  Candidates(float turningRadius, std::size_t most, std::vector<CurvePath>& paths)
      : radius_(turningRadius), most_(most), paths_(paths) {
    // Every formula below answering, or the most kept and one more: one allocation.
    paths_.reserve(std::min(most_, kMostCandidates) + 1);
    lengths_.reserve(paths_.capacity());
  }
  bool settled() const { return false; }
  // Candidates whose lengths add up to this or more change nothing: once the most are kept, those whose
  // metres, rounded to floats, could not come out below the longest kept (a hundred-thousandth more
  // than its length in radii covers the roundings of the conversion and of the float sum by far).
  double cap() const { return cap_; }
  void add(std::initializer_list<Turn> turns, std::initializer_list<double> lengths) {
    CurvePath p;
    const float k = 1.0f / radius_;
    const Turn* turn = turns.begin();
    for (double l : lengths) {
      const Turn t = *turn++;
      if (std::abs(l) < 1e-9) continue;
      p.segments[static_cast<std::size_t>(p.count++)] =
          CurveSegment{static_cast<float>(l * radius_), static_cast<float>(t) * k};
    }
    const float length = p.length();
    std::size_t at = paths_.size();
    if (at == most_ && !(length < lengths_.back())) return;  // after every one kept
    while (at > 0 && length < lengths_[at - 1]) --at;
    paths_.insert(paths_.begin() + static_cast<std::ptrdiff_t>(at), p);
    lengths_.insert(lengths_.begin() + static_cast<std::ptrdiff_t>(at), length);
    if (paths_.size() > most_) {
      paths_.pop_back();
      lengths_.pop_back();
    }
    if (paths_.size() == most_)
      cap_ = static_cast<double>(lengths_.back()) / static_cast<double>(radius_) * (1.0 + 1e-5) + 1e-8;
  }

 private:
  float radius_;
  std::size_t most_;
  std::vector<CurvePath>& paths_;
  std::vector<float> lengths_;  // of the paths kept, in their order
  double cap_ = std::numeric_limits<double>::infinity();
};

// The goal in the start's frame (heading, side), in turning radii, and the heading change.
void relativeGoal(const Pose2& from, const Pose2& to, float turningRadius, double& x, double& y,
                  double& phi) {
  const glm::vec2 d = to.position() - from.position();
  const glm::vec2 h = headingVector(from.yaw), s = sideVector(from.yaw);
  x = (d.x * h.x + d.y * h.y) / turningRadius;
  y = (d.x * s.x + d.y * s.y) / turningRadius;
  phi = mod2pi(static_cast<double>(to.yaw) - static_cast<double>(from.yaw));
}

// The families, for either collector above.
template <class Collector>
void csc(const Mirrors& f, Collector& out) {
  double t, u, v;
  if (LpSpLp(f[0], out.cap(), t, u, v)) out.add({L, S, L}, {t, u, v});
  if (LpSpLp(f[1], out.cap(), t, u, v)) out.add({L, S, L}, {-t, -u, -v});
  if (LpSpLp(f[2], out.cap(), t, u, v)) out.add({R, S, R}, {t, u, v});
  if (LpSpLp(f[3], out.cap(), t, u, v)) out.add({R, S, R}, {-t, -u, -v});
  if (LpSpRp(f[0], out.cap(), t, u, v)) out.add({L, S, R}, {t, u, v});
  if (LpSpRp(f[1], out.cap(), t, u, v)) out.add({L, S, R}, {-t, -u, -v});
  if (LpSpRp(f[2], out.cap(), t, u, v)) out.add({R, S, L}, {t, u, v});
  if (LpSpRp(f[3], out.cap(), t, u, v)) out.add({R, S, L}, {-t, -u, -v});
}

// b: the same curves driven backward, read from the goal.
template <class Collector>
void ccc(const Mirrors& f, const Mirrors& b, Collector& out) {
  double t, u, v;
  if (LpRmL(f[0], out.cap(), t, u, v)) out.add({L, R, L}, {t, u, v});
  if (LpRmL(f[1], out.cap(), t, u, v)) out.add({L, R, L}, {-t, -u, -v});
  if (LpRmL(f[2], out.cap(), t, u, v)) out.add({R, L, R}, {t, u, v});
  if (LpRmL(f[3], out.cap(), t, u, v)) out.add({R, L, R}, {-t, -u, -v});
  if (LpRmL(b[0], out.cap(), t, u, v)) out.add({L, R, L}, {v, u, t});
  if (LpRmL(b[1], out.cap(), t, u, v)) out.add({L, R, L}, {-v, -u, -t});
  if (LpRmL(b[2], out.cap(), t, u, v)) out.add({R, L, R}, {v, u, t});
  if (LpRmL(b[3], out.cap(), t, u, v)) out.add({R, L, R}, {-v, -u, -t});
}

template <class Collector>
void cccc(const Mirrors& f, Collector& out) {
  double t, u, v;
  if (LpRupLumRm(f[0], out.cap(), t, u, v)) out.add({L, R, L, R}, {t, u, -u, v});
  if (LpRupLumRm(f[1], out.cap(), t, u, v)) out.add({L, R, L, R}, {-t, -u, u, -v});
  if (LpRupLumRm(f[2], out.cap(), t, u, v)) out.add({R, L, R, L}, {t, u, -u, v});
  if (LpRupLumRm(f[3], out.cap(), t, u, v)) out.add({R, L, R, L}, {-t, -u, u, -v});
  if (LpRumLumRp(f[0], out.cap(), t, u, v)) out.add({L, R, L, R}, {t, u, u, v});
  if (LpRumLumRp(f[1], out.cap(), t, u, v)) out.add({L, R, L, R}, {-t, -u, -u, -v});
  if (LpRumLumRp(f[2], out.cap(), t, u, v)) out.add({R, L, R, L}, {t, u, u, v});
  if (LpRumLumRp(f[3], out.cap(), t, u, v)) out.add({R, L, R, L}, {-t, -u, -u, -v});
}

// b: the same curves driven backward, read from the goal.
template <class Collector>
void ccsc(const Mirrors& f, const Mirrors& b, Collector& out) {
  double t, u, v;
  const double h = 0.5 * kPiD;
  if (LpRmSmLm(f[0], out.cap(), t, u, v)) out.add({L, R, S, L}, {t, -h, u, v});
  if (LpRmSmLm(f[1], out.cap(), t, u, v)) out.add({L, R, S, L}, {-t, h, -u, -v});
  if (LpRmSmLm(f[2], out.cap(), t, u, v)) out.add({R, L, S, R}, {t, -h, u, v});
  if (LpRmSmLm(f[3], out.cap(), t, u, v)) out.add({R, L, S, R}, {-t, h, -u, -v});
  if (LpRmSmRm(f[0], out.cap(), t, u, v)) out.add({L, R, S, R}, {t, -h, u, v});
  if (LpRmSmRm(f[1], out.cap(), t, u, v)) out.add({L, R, S, R}, {-t, h, -u, -v});
  if (LpRmSmRm(f[2], out.cap(), t, u, v)) out.add({R, L, S, L}, {t, -h, u, v});
  if (LpRmSmRm(f[3], out.cap(), t, u, v)) out.add({R, L, S, L}, {-t, h, -u, -v});
  if (LpRmSmLm(b[0], out.cap(), t, u, v)) out.add({L, S, R, L}, {v, u, -h, t});
  if (LpRmSmLm(b[1], out.cap(), t, u, v)) out.add({L, S, R, L}, {-v, -u, h, -t});
  if (LpRmSmLm(b[2], out.cap(), t, u, v)) out.add({R, S, L, R}, {v, u, -h, t});
  if (LpRmSmLm(b[3], out.cap(), t, u, v)) out.add({R, S, L, R}, {-v, -u, h, -t});
  if (LpRmSmRm(b[0], out.cap(), t, u, v)) out.add({R, S, R, L}, {v, u, -h, t});
  if (LpRmSmRm(b[1], out.cap(), t, u, v)) out.add({R, S, R, L}, {-v, -u, h, -t});
  if (LpRmSmRm(b[2], out.cap(), t, u, v)) out.add({L, S, L, R}, {v, u, -h, t});
  if (LpRmSmRm(b[3], out.cap(), t, u, v)) out.add({L, S, L, R}, {-v, -u, h, -t});
}

template <class Collector>
void ccscc(const Mirrors& f, Collector& out) {
  double t, u, v;
  const double h = 0.5 * kPiD;
  if (LpRmSLmRp(f[0], out.cap(), t, u, v)) out.add({L, R, S, L, R}, {t, -h, u, -h, v});
  if (LpRmSLmRp(f[1], out.cap(), t, u, v)) out.add({L, R, S, L, R}, {-t, h, -u, h, -v});
  if (LpRmSLmRp(f[2], out.cap(), t, u, v)) out.add({R, L, S, R, L}, {t, -h, u, -h, v});
  if (LpRmSLmRp(f[3], out.cap(), t, u, v)) out.add({R, L, S, R, L}, {-t, h, -u, h, -v});
}

template <class Collector>
void allFamilies(double x, double y, double angle, Collector& c) {
  const HeadingChange phi(angle);
  const Mirrors f(x, y, phi);
  const double xb = x * phi.plus.cos + y * phi.plus.sin, yb = x * phi.plus.sin - y * phi.plus.cos;
  const Mirrors b(xb, yb, phi);
  // Once a candidate is short enough, the families after it cannot change the answer.
  csc(f, c);
  if (c.settled()) return;
  ccc(f, b, c);
  if (c.settled()) return;
  cccc(f, c);
  if (c.settled()) return;
  ccsc(f, b, c);
  if (c.settled()) return;
  ccscc(f, c);
}

}  // namespace

float CurvePath::length() const {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += std::abs(segments[static_cast<std::size_t>(i)].length);
  return sum;
}

std::vector<CurvePath> reedsSheppPaths(const Pose2& from, const Pose2& to, float turningRadius,
                                       std::size_t most) {
  std::vector<CurvePath> paths;
  if (!(turningRadius > 0.0f) || most == 0) return paths;
  double x, y, phi;
  relativeGoal(from, to, turningRadius, x, y, phi);
  Candidates c(turningRadius, most, paths);
  allFamilies(x, y, phi, c);
  return paths;
}

float reedsSheppDistance(const Pose2& from, const Pose2& to, float turningRadius, float enough) {
  if (!(turningRadius > 0.0f)) return std::numeric_limits<float>::infinity();
  double x, y, phi;
  relativeGoal(from, to, turningRadius, x, y, phi);
  ShortestLength c(turningRadius, enough);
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

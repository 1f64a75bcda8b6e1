/*
 * Turns the JSON text of a car into a checked CarDefinition, or into a single error line that
 * begins with the text's origin. parseCarDefinition limits size and nesting, parses, then sends
 * one Reader and one partly filled car through the section readers in a fixed order. The Reader
 * carries the first problem for all of them, so they can run on after a failure: later reads yield
 * null or 0. Checks that span several fields come last and need a document without a problem. The
 * file loader and the built-in car share this parse and differ in how they treat a refusal.
 */
#include "platform/vehicle/CarDefinition.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.hpp"
#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"

namespace platform::vehicle {

// The text of assets/car.json, compiled in (BuiltInCar.cpp, made by the build from the file).
extern const char* const kBuiltInCarText;

namespace {

using nlohmann::json;

constexpr std::size_t kMaxDepth = 8;          // the document nests 3 deep
constexpr std::size_t kMaxBytes = 64 * 1024;  // a car file is about 2 kB
constexpr std::size_t kMaxGears = 10;
constexpr std::size_t kMaxPaintSlots = 16;

// %g keeps bounds short in the error texts: 0.05f prints as 0.05, where std::to_string would give
// 0.050000. It keeps six significant digits, so 1e6f prints as 1e+06.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// Reads the fields of one object of the document, remembering the first problem. Every read names the
// field by its path ("wheels.radius"); once a problem is found, further reads give 0 and change nothing.
class Reader {
 public:
  const std::optional<std::string>& problem() const { return problem_; }
  void fail(std::string text) {
    if (!problem_) problem_ = std::move(text);
  }

  // The object `node` at `path` (empty for the document), checked to hold only `keys`.
  const json* object(const json* node, const std::string& path, const std::vector<const char*>& keys) {
    // A null node comes from a field() call that has already recorded its problem, so null is
    // passed on without another message.
    if (!node || problem_) return nullptr;
    if (!node->is_object()) {
      fail(quoted(path.empty() ? "the document" : path) + " is not an object");
      return nullptr;
    }
    // This loop refuses unknown keys only; a missing key is found later, when field() looks it up.
    // With path "wheels" and key "radus" the error names "wheels.radus".
    for (const auto& [name, value] : node->items()) {
      bool known = false;
      for (const char* k : keys) known = known || name == k;
      if (!known) {
        fail(quoted(join(path, name)) + " is not a field of a car");
        return nullptr;
      }
    }
    return node;
  }
  float real(const json* parent, const std::string& prefix, const std::string& key, float lo, float hi) {
    // A null parent means that its section was refused, so the 0 returned here ends up in a car
    // that is never handed out.
    const json* node = parent ? field(*parent, prefix, key) : nullptr;
    if (!node) return 0.0f;
    return bounded(*node, join(prefix, key), lo, hi);
  }

  float bounded(const json& node, const std::string& path, float lo, float hi) {
    if (problem_) return 0.0f;
    if (!node.is_number()) {
      fail(quoted(path) + " is not a number");
      return 0.0f;
    }
    // The range is tested in double, before narrowing: 1e300 is finite here and fails the upper
    // bound, while as a float it would no longer fit.
    const double v = node.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
      fail(quoted(path) + " must be between " + number(lo) + " and " + number(hi) + " (it is " +
           number(static_cast<float>(v)) + ")");
      return 0.0f;
    }
    return static_cast<float>(v);
  }

  // A field that must be there.
  const json* field(const json& parent, const std::string& prefix, const std::string& key) {
    if (problem_) return nullptr;
    auto it = parent.find(key);
    if (it == parent.end()) {
      fail(quoted(join(prefix, key)) + " is missing");
      return nullptr;
    }
    // The pointer leads into the parsed document, which must stay alive and unchanged while the
    // readers use it.
    return &*it;
  }

  // Top-level keys have an empty prefix and stand alone: "" and "mass" give "mass", while "body"
  // and "width" give "body.width".
  static std::string join(const std::string& prefix, const std::string& key) {
    return prefix.empty() ? key : prefix + "." + key;
  }
  static std::string quoted(const std::string& path) { return "\"" + path + "\""; }

 private:
  std::optional<std::string> problem_;
};

// A number of the controller's definition: its key in its section, and its bounds.
struct Field {
  const char* key;
  // A pointer to member lets one loop fill different floats of the Definition. Values that live
  // elsewhere, such as CarDefinition::wheelWidth, cannot be listed this way and go through
  // `others`.
  float CarController::Definition::*member;
  float lo, hi;
};

// Reads a section of the document that holds `fields` into the controller's definition, and refuses any
// key that is neither a field nor one of `others` (read by the caller from the returned object).
const json* readSection(Reader& r, const json& doc, const std::string& name,
                        std::initializer_list<Field> fields, CarController::Definition& d,
                        std::initializer_list<const char*> others = {}) {
  // The table serves twice, as the list of permitted keys and as the list of required reads, so a
  // new float needs just one new row. A key named in `others` is merely permitted; the caller must
  // read it, or its absence goes unnoticed.
  std::vector<const char*> keys(others);
  for (const Field& f : fields) keys.push_back(f.key);
  const json* section = r.object(r.field(doc, "", name), name, keys);
  for (const Field& f : fields) d.*f.member = r.real(section, name, f.key, f.lo, f.hi);
  return section;
}

using D = CarController::Definition;

void readBody(Reader& r, const json& doc, CarDefinition& car) {
  D& d = car.controller;
  // Clearance is the one body value that is a plain float of the Definition. The other four go to
  // the car itself or into the bodySize vector, so they are read from the returned section.
  const json* b = readSection(r, doc, "body", {{"clearance", &D::bodyClearance, 0.0f, 2.0f}}, d,
                              {"length", "width", "height", "boxHeight"});
  car.length = r.real(b, "body", "length", 1.0f, 20.0f);
  car.width = r.real(b, "body", "width", 0.5f, 5.0f);
  car.height = r.real(b, "body", "height", 0.5f, 5.0f);
  // The order is x, y, z of the car frame: a car 1.8 wide and 4.2 long with boxHeight 0.6 gives
  // {1.8, 0.6, 4.2}. Width and length must be read before this line, because it copies them.
  d.bodySize = {car.width, r.real(b, "body", "boxHeight", 0.1f, 5.0f), car.length};
}

void readWheels(Reader& r, const json& doc, CarDefinition& car) {
  const json* w = readSection(r, doc, "wheels",
                              {{"wheelbase", &D::wheelbase, 0.5f, 15.0f},
                               {"track", &D::track, 0.3f, 5.0f},
                               {"radius", &D::wheelRadius, 0.05f, 2.0f}},
                              car.controller, {"width"});
  car.wheelWidth = r.real(w, "wheels", "width", 0.02f, 1.0f);
}

void readMass(Reader& r, const json& doc, CarDefinition& car) {
  D& d = car.controller;
  // Mass sits at the top level, so the document itself is the parent and the prefix is empty.
  d.mass = r.real(&doc, "", "mass", 50.0f, 100000.0f);
  const json* c = r.field(doc, "", "centerOfMass");
  if (!c) return;
  if (!c->is_array() || c->size() != 3) return r.fail("\"centerOfMass\" is not an array of 3 numbers");
  // Elements 0, 1 and 2 are x, y and z. An error names the whole array, since all three share one
  // path.
  for (int i = 0; i < 3; ++i) d.centerOfMass[i] = r.bounded((*c)[i], "centerOfMass", -10.0f, 10.0f);
}

void readHandling(Reader& r, const json& doc, CarDefinition& car) {
  D& d = car.controller;
  // A key may differ from its member: "top" fills suspensionTop. The returned section is not
  // needed here, as the table covers every key.
  readSection(r, doc, "suspension",
              {{"top", &D::suspensionTop, 0.01f, 5.0f},
               {"restLength", &D::suspensionRestLength, 0.01f, 2.0f},
               {"travel", &D::suspensionTravel, 0.0f, 2.0f},
               {"stiffness", &D::suspensionStiffness, 1.0f, 500.0f},
               {"dampingCompression", &D::dampingCompression, 0.0f, 100.0f},
               {"dampingRelaxation", &D::dampingRelaxation, 0.0f, 100.0f},
               {"tyreGrip", &D::tyreGrip, 0.05f, 5.0f},
               {"rollInfluence", &D::rollInfluence, 0.0f, 1.0f}},
              d);
  const json* t = readSection(r, doc, "drivetrain",
                              {{"maxEngineTorque", &D::maxEngineTorque, 1.0f, 5000.0f},
                               {"idleRpm", &D::idleRpm, 100.0f, 20000.0f},
                               {"launchRpm", &D::launchRpm, 100.0f, 20000.0f},
                               {"redlineRpm", &D::redlineRpm, 100.0f, 20000.0f},
                               {"reverseRatio", &D::reverseRatio, 0.1f, 20.0f},
                               {"finalDrive", &D::finalDrive, 0.1f, 20.0f},
                               {"efficiency", &D::drivetrainEfficiency, 0.1f, 1.0f},
                               {"upshiftRpm", &D::upshiftRpm, 100.0f, 20000.0f},
                               {"downshiftRpm", &D::downshiftRpm, 100.0f, 20000.0f},
                               {"topSpeedKmh", &D::topSpeedKmh, 5.0f, 500.0f},
                               {"reverseTopSpeedKmh", &D::reverseTopSpeedKmh, 1.0f, 200.0f}},
                              d, {"gearRatios"});
  // The ratios below are appended, so the list has to start empty to hold the document's gears
  // alone, in their order.
  d.gearRatios.clear();
  if (const json* g = t ? r.field(*t, "drivetrain", "gearRatios") : nullptr) {
    if (!g->is_array() || g->empty() || g->size() > kMaxGears)
      r.fail("\"drivetrain.gearRatios\" is not an array of 1 to " + std::to_string(kMaxGears) + " numbers");
    else
      for (const json& ratio : *g)
        d.gearRatios.push_back(r.bounded(ratio, "drivetrain.gearRatios", 0.1f, 20.0f));
  }
  readSection(r, doc, "brakes",
              {{"maxBrakeForce", &D::maxBrakeForce, 1.0f, 1e6f},
               {"frontShare", &D::brakeFrontShare, 0.0f, 1.0f},
               {"handbrakeForce", &D::handbrakeForce, 0.0f, 1e6f},
               {"rollingResistance", &D::rollingResistance, 0.0f, 1.0f},
               {"engineBraking", &D::engineBraking, 0.0f, 1e5f},
               {"dragArea", &D::dragArea, 0.0f, 20.0f}},
              d);
  readSection(r, doc, "steering",
              {{"maxSteerAngle", &D::maxSteerAngle, 5.0f, 70.0f},
               {"highSpeedSteerAngle", &D::highSpeedSteerAngle, 1.0f, 70.0f},
               {"fullLockUpToKmh", &D::fullLockUpToKmh, 0.0f, 400.0f},
               {"highSpeedKmh", &D::highSpeedKmh, 1.0f, 500.0f},
               {"steerRate", &D::steerRate, 0.1f, 100.0f},
               {"counterSteerGain", &D::counterSteerGain, 0.0f, 10.0f}},
              d);
}

void readPaint(Reader& r, const json& doc, CarDefinition& car) {
  // Paint is a list of objects rather than a section, so each entry gets its own key check, and
  // its errors say "paint" without an index.
  const json* p = r.field(doc, "", "paint");
  if (!p) return;
  if (!p->is_array() || p->empty() || p->size() > kMaxPaintSlots)
    return r.fail("\"paint\" is not an array of 1 to " + std::to_string(kMaxPaintSlots) + " slots");
  for (const json& entry : *p) {
    const json* e = r.object(&entry, "paint", {"part", "slot"});
    const json* part = e ? r.field(*e, "paint", "part") : nullptr;
    const json* slot = e ? r.field(*e, "paint", "slot") : nullptr;
    // Either null means that a problem is already recorded, so the remaining entries are not
    // looked at.
    if (!part || !slot) return;
    if (!part->is_string() || part->get<std::string>().empty() || part->get<std::string>().size() > 64)
      return r.fail("\"paint.part\" is not a part name");
    // The type test comes first because get would convert a fraction silently: 2.5 is refused here
    // instead of becoming slot 2. The range test makes the later cast to int lossless.
    if (!slot->is_number_integer() || slot->get<long long>() < 0 || slot->get<long long>() > 15)
      return r.fail("\"paint.slot\" is not a material slot from 0 to 15");
    car.paint.push_back({part->get<std::string>(), static_cast<int>(slot->get<long long>())});
  }
}

// What one field cannot say on its own: the parts fit together.
void checkShape(Reader& r, const CarDefinition& car) {
  const CarController::Definition& d = car.controller;
  // Both axles lie half a wheelbase from the origin, so one test covers front and rear. With
  // wheelbase 2.6 and radius 0.3 a wheel reaches 1.6; a length of 4.2 allows 2.1 and passes, a
  // length of 3.0 allows 1.5 and is refused.
  if (d.wheelbase * 0.5f + d.wheelRadius > car.length * 0.5f)
    return r.fail(
        "the wheels stick out of the body at the front or back (wheelbase / 2 + radius > length / 2)");
  if (d.track * 0.5f + car.wheelWidth * 0.5f > car.width * 0.5f)
    return r.fail("the wheels stick out of the body at the sides (track / 2 + wheel width / 2 > width / 2)");
  if (2.0f * d.wheelRadius > car.height)
    return r.fail("the wheels are taller than the car (2 radius > height)");
  // The box may rise up to 5 percent above the stated height: at height 1.5 the limit is 1.575, so
  // clearance 0.2 with boxHeight 1.3 passes and with 1.4 is refused.
  if (d.bodyClearance + d.bodySize.y > car.height * 1.05f)
    return r.fail("the chassis box stands above the roof (clearance + boxHeight > height)");
  if (d.suspensionTop > car.height) return r.fail("the suspension mounts sit above the roof");
  // Sideways and lengthwise the limits are half the box to either side of the origin. Height is
  // measured from the ground, so y runs from 0 to the top of the box.
  const glm::vec3& c = d.centerOfMass;
  if (std::abs(c.x) > d.bodySize.x * 0.5f || std::abs(c.z) > d.bodySize.z * 0.5f || c.y < 0.0f ||
      c.y > d.bodyClearance + d.bodySize.y)
    return r.fail("\"centerOfMass\" lies outside the chassis box");
  // Both comparisons are strict, so equal values for idle and launch are refused too.
  if (!(d.idleRpm < d.launchRpm && d.launchRpm < d.redlineRpm))
    return r.fail("the rpm must rise from idleRpm to launchRpm to redlineRpm");
  // Upshifting exactly at the redline is allowed, but the two shift points must differ.
  if (!(d.downshiftRpm < d.upshiftRpm && d.upshiftRpm <= d.redlineRpm))
    return r.fail("downshiftRpm must lie below upshiftRpm, and upshiftRpm not above redlineRpm");
  if (!(d.fullLockUpToKmh < d.highSpeedKmh)) return r.fail("fullLockUpToKmh must lie below highSpeedKmh");
  if (d.highSpeedSteerAngle > d.maxSteerAngle)
    return r.fail("highSpeedSteerAngle must not exceed maxSteerAngle");
}

}  // namespace

Result<CarDefinition> parseCarDefinition(std::string_view text, std::string_view origin) {
  const std::string where = "car file " + std::string(origin) + ": ";
  // Size and depth are tested on the raw text, so an oversized or deeply nested input is turned
  // away before a tree is built for it.
  if (text.size() > kMaxBytes) return Error{where + "longer than " + std::to_string(kMaxBytes) + " bytes"};
  if (jsonNestingDepth(text, kMaxDepth) > kMaxDepth) return Error{where + "nested too deeply"};
  // With exceptions off, a syntax error comes back as a discarded value, which the next line turns
  // into an error result.
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Error{where + "not JSON"};

  Reader r;
  CarDefinition car;
  const json* top = r.object(&doc, "",
                             {"name", "body", "wheels", "mass", "centerOfMass", "suspension", "drivetrain",
                              "brakes", "steering", "paint"});
  // A null here means that the document is not an object or has an unknown top-level key; the
  // problem is already recorded.
  if (top) {
    if (const json* name = r.field(doc, "", "name")) {
      if (!name->is_string() || name->get<std::string>().empty() || name->get<std::string>().size() > 64)
        r.fail("\"name\" is not a name of 1 to 64 characters");
      else
        car.name = name->get<std::string>();
    }
    // The order of these calls decides which error is reported: if "body" is missing and "mass" is
    // out of range, only "body" is named.
    readBody(r, doc, car);
    readWheels(r, doc, car);
    readMass(r, doc, car);
    readHandling(r, doc, car);
    readPaint(r, doc, car);
  }
  // Failed reads leave zeros behind, so comparing fields makes sense only once every read has
  // succeeded.
  if (!r.problem()) checkShape(r, car);
  if (r.problem()) return Error{where + *r.problem()};
  return car;
}

Result<CarDefinition> loadCarDefinition(const std::filesystem::path& file) {
  // The lambda brings an unreadable file and a refused document to one result, so a single log
  // call covers both.
  Result<CarDefinition> car = [&]() -> Result<CarDefinition> {
    const auto text = files::readWholeFile(file);
    if (!text) return Error{"car file " + file.string() + ": cannot be read"};
    return parseCarDefinition(*text, file.string());
  }();
  if (!car) log::error(car.error());
  return car;
}

const CarDefinition& builtInCar() {
  // The lambda runs once, at the first call, and later calls return the same object. It uses
  // parseCarDefinition directly, which does not log, and so writes the error itself.
  static const CarDefinition car = [] {
    auto parsed = parseCarDefinition(kBuiltInCarText, "assets/car.json (built in)");
    if (!parsed) {
      // Nothing can drive without the car; the car tests refuse such a build before it ships.
      log::error(parsed.error());
      std::abort();
    }
    return *parsed;
  }();
  return car;
}

}  // namespace platform::vehicle

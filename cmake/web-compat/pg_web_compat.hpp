// Included before every C++ file of the web build. The web toolchain's C++ library (Emscripten 3.1.6,
// libc++ 14) lacks the range algorithms and std::bit_cast that the game uses; these stand-ins give the
// same results for the forms the game calls (a whole range, a predicate or value, an optional projection).
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
// Supplies these functions in the standard namespaces so that the game's calls compile unchanged,
// each block under its own feature or version test. This bit_cast copies bytes with memcpy, so it
// needs a default-constructible To and cannot be used in constant expressions. Both to_chars
// overloads share one digit search, and the float from_chars goes through the double one. The
// searching and counting functions fold predicate or value and projection into one lambda, then
// pass begin and end to the classic algorithm.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) To
    bit_cast(const From& from)
noexcept {
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}
}  // namespace std
#endif

// Floating-point <charconv> (libc++ 14 has only the integer forms): the shortest text that reads back
// as the same value, and a strict reader that, like std::from_chars, takes no leading blank, '+' or hex.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std {
// Tries one significant digit, then two and so on, until the text reads back as the same value.
// With single set, the comparison is made as float: 0.1f widens to 0.10000000149..., yet "0.1"
// already matches it, where a double comparison would go on adding digits. NaN equals nothing, so
// it runs through every precision and keeps the last text.
inline to_chars_result pg_web_float_chars(char* first, char* last, double value, int maxDigits, bool single) {
  char text[40];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    n = std::snprintf(text, sizeof text, "%.*g", digits, value);
    const double back = std::strtod(text, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value) break;
  }
  // Nothing is written when the text does not fit; on success no terminating zero is added, so
  // callers must use the returned pointer as the end.
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(n));
  return {first + n, errc()};
}
// Nine significant digits are enough to tell any two floats apart, and seventeen any two doubles,
// so the search ends in a match for every finite value.
inline to_chars_result to_chars(char* first, char* last, float value) {
  return pg_web_float_chars(first, last, value, 9, true);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return pg_web_float_chars(first, last, value, 17, false);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  // strtod needs a terminating zero, which the caller's range may lack.
  const std::string text(first, last);
  const char* p = text.c_str();
  if (*p == '-') ++p;
  // strtod itself would skip blanks and accept '+' or hex, so the first characters are checked
  // beforehand, after an optional minus. The letters let inf and nan through.
  const bool refused = text.empty() ||
                       !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                         *p == 'I' || *p == 'n' || *p == 'N') ||
                       (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'));
  if (refused) return {first, errc::invalid_argument};
  char* end = nullptr;
  const double read = std::strtod(text.c_str(), &end);
  // Catches what passes the first check but is no number, such as "." or "item"; value stays
  // untouched on failure.
  if (end == text.c_str()) return {first, errc::invalid_argument};
  value = read;
  // Maps the stop position back into the caller's range: "2.5px" gives 2.5 and a pointer to 'p'.
  return {first + (end - text.c_str()), errc()};
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  double wide = 0;
  const auto result = from_chars(first, last, wide);
  if (result.ec == errc()) value = static_cast<float>(wide);
  return result;
}
}  // namespace std
#endif

#if !defined(__cpp_lib_ranges) || __cpp_lib_ranges < 201911L
namespace std::ranges {
namespace pg_web_detail {
struct identity_proj {
  template <class T>
  constexpr T&& operator()(T&& t) const noexcept {
    return std::forward<T>(t);
  }
};
// Holds both callables by reference, so the lambda must not outlive the calling function's
// parameters. std::invoke also allows a member pointer as projection.
template <class Pred, class Proj>
auto projected(Pred& pred, Proj& proj) {
  return [&](auto&& x) -> bool { return std::invoke(pred, std::invoke(proj, x)); };
}
template <class T, class Proj>
auto equal_to(const T& value, Proj& proj) {
  return [&](auto&& x) -> bool { return std::invoke(proj, x) == value; };
}
}  // namespace pg_web_detail

template <class R, class Pred, class Proj = pg_web_detail::identity_proj>
bool any_of(R&& r, Pred pred, Proj proj = {}) {
  return std::any_of(std::begin(r), std::end(r), pg_web_detail::projected(pred, proj));
}
template <class R, class Pred, class Proj = pg_web_detail::identity_proj>
bool all_of(R&& r, Pred pred, Proj proj = {}) {
  return std::all_of(std::begin(r), std::end(r), pg_web_detail::projected(pred, proj));
}
template <class R, class Pred, class Proj = pg_web_detail::identity_proj>
bool none_of(R&& r, Pred pred, Proj proj = {}) {
  return std::none_of(std::begin(r), std::end(r), pg_web_detail::projected(pred, proj));
}
// Returns the end iterator when nothing matches; the range must outlive the result.
template <class R, class T, class Proj = pg_web_detail::identity_proj>
auto find(R&& r, const T& value, Proj proj = {}) {
  return std::find_if(std::begin(r), std::end(r), pg_web_detail::equal_to(value, proj));
}
template <class R, class Pred, class Proj = pg_web_detail::identity_proj>
auto find_if(R&& r, Pred pred, Proj proj = {}) {
  return std::find_if(std::begin(r), std::end(r), pg_web_detail::projected(pred, proj));
}
template <class R, class T, class Proj = pg_web_detail::identity_proj>
auto count(R&& r, const T& value, Proj proj = {}) {
  return std::count_if(std::begin(r), std::end(r), pg_web_detail::equal_to(value, proj));
}
template <class R, class Pred, class Proj = pg_web_detail::identity_proj>
auto count_if(R&& r, Pred pred, Proj proj = {}) {
  return std::count_if(std::begin(r), std::end(r), pg_web_detail::projected(pred, proj));
}
// old_value must not refer to an element of the range, as it is read again after elements are
// overwritten.
template <class R, class T1, class T2>
void replace(R&& r, const T1& old_value, const T2& new_value) {
  std::replace_if(
      std::begin(r), std::end(r), [&](auto&& x) { return x == old_value; }, new_value);
}
template <class R>
void reverse(R&& r) {
  std::reverse(std::begin(r), std::end(r));
}
template <class R, class Comp = std::less<>>
void sort(R&& r, Comp comp = {}) {
  std::sort(std::begin(r), std::end(r), comp);
}
template <class R, class Comp = std::less<>>
void stable_sort(R&& r, Comp comp = {}) {
  std::stable_sort(std::begin(r), std::end(r), comp);
}
template <class R, class Comp = std::less<>>
bool is_sorted(R&& r, Comp comp = {}) {
  return std::is_sorted(std::begin(r), std::end(r), comp);
}
}  // namespace std::ranges
#endif
#endif

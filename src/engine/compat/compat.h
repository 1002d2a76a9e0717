#pragma once
// Gaps of the browser build's C++ library (the libc++ of emscripten's clang
// 14), filled so that the same sources build for the desktop and the browser:
//   - no <coroutine>: its <experimental/coroutine> types are named in std;
//   - no to_chars/from_chars for float and double: FromChars/ToChars here;
//   - no operator<=> on std::string: ThreeWay here;
//   - no std::bit_cast: BitCast here.
// With the desktop's libstdc++ each is the standard's own.
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// The compiler looks the coroutine traits up in std first; naming the
// experimental ones there is what later libc++ versions do themselves.
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

namespace engine::compat {

#if defined(_LIBCPP_VERSION)
inline constexpr bool kNativeFloatCharconv = false;
#else
inline constexpr bool kNativeFloatCharconv = true;
#endif

// The stand-ins, built everywhere so the desktop tests hold them to the
// standard's answers. Floats in the general format: no leading '+' or
// whitespace, no "0x" prefix, as the standard reads them.
template <class T>
std::from_chars_result PortableFromChars(const char* first, const char* last, T& value) {
  static_assert(std::is_floating_point_v<T>);
  {
    std::from_chars_result fail{first, std::errc::invalid_argument};
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') return fail;
    const char* digits = first + (*first == '-');
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      value = *first == '-' ? -T(0) : T(0);  // the standard reads the "0" alone
      return {digits + 1, std::errc()};
    }
    const std::string text(first, last);  // strtod needs the terminator
    char* end = nullptr;
    errno = 0;
    const long double parsed = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return fail;
    const char* stop = first + (end - text.c_str());
    const bool overflow = (errno == ERANGE && std::isinf(parsed)) ||
                          (std::isfinite(parsed) && std::fabs(parsed) > std::numeric_limits<T>::max());
    if (overflow) return {stop, std::errc::result_out_of_range};
    value = static_cast<T>(parsed);
    return {stop, std::errc()};
  }
}

// The fewest significant digits that read back to the same value (the
// standard may choose fixed notation where this writes an exponent).
template <class T>
std::to_chars_result PortableToChars(char* first, char* last, T value) {
  static_assert(std::is_floating_point_v<T>);
  {
    char buffer[64];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
      n = std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
      if (static_cast<T>(std::strtod(buffer, nullptr)) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buffer, static_cast<std::size_t>(n));
    return {first + n, std::errc()};
  }
}

// std::from_chars / std::to_chars for every arithmetic type.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  if constexpr (std::is_floating_point_v<T> && !kNativeFloatCharconv)
    return PortableFromChars(first, last, value);
  else
    return std::from_chars(first, last, value);
}
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  if constexpr (std::is_floating_point_v<T> && !kNativeFloatCharconv)
    return PortableToChars(first, last, value);
  else
    return std::to_chars(first, last, value);
}

// a <=> b, strings included.
template <class T>
auto ThreeWay(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, std::string>)
    return a.compare(b) <=> 0;
  else
    return a <=> b;
}

// The bytes of `from` as a `To` (the stand-in for std::bit_cast, built
// everywhere so the desktop tests hold it to the standard's answers).
template <class To, class From>
To PortableBitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);  // compilers turn it into one move
  return to;
}

// std::bit_cast where the library has it.
template <class To, class From>
To BitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return PortableBitCast<To>(from);
#endif
}

}  // namespace engine::compat

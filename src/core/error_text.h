// Messages into the host's error buffer.  No message exceeds
// PULLFILE_ERROR_TEXT_SIZE bytes with its terminator: a path too long for
// the room left is cut inside the message, and the fixed text stays whole.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "pullfile/pullfile.h"

namespace pullfile {

// A path argument of a message; the format gives it as "%.*s".
struct PathText {
  const char* text;
};

namespace detail {
template <class T>
auto Expand(const T& value, int) {
  return std::make_tuple(value);
}
inline auto Expand(const PathText& path, int precision) {
  return std::make_tuple(precision, path.text);
}
template <class T>
std::size_t PathLength(const T&) {
  return 0;
}
inline std::size_t PathLength(const PathText& path) { return std::strlen(path.text); }

template <class... Args>
int Format(char* out, std::size_t size, const char* format, int precision, const Args&... args) {
  (void)precision;
  return std::apply(
      [&](const auto&... expanded) {
        if constexpr (sizeof...(expanded) == 0) {
          return std::snprintf(out, size, "%s", format);
        } else {
          return std::snprintf(out, size, format, expanded...);
        }
      },
      std::tuple_cat(Expand(args, precision)...));
}
}  // namespace detail

namespace detail {
// The message of format; the messages of the library come from the table
// in messages.h.
template <class... Args>
void WriteFormatted(char* errorText, const char* format, const Args&... args) {
  constexpr int kRoom = PULLFILE_ERROR_TEXT_SIZE - 1;
  int precision = INT_MAX;
  const int full = detail::Format(nullptr, 0, format, precision, args...);
  if (full > kRoom) {
    const std::size_t longest = std::max({std::size_t(0), detail::PathLength(args)...});
    const std::size_t excess = std::size_t(full - kRoom);
    precision = longest > excess ? int(longest - excess) : 0;
  }
  detail::Format(errorText, PULLFILE_ERROR_TEXT_SIZE, format, precision, args...);
}
}  // namespace detail

}  // namespace pullfile

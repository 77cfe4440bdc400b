#pragma once
// A value passed to or read from the database: NULL, a 64-bit integer, a
// real number or text (UTF-8). Empty text is text, not NULL.
#include <cstdint>
#include <string>
#include <variant>

namespace platform {

using SQLValue = std::variant<std::monostate, int64_t, double, std::string>;

}  // namespace platform

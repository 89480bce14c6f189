#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qzr::shared::Utils {

// The text split at every carriage return and line feed, empty entries dropped.
std::vector<std::string> SplitLines(std::string_view text);
// The text split at every separator, empty parts kept ("a||b" gives three parts).
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace qzr::shared::Utils

#pragma once

// Number and message texts of drawings, the same in every locale.

#include <initializer_list>
#include <string>

namespace qzr::output::drawings {

// The value with exactly three decimals and a point.
std::string Fixed3(double value);
// "{0}", "{1}", ... replaced by the arguments.
std::string Format(std::string pattern, std::initializer_list<std::string> arguments);

}  // namespace qzr::output::drawings

#pragma once

// The built-in specification tables, written in resources/ and built into the program.

#include <string_view>

namespace qzr::sketches::piping {

std::string_view DefaultMeasurements();
std::string_view DefaultEndpreps();

}  // namespace qzr::sketches::piping

#include "math/shapes/Aspect.h"

namespace qzr::math {

std::map<std::int32_t, std::string> Aspect::List;
std::map<std::int32_t, std::vector<std::uint8_t>> Aspect::Pattern;
std::map<std::int32_t, types::Color32> Aspect::Color;
std::map<std::int32_t, std::vector<std::string>> Aspect::Items;

}  // namespace qzr::math

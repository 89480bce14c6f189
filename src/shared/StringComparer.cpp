#include "shared/StringComparer.h"

#include <functional>

#include "core/Utf8.h"

namespace qzr::shared {

std::size_t IgnoreCaseHash::operator()(std::string_view text) const {
    return std::hash<std::string>()(core::Utf8::ToUpperInvariant(text));
}

bool IgnoreCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return core::Utf8::EqualsIgnoreCase(a, b);
}

}  // namespace qzr::shared

#include "shared/collections/StringComparer.h"

#include <functional>

#include "core/text/Utf8.h"

namespace qzr::shared {

std::size_t IgnoreCaseHash::operator()(std::string_view text) const {
    return std::hash<std::string>()(core::Utf8::ToUpperInvariant(text));
}

bool IgnoreCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return core::Utf8::EqualsIgnoreCase(a, b);
}

}  // namespace qzr::shared

/*
 * Compares and hashes symbol declarations by interface and attribute name, ignoring case, so that
 * hash containers treat repeated declarations as one.
 */
#include "model/files/SymbolProperties.h"

#include "core/text/Utf8.h"

namespace qzr::model::Velqorin::BulkLoadFile {

bool SymbolPropertyComparer::Equals(const SymbolProperty* x, const SymbolProperty* y) const {
    if (x == y) {
        return true;
    }
    if (x == nullptr || y == nullptr) {
        return false;
    }
    return core::Utf8::EqualsIgnoreCase(x->InterfaceName, y->InterfaceName) &&
           core::Utf8::EqualsIgnoreCase(x->AttributeName, y->AttributeName);
}

// Must use the same two names as Equals, or equal declarations could land in different buckets.
std::int32_t SymbolPropertyComparer::GetHashCode(const SymbolProperty& property) const {
    const auto interfaceHash = static_cast<std::uint32_t>(IgnoreCaseHash(property.InterfaceName));
    const auto attributeHash = static_cast<std::uint32_t>(IgnoreCaseHash(property.AttributeName));
    // Unsigned arithmetic makes the overflow wrap in a defined way. The factor makes the order of
    // the names count; an empty interface name leaves just the attribute's hash.
    return static_cast<std::int32_t>((interfaceHash * 397U) ^ attributeHash);
}

// FNV-1a over the upper-cased code points, so that texts equal ignoring case hash equally; the empty text
// contributes 0.
std::int32_t SymbolPropertyComparer::IgnoreCaseHash(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    std::uint32_t hash = 2166136261U;
    for (const char32_t codePoint : core::Utf8::ToCodePoints(text)) {
        hash = (hash ^ static_cast<std::uint32_t>(core::Utf8::ToUpperInvariant(codePoint))) * 16777619U;
    }
    return static_cast<std::int32_t>(hash);
}

}  // namespace qzr::model::Velqorin::BulkLoadFile

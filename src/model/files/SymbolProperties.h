#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::model::Velqorin::BulkLoadFile {

// One attribute a symbol definition workbook declares for its symbol (a row of its sheet "Attributes").
struct SymbolProperty {
    // Absent unless the sheet gives one; every other column starts empty.
    std::optional<std::string> SkelvanePath;
    std::string InterfaceName;
    std::string CategoryName;
    std::string AttributeName;
    std::string AttributeUserName;
    std::string TypeName;
    std::string UnitsType;
    std::string PrimaryUnits;
    std::string CodeList;
    std::string CodeListTableNamespace;
    std::string OnPropertyPage;
    std::string AttReadOnly;
    std::string SymbolParameter;
};

// Two declarations name the same attribute when their interface and attribute names are equal ignoring
// case; every other column is left out. Serves as both the hash and the equality of unordered sets, so a
// later row that repeats an attribute is dropped and the first one kept.
class SymbolPropertyComparer {
public:
    // The same instance, or both present with equal names; an absent declaration equals only another.
    bool Equals(const SymbolProperty* x, const SymbolProperty* y) const;
    // (ignore-case hash of InterfaceName) * 397 ^ (ignore-case hash of AttributeName), in 32 bits.
    std::int32_t GetHashCode(const SymbolProperty& property) const;

    bool operator()(const SymbolProperty& x, const SymbolProperty& y) const { return Equals(&x, &y); }
    std::size_t operator()(const SymbolProperty& property) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(GetHashCode(property)));
    }

private:
    static std::int32_t IgnoreCaseHash(std::string_view text);
};

}  // namespace qzr::model::Velqorin::BulkLoadFile

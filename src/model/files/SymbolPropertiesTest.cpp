/*
 * Checks how symbol property declarations compare and hash. A comparer takes two declarations as
 * equal when their interface and attribute names match without regard to case, whatever their
 * other fields hold. The same comparer then serves an unordered set as both hash and equality,
 * which works because equal declarations also hash alike.
 */
#include "model/files/SymbolProperties.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace qzr::model::Velqorin::BulkLoadFile {
namespace {

// Fills three name fields and leaves the rest as a new declaration has them, so a test sets
// further fields itself when it needs them to differ.
SymbolProperty Declaration(std::string interfaceName, std::string attributeName, std::string userName = {}) {
    SymbolProperty property;
    property.InterfaceName = std::move(interfaceName);
    property.AttributeName = std::move(attributeName);
    property.AttributeUserName = std::move(userName);
    return property;
}

TEST(SymbolPropertiesTest, NewDeclarationIsEmptyButForAnAbsentPath) {
    const SymbolProperty property;
    EXPECT_FALSE(property.SkelvanePath.has_value());
    for (const auto* text : {&property.InterfaceName, &property.CategoryName, &property.AttributeName,
                             &property.AttributeUserName, &property.TypeName, &property.UnitsType,
                             &property.PrimaryUnits, &property.CodeList, &property.CodeListTableNamespace,
                             &property.OnPropertyPage, &property.AttReadOnly, &property.SymbolParameter}) {
        EXPECT_TRUE(text->empty());
    }
}

TEST(SymbolPropertiesTest, InterfaceAndAttributeNamesDecideIgnoringCase) {
    const SymbolPropertyComparer comparer;
    auto a = Declaration("IPipe", "Size", "Nominal size");
    auto b = Declaration("ipipe", "SIZE", "Other");
    // The user name, path and type name now differ between the two, so equality here proves that
    // none of them takes part.
    b.SkelvanePath = "x";
    b.TypeName = "double";
    EXPECT_TRUE(comparer.Equals(&a, &b));
    EXPECT_EQ(comparer.GetHashCode(a), comparer.GetHashCode(b));

    const auto otherInterface = Declaration("IValve", "Size");
    EXPECT_FALSE(comparer.Equals(&a, &otherInterface));
    const auto otherAttribute = Declaration("IPipe", "Length");
    EXPECT_FALSE(comparer.Equals(&a, &otherAttribute));

    // Beyond ASCII, as the invariant case mapping has it.
    const auto accented = Declaration("ÄUSSERE", "Größe");
    // The ß stands on both sides, so the match rests on Ä/ä and Ö/ö alone and asks for no folding
    // of ß to SS.
    const auto lower = Declaration("äussere", "GRÖßE");
    EXPECT_TRUE(comparer.Equals(&accented, &lower));
    EXPECT_EQ(comparer.GetHashCode(accented), comparer.GetHashCode(lower));

    EXPECT_TRUE(comparer.Equals(&a, &a));
    // Equals takes pointers and must cope with null: two nulls are equal, null and a declaration
    // are not, in either order.
    EXPECT_TRUE(comparer.Equals(nullptr, nullptr));
    EXPECT_FALSE(comparer.Equals(&a, nullptr));
    EXPECT_FALSE(comparer.Equals(nullptr, &a));

    const SymbolProperty empty;
    EXPECT_EQ(comparer.GetHashCode(empty), 0);
}

TEST(SymbolPropertiesTest, SetKeepsTheFirstDeclarationOfAnAttribute) {
    // The comparer is passed twice, first as the hash and then as the equality.
    std::unordered_set<SymbolProperty, SymbolPropertyComparer, SymbolPropertyComparer> set(
        0, SymbolPropertyComparer(), SymbolPropertyComparer());
    EXPECT_TRUE(set.insert(Declaration("IPipe", "Size", "first")).second);
    EXPECT_FALSE(set.insert(Declaration("IPIPE", "size", "second")).second);
    EXPECT_TRUE(set.insert(Declaration("IValve", "Size")).second);
    ASSERT_EQ(set.size(), 2U);
    // The lookup uses a third spelling and no user name, yet finds the stored element, which still
    // carries the text of the first insert.
    EXPECT_EQ(set.find(Declaration("ipipe", "SIZE"))->AttributeUserName, "first");
}

}  // namespace
}  // namespace qzr::model::Velqorin::BulkLoadFile

// Which attribute values of a sheet element count for its counterpart.
#include "pid/controller/SorviPidOpenPairedPID.h"

#include <gtest/gtest.h>

namespace qzr::pid {
namespace {

attributes::ElementAttributeValues Values(
    std::initializer_list<std::pair<std::string, std::optional<std::string>>> values) {
    attributes::ElementAttributeValues map;
    for (const auto& [key, value] : values) {
        // An empty optional is inserted as well, giving an attribute that is present without a
        // value, unlike one that is missing.
        map.insert({key, value});
    }
    return map;
}

TEST(SorviPidOpenPairedPIDTest, AnElementInTheStockPileOrWithoutTheKeyGivesNoValue) {
    using P = SorviPidOpenPairedPID;
    struct Case {
        std::optional<std::string> StockPile;
        bool InStockPile;
    };
    // The word itself matters, not its case or outer blanks: "yes" and "1" leave the element in
    // play.
    const Case cases[] = {{"true", true},   {"True", true},   {"TRUE", true},
                          {" true ", true}, {"false", false}, {"yes", false},
                          {"1", false},     {"", false},      {std::nullopt, false}};
    for (const auto& c : cases) {
        // The tag is the same in each case, so the stock pile value alone decides whether CONT-1
        // comes back.
        const auto values = Values({{"Opc_opctag", "CONT-1"}, {"INSTOCKPILE", c.StockPile}});
        EXPECT_EQ(P::IsInStockPile(values), c.InStockPile) << c.StockPile.value_or("(none)");
        EXPECT_EQ(P::ValidateAttributesAndTryToGetAttribute("Opc_opctag", &values),
                  c.InStockPile ? std::nullopt : std::optional<std::string>("CONT-1"))
            << c.StockPile.value_or("(none)");
    }
    const auto without = Values({{"Tag", "L-1"}});
    EXPECT_EQ(P::ValidateAttributesAndTryToGetAttribute("Opc_opctag", &without), std::nullopt);
    // An empty tag has to count as none, or elements with empty tags would be taken for each
    // other's counterparts.
    const auto empty = Values({{"Opc_opctag", ""}});
    EXPECT_EQ(P::ValidateAttributesAndTryToGetAttribute("Opc_opctag", &empty), std::nullopt);
    // The search passes null for an element that has no entry among the loaded attributes.
    EXPECT_EQ(P::ValidateAttributesAndTryToGetAttribute("Opc_opctag", nullptr), std::nullopt);
    const attributes::ElementAttributeValues none;
    EXPECT_EQ(P::ValidateAttributesAndTryToGetAttribute("Opc_opctag", &none), std::nullopt);
}

}  // namespace
}  // namespace qzr::pid

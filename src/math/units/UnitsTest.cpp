#include "math/units/Units.h"

#include <gtest/gtest.h>

namespace qzr::math {
namespace {

UnitOfMeasure MakeUnit(std::string symbol, std::string factor, std::string addendum = "0",
                       std::string name = {}) {
    UnitOfMeasure unit;
    unit.SetSymbol(std::move(symbol));
    unit.SetFactor(std::move(factor));
    unit.SetAddendum(std::move(addendum));
    unit.SetName(std::move(name));
    return unit;
}

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override { Units::Clear(); }
    void TearDown() override { Units::Clear(); }
};

TEST(UnitOfMeasureTest, DefaultsAndCommaDecimalSeparator) {
    UnitOfMeasure unit;
    EXPECT_EQ(unit.Addendum(), "0");
    EXPECT_EQ(unit.Factor(), "1");
    EXPECT_FALSE(unit.Standard());
    EXPECT_EQ(unit.Symbol(), "");

    unit.SetFactor("0,001");
    unit.SetAddendum("-1,5,2");
    EXPECT_EQ(unit.Factor(), "0.001");
    EXPECT_EQ(unit.Addendum(), "-1.5.2");
}

TEST_F(UnitsTest, ConversionsRoundTrip) {
    Units::Add(MakeUnit("mm", "0,001"));
    Units::Add(MakeUnit("°C", "1", "273.15"));

    struct Case {
        const char* unit;
        const char* value;
        const char* base;
    };
    const Case cases[] = {
        {"mm", "1500", "1.5"},
        {"mm", "-250", "-0.25"},
        {"°C", "20", "293.15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.value);
        EXPECT_EQ(Units::ConvertToBase(c.value, c.unit), c.base);
        EXPECT_EQ(Units::ConvertFromBase(c.base, c.unit), c.value);
    }
}

TEST_F(UnitsTest, UnknownUnitOrNonNumericValueIsReturnedUnchanged) {
    EXPECT_EQ(Units::ConvertToBase("1500", "mm"), "1500") << "empty table";
    Units::Add(MakeUnit("mm", "0.001"));
    EXPECT_EQ(Units::ConvertToBase("1500", "MM"), "1500") << "symbols are case-sensitive";
    EXPECT_EQ(Units::ConvertToBase("abc", "mm"), "abc");
    EXPECT_EQ(Units::ConvertFromBase("true", "mm"), "true") << "truth words are not numbers here";
    EXPECT_EQ(Units::ConvertToBase("", "mm"), "");
    EXPECT_EQ(Units::ConvertToBase(" 1,500 ", "mm"), "1.5") << "permissive invariant parsing";
}

TEST_F(UnitsTest, FirstUnitWithASymbolWins) {
    Units::Add(MakeUnit("in", "0.0254", "0", "inch"));
    Units::Add(MakeUnit("in", "1000", "0", "other"));
    EXPECT_EQ(Units::Find("in")->Name(), "inch");
    EXPECT_EQ(Units::ConvertToBase("10", "in"), "0.254");
    EXPECT_EQ(Units::Find("ft"), nullptr);
}

TEST_F(UnitsTest, ZeroFactorGivesNonFiniteTextOnTheWayBack) {
    Units::Add(MakeUnit("z", "0"));
    EXPECT_EQ(Units::ConvertToBase("5", "z"), "0");
    EXPECT_EQ(Units::ConvertFromBase("5", "z"), "Infinity");
    EXPECT_EQ(Units::ConvertFromBase("0", "z"), "NaN");
}

TEST_F(UnitsTest, ClearEmptiesTheTable) {
    Units::Add(MakeUnit("mm", "0.001"));
    Units::Clear();
    EXPECT_TRUE(Units::Items().empty());
    EXPECT_EQ(Units::ConvertToBase("1500", "mm"), "1500");
}

}  // namespace
}  // namespace qzr::math

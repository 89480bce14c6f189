#include "core/units/UnitSystemConverter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

class UnitSystemConverterTest : public ::testing::Test {
protected:
    ~UnitSystemConverterTest() override { UnitSystemConverter::SetUnit(UnitType::m); }
};

struct DisplayCase {
    UnitType unit;
    double metres;
    double asDouble;
    std::string label;        // ConvertToUserDefinedUnitString
    std::string measurement;  // GenerateOutputDependingOnUnit
};

TEST_F(UnitSystemConverterTest, FormatsEachUnitAsItsUsersExpect) {
    // 0.0625 and 0.1875 are exact in binary, so they are true ties at the rounding position.
    const DisplayCase cases[] = {
        {UnitType::m, 0.0625, 0.062, "0.062m", "0.062 m"},
        {UnitType::m, 0.1875, 0.188, "0.188m", "0.188 m"},
        {UnitType::m, 12.0, 12.0, "12.000m", "12.000 m"},
        {UnitType::mm, 0.0625, 62.0, "62mm", "62 mm"},
        {UnitType::mm, 0.1875, 188.0, "188mm", "188 mm"},
        {UnitType::mm, -0.0004, 0.0, "0mm", "0 mm"},
        {UnitType::in, 1.0, 39.37, "39.370in", "39.37in"},
        {UnitType::in, 0.0, 0.0, "0.000in", "0in"},
        {UnitType::yd, 1.0, 1.09, "1.090yd", "1.09yd"},
        {UnitType::ft, 1.0, 3.28, "3 3.4in", "3ft 3.4in"},
        {UnitType::ft, 0.1, 0.33, "0 3.9in", "0ft 3.9in"},
        // 2.999 ft: the rest rounds up to a whole foot and is carried.
        {UnitType::ft, 2.999 / 3.28084, 3.0, "3 0.0in", "3ft 0in"},
        {UnitType::dft, 1.0, 3.281, "3.281ft", "3.281ft"},
        {UnitType::Undefined, 1.0, 0.0, "0Undefined", "0Undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.unit)) + " " + std::to_string(c.metres));
        UnitSystemConverter::SetUnit(c.unit);
        EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToUserDefinedUnitDouble(c.metres), c.asDouble);
        EXPECT_EQ(UnitSystemConverter::ConvertToUserDefinedUnitString(c.metres), c.label);
        EXPECT_EQ(UnitSystemConverter::GenerateOutputDependingOnUnit(c.metres), c.measurement);
    }
}

TEST_F(UnitSystemConverterTest, ConvertsUnitTextsToMetresAndLogsUnknownKeys) {
    testing::ScopedLogCapture log;
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToInternalUnit(1000.0, "mm"), 1.0);
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToInternalUnit(3.28084, "ft"), 1.0);
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToInternalUnit(3.28084, "dft"), 1.0);
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToInternalUnit(39.3701, "in"), 1.0);
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToInternalUnit(1.09361, "yd"), 1.0);
    EXPECT_EQ(log->Count(LogLevel::Error, "Not supported unit key"), 0);

    // Keys are case-sensitive.
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertToInternalUnit(5.0, "MM"), 5.0);
    EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"Not supported unit key: MM"});
}

TEST_F(UnitSystemConverterTest, ConvertsUserValuesBackToMetres) {
    UnitSystemConverter::SetUnit(UnitType::ft);
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertUIUnitToInternalUnit(3.28084), 1.0);
    UnitSystemConverter::SetUnit(UnitType::mm);
    EXPECT_DOUBLE_EQ(UnitSystemConverter::ConvertUIUnitToInternalUnit(250.0), 0.25);
    UnitSystemConverter::SetUnit(UnitType::Undefined);
    EXPECT_EQ(UnitSystemConverter::ConvertUIUnitToInternalUnit(250.0), 0.0);
}

TEST_F(UnitSystemConverterTest, SetUnitWritesTheUnitNameToTheGuiState) {
    GuiStateHandler store;
    UnitSystemConverter::SetUnit(UnitType::dft);
    EXPECT_EQ(UnitSystemConverter::Unit(), UnitType::dft);
    EXPECT_EQ(store.GetValue<std::string>(ConfigKey::GlobalMeasureUnit), "dft");
    EXPECT_EQ(Value(UnitType::yd).ToString(), "yd");

    // A unit written to the GUI state by a configuration file is the unit shown.
    store.Set(ConfigKey::GlobalMeasureUnit, "mm");
    EXPECT_EQ(UnitSystemConverter::Unit(), UnitType::mm);
    EXPECT_EQ(UnitSystemConverter::ConvertToUserDefinedUnitString(0.25), "250mm");
}

}  // namespace
}  // namespace qzr::core

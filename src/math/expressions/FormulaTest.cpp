#include "math/expressions/Formula.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "math/expressions/Converter.h"

namespace qzr::math {
namespace {

TEST(FormulaTest, PrettyPrint) {
    struct Case {
        const char* formula;
        const char* shown;
    };
    const Case cases[] = {
        {"a+b*2", "a + b * 2"},
        {"1.5e-3*x", "1.5e-3 * x"},
        {"2E+5-x", "2E+5 - x"},
        {"e-1", "e - 1"},  // no number before the "e": a subtraction
        {"x^2/y\\3=z", "x ^ 2 / y \\ 3 = z"},
        {"a   +    b", "a + b"},
        {"  a  ", "a"},
        {"\"a+b  c\"&d", "\"a+b c\"&d"},  // quoted operators stay, blanks still collapse
        {"x'+1", "x'+1"},                 // literal texts are shown as stored
        {"'a  +  b", "'a  +  b"},
        {"ABS (x)", "Abs(x)"},
        {"abs(x)", "abs(x)"},
        {"2 sqr 4", "2 Sqrt 4"},
        {"arccos (x)+arcsin(y)", "Acos(x) + Asin(y)"},
        {"ARCTAN (x)*atan (y)", "Atan(x) * Atan(y)"},
        {"sin (x)*COS (y)", "Sin(x) * Cos(y)"},
        {"iif (a,b,c)", "IIf(a, b, c)"},
        {"max(a,b)", "max(a, b)"},
        {"30 deg +x", "30° + x"},
        {"(30°)", "(30°)"},
        {"30°,5", "30° , 5"},  // the comma gets its blank after the degree blank
        {"(a)*(b)", "(a) * (b)"},
        {"-(a)", "- (a)"},
        {"a\nb", "ab"},
        {"a\r\n+b", "a + b"},
        {"", ""},
        {"x", "x"},
    };
    for (const auto& c : cases) {
        Formula formula(c.formula);
        EXPECT_EQ(formula.PrettyPrint(), c.shown) << "formula: " << c.formula;
        EXPECT_EQ(formula.PrettyPrint(), c.shown) << "cached: " << c.formula;
    }
}

TEST(FormulaTest, ReplaceIgnoresCaseAndDoesNotRescanInsertedText) {
    std::string text = "aAaA";
    Formula::Replace("a", "aa", text);
    EXPECT_EQ(text, "aaaaaaaa");

    text = "xYZxyz";
    Formula::Replace("XYZ", "", text);
    EXPECT_EQ(text, "");

    text = "aaa";
    Formula::Replace("aa", "b", text);
    EXPECT_EQ(text, "ba");

    EXPECT_EQ(Formula::IndexOf("B", 0, "abcb"), 1);
    EXPECT_EQ(Formula::IndexOf("B", 2, "abcb"), 3);
    EXPECT_EQ(Formula::IndexOf("abcde", 0, "abc"), -1);
    EXPECT_EQ(Formula::IndexOf("q", 0, "abc"), -1);
}

TEST(ConverterTest, HexToByteArray) {
    EXPECT_EQ(Converter::HexToByteArray("0aFF"), (std::vector<std::uint8_t>{10, 255}));
    EXPECT_EQ(Converter::HexToByteArray("00ff7F80"), (std::vector<std::uint8_t>{0, 255, 127, 128}));
    EXPECT_TRUE(Converter::HexToByteArray("").empty());
}

TEST(ConverterTest, HexToByteArrayRejectsMalformedText) {
    for (const char* bad : {"0", "abc", "0g", "zz", " 1", "0x", "\xC2\xB0"}) {
        EXPECT_THROW(Converter::HexToByteArray(bad), base::FormatError) << bad;
    }
}

}  // namespace
}  // namespace qzr::math

#include "math/expressions/Equation.h"

#include <gtest/gtest.h>

#include <map>

#include "math/expressions/Formula.h"
#include "math/units/Units.h"

namespace qzr::math {
namespace {

// Answers like the symbol interpreter: known names give their value, others an "Error: ..." text.
Equation::CalculateExpression Resolver(std::map<std::string, std::string> names,
                                       std::vector<std::string>* asked = nullptr) {
    return [names = std::move(names), asked](const std::string& name,
                                             Equation::TreeCellList*) -> std::optional<std::string> {
        if (asked != nullptr) {
            asked->push_back(name);
        }
        if (auto it = names.find(name); it != names.end()) {
            return it->second;
        }
        return "Error: Couldn't find " + name;
    };
}

std::string Eval(const std::string& formula, const std::map<std::string, std::string>& names = {},
                 const Equation::ParserDictionary* dictionary = nullptr) {
    return Equation(formula, Resolver(names), dictionary).Evaluate();
}

struct Case {
    const char* formula;
    const char* result;
};

void ExpectAll(std::initializer_list<Case> cases, const std::map<std::string, std::string>& names = {}) {
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.formula, names), c.result) << "formula: " << c.formula;
    }
}

class EquationTest : public ::testing::Test {
protected:
    void SetUp() override { Units::Clear(); }
    void TearDown() override { Units::Clear(); }
};

TEST_F(EquationTest, NumbersAndLiteralTexts) {
    ExpectAll({
        {"12.50", "12.50"},  // a plain number is returned as written
        {"Infinity", "Infinity"},
        {"NaN", "NaN"},
        {" 1,000 ", " 1,000 "},
        {"'abc", "abc"},
        {"'", ""},
        {"'1 / 0", "1 / 0"},
        {"'Infinity", "Error: Division by Zero"},
        {"( 12.50 )", "12.5"},
    });
}

TEST_F(EquationTest, ArithmeticAndPrecedence) {
    ExpectAll({
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"2 ^ 3 ^ 2", "64"},
        {"10 - 4 - 3", "3"},
        {"8 / 4 / 2", "1"},
        {"- 2 ^ 2", "-4"},
        {"-2 ^ 2", "-4"},
        {"2 * (-3)", "-6"},
        {"2 * ( - 3)", "-6"},
        {"(+3)", "3"},
        {"7 \\ 2", "3"},
        {"-7 \\ 2", "-3"},
        {"7 \\ 2 * 2", "6"},
        {"6 * 7 \\ 4", "10"},
        {"7 mod 3", "1"},
        {"-7 mod 3", "-1"},
        {"1 + 7 mod 3", "2"},
        {"0.1 + 0.2", "0.3"},
        {"1 / 3", "0.33333333333333"},
        {"2 / 3", "0.66666666666667"},
        {"1e20 * 10", "1E+21"},
        {"1 / 100000", "1E-05"},
        {"1 2", "2"},  // two values without an operator: the last one
    });
}

TEST_F(EquationTest, DeepBracketsCostTimeInProportion) {
    // Each bracket once moved the rest of the formula: a million of them took minutes, these seconds.
    const std::size_t depth = 300000;
    const std::string formula = std::string(depth, '(') + "2 * x" + std::string(depth, ')') + " + 1";
    EXPECT_EQ(Eval(formula, {{"x", "3"}}), "7");
    EXPECT_EQ(Formula(std::string(depth, '(') + "a+b" + std::string(depth, ')')).PrettyPrint().size(),
              2 * depth + 5);
}

TEST_F(EquationTest, SignsOnlyAfterAnOpeningBracket) {
    for (const char* formula : {"2 * -3", "2 * - 3", "2 ^", "* 2", "()", "( )"}) {
        const std::string result = Eval(formula);
        EXPECT_NE(result.find("Error:"), std::string::npos) << formula << " -> " << result;
    }
}

TEST_F(EquationTest, EmptyFormulasFail) {
    ExpectAll({
        {"", "Error: the formula is empty"},
        {"   ", "Error: the formula is empty"},
        {"\t", "Error: the formula is empty"},
    });
}

TEST_F(EquationTest, DivisionByZeroAndNotANumber) {
    ExpectAll({
        {"1 / 0", "Error: Division by Zero"},
        {"-1 / 0", "-Infinity"},
        {"0 / 0", "Error: Not a Number"},
        {"7 \\ 0", "Error: Division by Zero"},
        {"5 mod 0", "Error: Not a Number"},
        {"ln(-1)", "Error: Not a Number"},
        {"sgn(0 / 0)", "Error: Not a Number"},
        {"2 ^ 40000", "Error: Division by Zero"},
    });
}

TEST_F(EquationTest, Functions) {
    ExpectAll({
        {"sqrt(-4)", "2"},
        {"SQRT(16)", "4"},
        {"abs(-3) ^ 2", "9"},
        {"abs(-3)", "3"},
        {"cos(2) ^ 2", "-0.65364362086361"},  // a function binds looser than "^"
        {"sin(0) * 2", "0"},
        {"cos(0) * 2", "2"},
        {"cos(0) + 1", "2"},
        {"exp(0)", "1"},
        {"ln(1)", "0"},
        {"tan(0)", "0"},
        {"asin(1) * 2", "3.1415926535898"},  // asin(1) travels as "1.5707963267949"
        {"arcsin(1) * 2", "3.1415926535898"},
        {"acos(-1)", "3.14159265358979"},
        {"arccos(1)", "0"},
        {"atan(1) * 4", "3.14159265358979"},
        {"int(2.5)", "0"},
        {"int(2)", "2"},
        {"fix(-7)", "-7"},
        {"sgn(-2.5)", "-1"},
        {"sgn(0)", "0"},
        {"sgn(3)", "1"},
        {"iif(1 > 2, 10, 20)", "20"},
        {"iif(1 < 2, 10, 20)", "10"},
        {"IIf(1 < 2,\"yes\",\"no\")", "yes"},
        {"max(3, 5)", "5"},
        {"min(3, 5)", "3"},
        {"max(3,5)", "5"},
        {"max(-1, -2)", "-1"},
        {"min(2 * 3, 4 + 1)", "5"},
        {"rnd(0)", "0"},
        {"rnd(1)", "0"},
        {"time", "0"},
        {"Time + 1", "1"},
    });
}

TEST_F(EquationTest, RndStaysInRangeAndRejectsBadCounts) {
    for (int i = 0; i < 50; ++i) {
        const std::string r = Eval("rnd(3)");
        EXPECT_TRUE(r == "0" || r == "1" || r == "2") << r;
    }
    for (const char* formula : {"rnd(2.5)", "rnd(1 - 2)", "rnd(40000)", "rnd(\"x\")"}) {
        EXPECT_EQ(Eval(formula).rfind("Error: ", 0), 0u) << formula;
    }
}

TEST_F(EquationTest, NowGivesTheSecondsOfTheClockAsTwoDigits) {
    // A result that reads as a number is reformatted, so the two digits show only inside a text.
    const std::string text = Eval("\"s\" & now(0)");
    ASSERT_EQ(text.size(), 3u) << text;
    EXPECT_EQ(text[0], 's');
    const int seconds = std::stoi(text.substr(1));
    EXPECT_GE(seconds, 0);
    EXPECT_LE(seconds, 59);
    const std::string number = Eval("now(0)");
    EXPECT_TRUE(number.size() == 1 || number[0] != '0') << number;
}

TEST_F(EquationTest, ComparisonsLogicAndTexts) {
    ExpectAll({
        {"1 < 2", "-1"},
        {"2 < 1", "0"},
        {"2 > 1", "-1"},
        {"1 + 1 > 1", "-1"},
        {"not 0", "-1"},
        {"not 5", "0"},
        {"not False", "-1"},
        {"True and False", "0"},
        {"TRUE or false", "-1"},
        {"5 and 3", "1"},
        {"5 or 3", "7"},
        {"5 xor 3", "6"},
        {"(1 < 2) and (3 < 4)", "-1"},
        {"1 < 2 and 3", "-1"},  // "and" binds tighter than "<": 1 < (2 and 3)
        {"2.5 and 3", "0"},     // a fraction is no whole number
        {"2 = 2", "-1"},
        {"2 = 2.0", "0"},  // "=" compares texts
        {"2 <> 2.0", "-1"},
        {"1 + 1 = 2", "-1"},
        {"1 & 2", "12"},
        {"\"a b\" & \"c\"", "a bc"},
        {"\"a  b\"", "a  b"},
        {"\"x\" = \"x\"", "-1"},
    });
}

TEST_F(EquationTest, ApostropheTextsCompareTheSameWayForEqualAndNotEqual) {
    const std::map<std::string, std::string> names{{"Kind", "'ABC'"}, {"Other", "ABC"}};
    ExpectAll(
        {
            {"Kind = \"ABC\"", "-1"},
            {"Kind <> \"ABC\"", "0"},
            {"Other <> Kind", "0"},
            {"Kind <> \"ABD\"", "-1"},
            {"Kind & \"D\"", "ABCD"},
        },
        names);
}

TEST_F(EquationTest, KeywordsIgnoreLetterCase) {
    ExpectAll({
        {"PI", "3.14159265358979"},
        {"pi", "3.14159265358979"},
        {"pi * 2", "6.28318530717958"},
        {"PositionByPoint", "9"},
        {"positionbyplaneaxis", "8"},
        {"Din28013 + Din28011", "1"},
        {"OffsetRadialElbow", "7"},
        {"DistribFlow_NoFlow", "4"},
        {"none + line + fill", "5"},
    });
}

TEST_F(EquationTest, NamesGoToTheResolverWithTheirReferences) {
    const std::map<std::string, std::string> names{{"Project.Symbol.Parameters.L", "0.5"}, {"Empty", ""}};
    ExpectAll(
        {
            {"Project.Symbol.Parameters.L * 2", "1"},
            {"max(Empty, 4)", "4"},
            {"Unknown + 1", "Error: Couldn't find Unknown"},
        },
        names);

    Equation::TreeCellList references;
    Equation::TreeCellList* seen = nullptr;
    auto resolver = [&](const std::string&,
                        Equation::TreeCellList* fromReferences) -> std::optional<std::string> {
        seen = fromReferences;
        return "3";
    };
    EXPECT_EQ(Equation("x + 1", &references, resolver, nullptr).Evaluate(), "4");
    EXPECT_EQ(seen, &references);
}

TEST_F(EquationTest, ResolverFailures) {
    auto nothing = [](const std::string&, Equation::TreeCellList*) -> std::optional<std::string> {
        return std::nullopt;
    };
    EXPECT_EQ(Equation("x + 1", nothing, nullptr).Evaluate().rfind("Error: ", 0), 0u);
    EXPECT_EQ(Equation("x + 1", Equation::CalculateExpression{}, nullptr).Evaluate().rfind("Error: ", 0), 0u);

    // An "Error" answer without a colon is passed on as it is; a shorter one is an ordinary value.
    auto errorish = [](const std::string& name, Equation::TreeCellList*) -> std::optional<std::string> {
        return name == "a" ? "Errors\tlisted" : "Err";
    };
    EXPECT_EQ(Equation("a + 1", errorish, nullptr).Evaluate(), "Errors\tlisted");
    EXPECT_EQ(Equation("b", errorish, nullptr).Evaluate(), "Err");
}

TEST_F(EquationTest, UnbalancedBracketsReachTheResolverAsAWord) {
    std::vector<std::string> asked;
    EXPECT_EQ(Equation("(1 + 2", Resolver({}, &asked), nullptr).Evaluate(),
              "Error: Couldn't find )-parenthesis");
    EXPECT_EQ(Equation("1 + 2)", Resolver({}, &asked), nullptr).Evaluate(),
              "Error: Couldn't find (-parenthesis");
    EXPECT_EQ(asked, (std::vector<std::string>{")-parenthesis", "(-parenthesis"}));
}

TEST_F(EquationTest, UnitSymbolsMultiplyByTheirFactor) {
    UnitOfMeasure degree;
    degree.SetSymbol("\xC2\xB0");
    degree.SetFactor("0.5");
    Units::Add(degree);
    UnitOfMeasure millimetre;
    millimetre.SetSymbol("mm");
    millimetre.SetFactor("0,001");
    Units::Add(millimetre);

    std::vector<std::string> asked;
    auto evaluate = [&](const char* f) {
        return Equation(f, Resolver({{"x", "4"}}, &asked), nullptr).Evaluate();
    };
    EXPECT_EQ(evaluate("30\xC2\xB0"), "15");
    EXPECT_EQ(evaluate("(10 + 20) \xC2\xB0"), "15");
    EXPECT_EQ(evaluate("1500 mm + 1"), "2.5");
    EXPECT_EQ(evaluate("x * mm"), "0.004");                // not behind a value: the factor itself
    EXPECT_EQ(evaluate("mm"), "Error: Couldn't find mm");  // the first token is never a unit
    EXPECT_EQ(asked, (std::vector<std::string>{"x", "mm"}));
}

TEST_F(EquationTest, ParserDictionarySubstitutesTokensExactly) {
    const Equation::ParserDictionary dictionary{{"DN", "0.1"}, {"Half", "pi"}, {"plus", "+"}};
    EXPECT_EQ(Eval("DN * 2", {}, &dictionary), "0.2");
    EXPECT_EQ(Eval("Half / 2", {}, &dictionary), "1.57079632679489");
    EXPECT_EQ(Eval("dn * 2", {{"dn", "5"}}, &dictionary), "10") << "keys are case-sensitive";
}

TEST(StringStackTest, TextsOfPushedValuesAndTruthValues) {
    StringStack stack;
    EXPECT_EQ(stack.Count(), 0);
    stack.Push(0.1 + 0.2);
    stack.Push(1e20);
    stack.Push(1e-5);
    stack.Push(std::int32_t{-42});
    stack.Push(true);
    stack.Push(std::string("FALSE"));
    stack.Push("text");
    EXPECT_EQ(stack.Count(), 7);
    EXPECT_EQ(stack.Pop(), "text");
    EXPECT_EQ(stack.Pop(), "0");
    EXPECT_EQ(stack.Pop(), "-1");
    EXPECT_EQ(stack.PopInt(), -42);
    EXPECT_EQ(stack.Pop(), "1E-05");
    EXPECT_EQ(stack.Pop(), "1E+20");
    EXPECT_EQ(stack.Pop(), "0.3");
    EXPECT_THROW(stack.Pop(), std::exception);

    stack.Push("0");
    stack.Push("x");
    EXPECT_TRUE(stack.PopBool());
    EXPECT_FALSE(stack.PopBool());
    stack.Push("abc");
    EXPECT_EQ(stack.PopDouble(), 0.0);
}

}  // namespace
}  // namespace qzr::math

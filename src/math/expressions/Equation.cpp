#include "math/expressions/Equation.h"

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <string_view>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"
#include "math/units/Units.h"

namespace qzr::math {

namespace {

constexpr std::string_view kDegree = "\xC2\xB0";  // "°" in UTF-8

// A resolver's own "Error..." answer: it is the result exactly as the resolver wrote it.
struct ResolverAnswer {
    std::string text;
};

// Left to right, each match once. The result is built anew: replacing in place moves the rest of the text
// at every match, which costs the square of the length for a formula of many brackets.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
    std::size_t pos = text.find(search);
    if (pos == std::string::npos) {
        return;
    }
    std::string result;
    result.reserve(text.size());
    std::size_t done = 0;
    for (; pos != std::string::npos; pos = text.find(search, done)) {
        result.append(text, done, pos - done);
        result.append(replacement);
        done = pos + search.size();
    }
    result.append(text, done, std::string::npos);
    text = std::move(result);
}

// One pass over the text: each double space becomes one space, left to right, like a plain
// text replacement (so four spaces become two).
void ReplaceDoubleSpaces(std::string& text) {
    ReplaceAll(text, "  ", " ");
}

// Spaces inside double quotes belong to their text; they are kept as tabs while the formula is split
// at spaces and turned back at the end.
void MarkQuotedSpaces(std::string& text) {
    bool quoted = false;
    for (char& c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == ' ') {
            c = '\t';
        }
    }
}

// Splits at white space other than the tabs that stand for quoted spaces.
std::vector<std::string> SplitTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            if (!current.empty()) {
                tokens.push_back(std::move(current));
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        tokens.push_back(std::move(current));
    }
    return tokens;
}

// A sign is an operator of its own: "2 * -3" lacks an operand, and "-2 ^ 2" is the negated square.
std::vector<std::string> SplitLeadingSigns(std::vector<std::string> tokens) {
    std::vector<std::string> result;
    result.reserve(tokens.size());
    for (auto& token : tokens) {
        std::size_t start = 0;
        while (token.size() - start > 1 && (token[start] == '+' || token[start] == '-')) {
            result.emplace_back(1, token[start]);
            ++start;
        }
        result.push_back(token.substr(start));
    }
    return result;
}

std::string StripApostrophes(std::string_view text) {
    const auto first = text.find_first_not_of('\'');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('\'');
    return std::string(text.substr(first, last - first + 1));
}

std::string StripDoubleQuotes(std::string_view text) {
    const auto first = text.find_first_not_of('"');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('"');
    return std::string(text.substr(first, last - first + 1));
}

bool IsFunction(std::string_view lower) {
    static constexpr std::array<std::string_view, 19> kFunctions{
        "exp",  "max",  "min",    "now",    "iif", "sgn", "rnd", "sqrt", "ln", "asin",
        "acos", "atan", "arcsin", "arccos", "int", "fix", "sin", "cos",  "tan"};
    for (auto f : kFunctions) {
        if (f == lower) {
            return true;
        }
    }
    return false;
}

struct Priority {
    std::string_view op;
    int incoming;
    int onStack;
};

constexpr std::array<Priority, 17> kPriorities{{
    {"=", 0, 0},
    {"<>", 0, 0},
    {"<", 0, 0},
    {">", 0, 0},
    {"&", 0, 0},
    {"xor", 1, 1},
    {"or", 2, 2},
    {"and", 3, 3},
    {"not", 4, 4},
    {"+", 5, 5},
    {"-", 5, 5},
    {"mod", 6, 6},
    {"\\", 7, 8},
    {"*", 8, 8},
    {"/", 8, 8},
    {"^", 9, 9},
    {"abs", 10, 10},
}};

const Priority* FindOperator(std::string_view lower) {
    for (const auto& p : kPriorities) {
        if (p.op == lower) {
            return &p;
        }
    }
    return nullptr;
}

int StackPriority(const std::string& entry) {
    const std::string lower = base::Ascii::Lower(entry);
    if (const Priority* p = FindOperator(lower)) {
        return p->onStack;
    }
    return 8;  // functions
}

const std::string* FindKeyword(std::string_view lower) {
    struct Keyword {
        std::string_view name;
        std::string value;
    };
    static const std::array<Keyword, 24> kKeywords{{
        {"pi", FormatDouble(3.14159265358979323846, "G15")},
        {"true", "-1"},
        {"false", "0"},
        {"none", "0"},
        {"radial", "0"},
        {"din28011", "0"},
        {"point", "1"},
        {"tangential", "1"},
        {"din28013", "1"},
        {"line", "2"},
        {"axial", "2"},
        {"fill", "3"},
        {"skew", "3"},
        {"offsetskew", "4"},
        {"axialelbow", "5"},
        {"radialelbow", "6"},
        {"offsetradialelbow", "7"},
        {"positionbyplaneaxis", "8"},
        {"positionbypoint", "9"},
        {"distribflow_undefined", "0"},
        {"distribflow_out", "1"},
        {"distribflow_in", "2"},
        {"distribflow_both", "3"},
        {"distribflow_noflow", "4"},
    }};
    for (const auto& k : kKeywords) {
        if (k.name == lower) {
            return &k.value;
        }
    }
    return nullptr;
}

bool IsEvaluationOperator(std::string_view lower) {
    static constexpr std::array<std::string_view, 37> kOperators{
        "+",      "-",    "*",   "/",   "\\",   "mod", "^",   "<",   ">",   "=",   "<>",   "&",      "and",
        "or",     "xor",  "not", "abs", "sqrt", "exp", "ln",  "sin", "cos", "tan", "asin", "arcsin", "acos",
        "arccos", "atan", "sgn", "int", "fix",  "rnd", "min", "max", "iif", "now", "time"};
    for (auto op : kOperators) {
        if (op == lower) {
            return true;
        }
    }
    return false;
}

std::int32_t RandomBelow(std::int32_t n) {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::int32_t>(0, n - 1)(generator);
}

std::string CurrentSeconds() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    const int seconds = local.tm_sec % 60;
    return std::string{static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10)};
}

std::string FinalMapping(std::string result) {
    if (result == "Infinity") {
        result = "Error: Division by Zero";
    } else if (result == "NaN" ||
               (Helper::IsNumeric(result) && std::isnan(Helper::DoubleParseInvariant(result)))) {
        result = "Error: Not a Number";
    }
    for (char& c : result) {
        if (c == '\t') {
            c = ' ';
        }
    }
    return result;
}

}  // namespace

Equation::Equation(std::string equation, TreeCellList* fromReferences,
                   CalculateExpression calculateExpression, const ParserDictionary* parserDictionary)
    : _equation(std::move(equation)),
      _fromReferences(fromReferences),
      _calculateExpression(std::move(calculateExpression)),
      _parserDictionary(parserDictionary) {}

Equation::Equation(std::string equation, CalculateExpression calculateExpression,
                   const ParserDictionary* parserDictionary)
    : Equation(std::move(equation), nullptr, std::move(calculateExpression), parserDictionary) {}

std::string Equation::Evaluate() {
    if (Helper::IsNumeric(_equation)) {
        return _equation;
    }
    std::string result;
    try {
        result = EvaluateSteps();
    } catch (const ResolverAnswer& answer) {
        return answer.text;
    } catch (const std::exception& e) {
        const std::string description = e.what();
        result = description.rfind("Error", 0) == 0 ? description : "Error: " + description;
    }
    return FinalMapping(std::move(result));
}

std::string Equation::EvaluateSteps() {
    if (_equation.empty()) {
        throw base::ArgumentError("the formula is empty");
    }
    if (_equation.front() == '\'') {
        return _equation.substr(1);
    }

    std::string text = _equation;
    MarkQuotedSpaces(text);
    ReplaceAll(text, kDegree, " \xC2\xB0");
    ReplaceAll(text, "(", " ( ");
    ReplaceAll(text, ")", " ) ");
    // Every argument becomes a bracket of its own: f(a, b) -> f ( a ) ( b ). The blank after the new
    // bracket keeps "f(a,b)" apart as well.
    ReplaceAll(text, ",", " ) ( ");
    for (int i = 0; i < 3; ++i) {
        ReplaceDoubleSpaces(text);
    }
    text = std::string(base::Ascii::Trim(text));
    if (text.empty()) {
        throw base::ArgumentError("the formula is empty");
    }

    std::vector<std::string> tokens = SplitLeadingSigns(SplitTokens(text));

    // A unit symbol behind a number or a bracket multiplies by the unit's factor; anywhere else it
    // stands for the factor itself.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        for (const auto& unit : Units::Items()) {
            if (tokens[i] != unit.Symbol()) {
                continue;
            }
            const std::string& before = tokens[i - 1];
            const bool afterValue = Helper::IsNumeric(before) || (!before.empty() && before.back() == ')');
            tokens[i] = afterValue ? "* " + unit.Factor() : unit.Factor();
            break;
        }
    }

    std::string joined;
    for (const auto& token : tokens) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += token;
    }
    _equation = "( " + joined + " ) ";

    std::size_t opened = 0;
    std::size_t closed = 0;
    for (char c : _equation) {
        opened += c == '(';
        closed += c == ')';
    }
    // An unbalanced formula is evaluated as a single name, so the resolver's answer tells the user.
    if (opened > closed) {
        _equation = ")-parenthesis";
    } else if (closed > opened) {
        _equation = "(-parenthesis";
    }

    _output = ToPostfix(SplitTokens(_equation));
    return EvaluatePostfix();
}

std::string Equation::ToPostfix(const std::vector<std::string>& tokens) {
    std::string output;
    auto emit = [&output](const std::string& token) {
        output += token;
        output += ' ';
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const std::string lower = base::Ascii::Lower(token);
        if (lower == "(" || IsFunction(lower)) {
            _infixStack.Push(token);
        } else if (lower == ")") {
            while (_infixStack.Count() > 0) {
                std::string top = _infixStack.Pop();
                if (top == "(") {
                    break;
                }
                emit(top);
            }
        } else if (const Priority* op = FindOperator(lower)) {
            if ((lower == "+" || lower == "-") && i > 0 && tokens[i - 1] == "(") {
                emit("0");
            }
            while (_infixStack.Count() > 0) {
                const std::string& top = _infixStack.Peek();
                if (top == "(" || StackPriority(top) < op->incoming) {
                    break;
                }
                emit(_infixStack.Pop());
            }
            _infixStack.Push(token);
        } else {
            emit(token);
        }
    }
    while (_infixStack.Count() > 0) {
        emit(_infixStack.Pop());
    }
    return output;
}

std::string Equation::EvaluatePostfix() {
    _equation = std::string(base::Ascii::Trim(_output));
    std::string text = _equation;
    MarkQuotedSpaces(text);
    ReplaceDoubleSpaces(text);
    text = std::string(base::Ascii::Trim(text));

    StringStack values;
    for (std::string token : SplitTokens(text)) {
        if (_parserDictionary != nullptr) {
            if (auto it = _parserDictionary->find(token); it != _parserDictionary->end()) {
                token = it->second;
            }
        }
        std::string lower = base::Ascii::Lower(token);
        if (const std::string* keyword = FindKeyword(lower)) {
            token = *keyword;
            lower = token;
        }
        if (Helper::IsNumeric(token)) {
            values.Push(token);
        } else if (IsEvaluationOperator(lower)) {
            ApplyOperator(lower, values);
        } else if (!token.empty() && token.front() == '"' && token.rfind('"') == token.size() - 1) {
            values.Push(StripDoubleQuotes(token));
        } else {
            if (!_calculateExpression) {
                throw base::KeyNotFoundError("no value for " + token);
            }
            std::optional<std::string> value = _calculateExpression(token, _fromReferences);
            if (!value) {
                throw base::KeyNotFoundError("no value for " + token);
            }
            if (value->size() >= 5 && value->rfind("Error", 0) == 0) {
                throw ResolverAnswer{std::move(*value)};
            }
            values.Push(std::move(*value));
        }
    }

    std::string result = values.Pop();
    if (Helper::IsNumeric(result)) {
        double value = Helper::DoubleParseInvariant(result);
        if (std::isfinite(value)) {
            value = RoundHalfEven(value, 14);
        }
        result = FormatDouble(value, "G15");
    }
    return result;
}

void Equation::ApplyOperator(const std::string& op, StringStack& values) {
    auto binary = [&values](auto&& f) {
        const double b = values.PopDouble();
        const double a = values.PopDouble();
        values.Push(static_cast<double>(f(a, b)));
    };
    auto unary = [&values](auto&& f) { values.Push(static_cast<double>(f(values.PopDouble()))); };

    if (op == "+") {
        binary([](double a, double b) { return a + b; });
    } else if (op == "-") {
        binary([](double a, double b) { return a - b; });
    } else if (op == "*") {
        binary([](double a, double b) { return a * b; });
    } else if (op == "/") {
        binary([](double a, double b) { return 1.0 / (b / a); });
    } else if (op == "\\") {
        const double b = values.PopDouble();
        const double a = values.PopDouble();
        const double quotient = std::trunc(1.0 / (b / a));
        if (!std::isfinite(quotient)) {
            // Like "/": a zero divisor is reported by the result check, not as a range failure.
            values.Push(quotient);
        } else if (quotient < std::numeric_limits<std::int32_t>::min() ||
                   quotient > std::numeric_limits<std::int32_t>::max()) {
            throw base::OverflowError("the integer division does not fit a 32-bit integer");
        } else {
            values.Push(static_cast<std::int32_t>(quotient));
        }
    } else if (op == "mod") {
        binary([](double a, double b) { return std::fmod(a, b); });
    } else if (op == "^") {
        binary([](double a, double b) { return std::pow(a, b); });
    } else if (op == "<" || op == ">") {
        const double b = values.PopDouble();
        const double a = values.PopDouble();
        values.Push(op == "<" ? a < b : a > b);
    } else if (op == "=" || op == "<>") {
        // Literal texts arrive with or without their apostrophes; both sides are compared without them
        // so that "=" and "<>" never agree.
        const std::string b = StripApostrophes(values.Pop());
        const std::string a = StripApostrophes(values.Pop());
        values.Push(op == "=" ? a == b : a != b);
    } else if (op == "&") {
        const std::string b = values.Pop();
        const std::string a = values.Pop();
        values.Push(StripApostrophes(a) + StripApostrophes(b));
    } else if (op == "and" || op == "or" || op == "xor") {
        const std::int32_t b = values.PopInt();
        const std::int32_t a = values.PopInt();
        values.Push(static_cast<std::int32_t>(op == "and" ? (a & b) : op == "or" ? (a | b) : (a ^ b)));
    } else if (op == "not") {
        values.Push(!values.PopBool());
    } else if (op == "abs") {
        unary([](double x) { return std::fabs(x); });
    } else if (op == "sqrt") {
        unary([](double x) { return std::sqrt(std::fabs(x)); });
    } else if (op == "exp") {
        unary([](double x) { return std::exp(x); });
    } else if (op == "ln") {
        unary([](double x) { return std::log(x); });
    } else if (op == "sin") {
        unary([](double x) { return std::sin(x); });
    } else if (op == "cos") {
        unary([](double x) { return std::cos(x); });
    } else if (op == "tan") {
        unary([](double x) { return std::tan(x); });
    } else if (op == "asin" || op == "arcsin") {
        unary([](double x) { return std::asin(x); });
    } else if (op == "acos" || op == "arccos") {
        unary([](double x) { return std::acos(x); });
    } else if (op == "atan") {
        unary([](double x) { return std::atan(x); });
    } else if (op == "sgn") {
        const double x = values.PopDouble();
        if (std::isnan(x)) {
            throw base::ArgumentError("Error: Not a Number");
        }
        values.Push(static_cast<std::int32_t>(x > 0 ? 1 : x < 0 ? -1 : 0));
    } else if (op == "int" || op == "fix") {
        values.Push(values.PopInt());
    } else if (op == "rnd") {
        const std::optional<std::int32_t> n = TryParseInt32(values.Pop(), NumberStyles::Integer);
        if (!n || *n < 0 || *n > std::numeric_limits<std::int16_t>::max()) {
            throw base::ArgumentOutOfRangeError("rnd needs a whole number from 0 to 32767");
        }
        values.Push(*n == 0 ? std::int32_t{0} : RandomBelow(*n));
    } else if (op == "min" || op == "max") {
        const double b = values.PopDouble();
        const std::string a = values.Pop();
        if (a.empty()) {
            values.Push(b);
            return;
        }
        const double av = Helper::DoubleParseInvariant(a);
        if (std::isnan(av) || std::isnan(b)) {
            values.Push(std::numeric_limits<double>::quiet_NaN());
        } else {
            values.Push(op == "min" ? std::min(av, b) : std::max(av, b));
        }
    } else if (op == "iif") {
        std::string b = values.Pop();
        std::string a = values.Pop();
        const std::string c = values.Pop();
        values.Push(c != "0" ? std::move(a) : std::move(b));
    } else if (op == "now") {
        values.Pop();
        values.Push(CurrentSeconds());
    } else if (op == "time") {
        values.Push("0");
    }
}

}  // namespace qzr::math

#include "math/expressions/Formula.h"

#include <array>
#include <utility>

#include "base/Ascii.h"
#include "math/algebra/Helper.h"

namespace qzr::math {

namespace {

constexpr std::string_view kDegree = "\xC2\xB0";  // "°" in UTF-8

// Applied in this order; later entries rely on the blanks that earlier ones leave or remove.
const std::array<std::pair<std::string_view, std::string_view>, 41> kReplacements{{
    {"\n", ""},
    {" sqr ", " Sqrt "},
    {" deg ", "\xC2\xB0 "},
    {"\xC2\xB0 )", "\xC2\xB0)"},
    {"+(", "+ ("},
    {"-(", "- ("},
    {"*(", "* ("},
    {"/(", "/ ("},
    {"^(", "^ ("},
    {")+", ") +"},
    {")-", ") -"},
    {")*", ") *"},
    {")/", ") /"},
    {")^", ") ^"},
    {"( ", "("},
    {" \xC2\xB0", "\xC2\xB0"},
    {"Abs (", "Abs("},
    {"ArcCos (", "Acos("},
    {"ArcSin (", "Asin("},
    {"ArcCos(", "Acos("},
    {"ArcSin(", "Asin("},
    {"Acos (", "Acos("},
    {"Asin (", "Asin("},
    {"ArcTan (", "Atan("},
    {"ArcTan(", "Atan("},
    {"Atan (", "Atan("},
    {"Cos (", "Cos("},
    {"Exp (", "Exp("},
    {"Fix (", "Fix("},
    {"IIf (", "IIf("},
    {"Int (", "Int("},
    {"Ln (", "Ln("},
    {"Max (", "Max("},
    {"Min (", "Min("},
    {"Rnd (", "Rnd("},
    {"Now (", "Now("},
    {"Sgn (", "Sgn("},
    {"Sin (", "Sin("},
    {"Sqrt (", "Sqrt("},
    {"Tan (", "Tan("},
    {"Time (", "Time("},
}};

std::string SpaceOperators(const std::string& formula) {
    std::string out;
    out.reserve(formula.size() * 2);
    bool quoted = false;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        const char c = formula[i];
        if (c == '"') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        switch (c) {
            case '+':
            case '-':
                if (i >= 2 && (formula[i - 1] == 'e' || formula[i - 1] == 'E') &&
                    Helper::IsNumeric(std::string(1, formula[i - 2]))) {
                    out += c;  // the sign of an exponent such as 1.5e-3
                    break;
                }
                [[fallthrough]];
            case '*':
            case '/':
            case '=':
            case '\\':
            case '^':
                out += ' ';
                out += c;
                out += ' ';
                break;
            case ',':
                out += ", ";
                break;
            default:
                if (formula.compare(i, kDegree.size(), kDegree) == 0) {
                    out += kDegree;
                    out += ' ';
                    i += kDegree.size() - 1;
                } else {
                    out += c;
                }
                break;
        }
    }
    return out;
}

std::string CollapseBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') {
            continue;
        }
        out += c;
    }
    return out;
}

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

Formula::Formula(std::string formula) : _formula(std::move(formula)) {}

const std::string& Formula::PrettyPrint() {
    if (!_prettyPrintedValue.empty()) {
        return _prettyPrintedValue;
    }
    if (_formula.find('\'') != std::string::npos) {
        _prettyPrintedValue = _formula;
        return _prettyPrintedValue;
    }
    _formula = SpaceOperators(_formula);
    std::string text = _formula.size() > 1 ? CollapseBlanks(_formula) : _formula;
    // Workbooks written on other systems carry CR LF; drop the CR with the line break.
    Replace("\r\n", "", text);
    for (const auto& [search, replace] : kReplacements) {
        Replace(search, replace, text);
    }
    _prettyPrintedValue = TrimBlanks(text);
    return _prettyPrintedValue;
}

void Formula::Replace(std::string_view searchValue, std::string_view replaceValue, std::string& source) {
    if (searchValue.empty()) {
        return;
    }
    // Built anew rather than in place, so that many matches cost no more than the text's length.
    std::string result;
    std::size_t start = 0;
    bool replaced = false;
    while (start + searchValue.size() <= source.size()) {
        const int index = IndexOf(searchValue, static_cast<int>(start), source);
        if (index < 0) {
            break;
        }
        if (!replaced) {
            result.reserve(source.size());
            replaced = true;
        }
        result.append(source, start, static_cast<std::size_t>(index) - start);
        result.append(replaceValue);
        start = static_cast<std::size_t>(index) + searchValue.size();
    }
    if (replaced) {
        result.append(source, start, std::string::npos);
        source = std::move(result);
    }
}

int Formula::IndexOf(std::string_view searchValue, int startIndex, const std::string& source) {
    if (source.size() < searchValue.size() || startIndex < 0) {
        return -1;
    }
    const std::size_t lastStart = source.size() - searchValue.size();
    for (std::size_t i = static_cast<std::size_t>(startIndex); i <= lastStart; ++i) {
        std::size_t k = 0;
        while (k < searchValue.size() &&
               base::Ascii::Lower(source[i + k]) == base::Ascii::Lower(searchValue[k])) {
            ++k;
        }
        if (k == searchValue.size()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace qzr::math

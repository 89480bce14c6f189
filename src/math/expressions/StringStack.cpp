#include "math/expressions/StringStack.h"

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"

namespace qzr::math {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

void StringStack::Push(double value) {
    _items.push_back(FormatDouble(value, "G15"));
}

void StringStack::Push(std::int32_t value) {
    _items.push_back(std::to_string(value));
}

void StringStack::Push(bool value) {
    _items.emplace_back(value ? "True" : "False");
}

void StringStack::Push(std::string value) {
    _items.push_back(std::move(value));
}

std::string StringStack::Pop() {
    if (_items.empty()) {
        throw base::InvalidOperationError("an operator is missing an operand");
    }
    std::string top = std::move(_items.back());
    _items.pop_back();
    if (EqualsIgnoreCase(top, "true")) {
        return "-1";
    }
    if (EqualsIgnoreCase(top, "false")) {
        return "0";
    }
    return top;
}

double StringStack::PopDouble() {
    return Helper::DoubleParseInvariant(Pop());
}

std::int32_t StringStack::PopInt() {
    return Helper::IntParseInvariant(Pop());
}

bool StringStack::PopBool() {
    return Pop() != "0";
}

}  // namespace qzr::math

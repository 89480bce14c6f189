#include "math/expressions/StringStack.h"

#include "base/Ascii.h"
#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"

namespace qzr::math {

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
    if (base::Ascii::EqualsIgnoreCase(top, "true")) {
        return "-1";
    }
    if (base::Ascii::EqualsIgnoreCase(top, "false")) {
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

/*
 * Turns a typed sort value into text by trying each alternative in turn; a monostate matches none
 * and ends as an empty string.
 */
#include "shell/TableGridData.h"

namespace qzr::shell {

std::string ReferenceText(const ReferenceValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* date = std::get_if<core::DateTime>(&value)) {
        return date->ToString("o");
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return {};
}

}  // namespace qzr::shell

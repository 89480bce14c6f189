#include "platform/auth/HeaderTable.h"

#include <algorithm>

namespace qzr::platform {

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool IgnoreCaseLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

void SetHeader(HeaderTable& table, std::string_view name, std::string_view value) {
    auto it = table.find(name);
    if (it != table.end()) {
        table.erase(it);
    }
    table.emplace(std::string(name), std::string(value));
}

}  // namespace qzr::platform

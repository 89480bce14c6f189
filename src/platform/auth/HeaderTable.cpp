#include "platform/auth/HeaderTable.h"

#include <string>

namespace qzr::platform {

void SetHeader(HeaderTable& table, std::string_view name, std::string_view value) {
    auto it = table.find(name);
    if (it != table.end()) {
        table.erase(it);
    }
    table.emplace(std::string(name), std::string(value));
}

}  // namespace qzr::platform

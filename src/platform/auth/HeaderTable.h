#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qzr::platform {

// Orders names without regard to ASCII case, as HTTP header names and the configuration's parameter
// tables compare them.
struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Header name (or parameter name) to value; a name set again in another case replaces the entry.
using HeaderTable = std::map<std::string, std::string, IgnoreCaseLess>;

// Sets `name` to `value`, replacing an entry whose name differs only in case (the new spelling is kept).
void SetHeader(HeaderTable& table, std::string_view name, std::string_view value);

}  // namespace qzr::platform

#pragma once

// The node templates the interpreter pastes into a symbol's tree when an item is added: one XML
// fragment per node type, with the type's default parameters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::symbols {

class Resources {
public:
    Resources() = delete;

    // The template of that key; none for a key without one.
    static std::optional<std::string> Get(std::string_view key);
    // Every key that has a template.
    static std::vector<std::string> Keys();
};

}  // namespace qzr::symbols

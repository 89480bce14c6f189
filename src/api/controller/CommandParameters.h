#pragma once

// The typed parameters of a command, for the command groups that read them.

#include <stdexcept>
#include <string>

#include "api/commands/ApiCommand.h"

namespace qzr::api {

// The parameter at `index` when it is of kind T, else null.
template <class T>
const T* ParameterAt(const ApiCommand& command, std::size_t index) {
    return index < command.Parameters.size() ? std::get_if<T>(&command.Parameters[index]) : nullptr;
}

// The text at `index`; a runtime error naming the command when there is none.
inline const std::string& TextParameter(const ApiCommand& command, std::size_t index) {
    const std::string* text =
        index < command.Parameters.size() ? std::get_if<std::string>(&command.Parameters[index]) : nullptr;
    if (text == nullptr) {
        throw std::runtime_error(CommandName(command.Command) + " needs " + std::to_string(index + 1) +
                                 " texts");
    }
    return *text;
}

}  // namespace qzr::api

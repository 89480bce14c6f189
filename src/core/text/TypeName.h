#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace qzr::core {

// The readable name of a type ("qzr::core::MessageManager") for log lines and error texts.
std::string TypeName(const std::type_info& type);
std::string TypeName(std::type_index type);

template <typename T>
std::string TypeName() {
    return TypeName(typeid(T));
}

}  // namespace qzr::core

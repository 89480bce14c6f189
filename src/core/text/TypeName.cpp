/*
 * Turns the mangled names held by std::type_info and std::type_index into readable ones, falling
 * back to the mangled name when demangling fails.
 */
#include "core/text/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace qzr::core {
namespace {

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc buffer, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace

std::string TypeName(const std::type_info& type) {
    return Demangle(type.name());
}

std::string TypeName(std::type_index type) {
    return Demangle(type.name());
}

}  // namespace qzr::core

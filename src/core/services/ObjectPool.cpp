/*
 * Builds the pool's overflow warning: both counts, the type name and the current call stack,
 * joined into one message. The stack shows which caller asked for the object that went over the
 * maximum.
 */
#include "core/services/ObjectPool.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "core/logging/IDebugLogger.h"

namespace qzr::core::detail {
namespace {

std::string CallStack() {
    void* frames[32];
    const int count = backtrace(frames, 32);
    // backtrace_symbols allocates one block for the array and its strings, so a single free
    // releases both. It gives null on failure, and the warning then goes out without a stack.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string text;
    if (!symbols) {
        return text;
    }
    // The first two frames are this function and the logging helper.
    for (int i = 2; i < count; ++i) {
        text += symbols.get()[i];
        text += '\n';
    }
    return text;
}

}  // namespace

void LogObjectPoolExceeded(std::size_t created, std::size_t maximum, const std::string& typeName) {
    Logger().LogWarning("ObjectPool exceeded max size the first time! created " + std::to_string(created) +
                        "  max = " + std::to_string(maximum) + " T : " + typeName + "\n " + CallStack());
}

}  // namespace qzr::core::detail

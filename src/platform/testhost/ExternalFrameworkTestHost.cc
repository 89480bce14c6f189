// A stand-in for a hosting program's native framework library, built for the tests only. It answers the
// availability probe and a few scripted messages:
//   "probe"        -> one reply "available"
//   "echo:a|b|..." -> one reply per part
//   "refuse"       -> an error text, then false
//   "warn"         -> an error text, then true without replies
// Anything else is refused without a text.

#include <cstring>
#include <string>

#include "platform/ExternalFrameworkNative.h"

namespace {
std::string gSearchPath;  // UTF-16 bytes as received
int gInitializeCalls = 0;

void SendText(ExternalFrameworkErrorCallback onError, const char16_t* text) {
    std::int32_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    onError(text, length);
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Initialize(const std::uint8_t* path, std::int32_t length) {
    gSearchPath.assign(reinterpret_cast<const char*>(path), static_cast<std::size_t>(length));
    ++gInitializeCalls;
}

__attribute__((visibility("default"))) bool SendMessage(const std::uint8_t* buffer, std::int32_t length,
                                                        ExternalFrameworkResultCallback onResult,
                                                        ExternalFrameworkErrorCallback onError) {
    const std::string message(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    const auto reply = [&](const std::string& text) {
        return onResult(reinterpret_cast<const std::uint8_t*>(text.data()),
                        static_cast<std::int32_t>(text.size()));
    };
    if (message == "probe") {
        return reply("available");
    }
    if (message.rfind("echo:", 0) == 0) {
        std::string rest = message.substr(5);
        bool allTaken = true;
        for (std::size_t start = 0;;) {
            const std::size_t end = rest.find('|', start);
            allTaken =
                reply(rest.substr(start, end == std::string::npos ? std::string::npos : end - start)) &&
                allTaken;
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        return allTaken;
    }
    if (message == "refuse") {
        SendText(onError, u"host says no: ä");
        return false;
    }
    if (message == "warn") {
        SendText(onError, u"slow network");
        return true;
    }
    return false;
}

// For the tests: what Initialize received.
__attribute__((visibility("default"))) std::int32_t TestHostSearchPath(char* out, std::int32_t capacity) {
    const auto n = static_cast<std::int32_t>(gSearchPath.size());
    if (out != nullptr && capacity >= n) {
        std::memcpy(out, gSearchPath.data(), gSearchPath.size());
    }
    return n;
}

__attribute__((visibility("default"))) int TestHostInitializeCalls() {
    return gInitializeCalls;
}
}

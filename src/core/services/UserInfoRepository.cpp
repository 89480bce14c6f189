/*
 * Fills the static user and device values from the host name and the password database, and turns
 * platforms into names. Initialize overwrites every field, so calling it again leaves no old
 * values.
 */
#include "core/services/UserInfoRepository.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace qzr::core {

const char* PlatformName(Platforms platform) {
    switch (platform) {
        case Platforms::Windows:
            return "Windows";
        case Platforms::IOS:
            return "IOS";
        case Platforms::Android:
            return "Android";
        case Platforms::UniversalWindowsPlatform:
            return "UniversalWindowsPlatform";
        case Platforms::Linux:
            return "Linux";
        case Platforms::Unknown:
            break;
    }
    // Reached for Unknown and also for a number outside the enum, so the result is never null.
    return "Unknown";
}

std::optional<std::string> UserInfoRepository::DeviceNameFrom(const std::string& reported) {
    if (reported.empty() || reported == "n/a") {
        return std::nullopt;
    }
    return reported;
}

void UserInfoRepository::Initialize() {
    // Zero-filled, with one byte less offered to gethostname: a name cut at 255 characters still
    // ends in a zero. A failed call counts as an empty name, which becomes no name.
    std::array<char, 256> host{};
    const bool named = ::gethostname(host.data(), host.size() - 1) == 0;
    DeviceName = DeviceNameFrom(named ? std::string(host.data()) : std::string());

    // The domain of a user on this system is the machine itself, as for a local account elsewhere.
    UserDomainName = DeviceName.value_or("");

    UserName.clear();
    // Looks up the effective user. USER is asked only when there is no entry or no name in it; if
    // that is unset too, the name stays empty from the clear above.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        UserName = entry->pw_name;
    } else if (const char* user = std::getenv("USER")) {
        UserName = user;
    }
    UserNetGroups.clear();
    CurrentPlatform = Platforms::Linux;
}

}  // namespace qzr::core

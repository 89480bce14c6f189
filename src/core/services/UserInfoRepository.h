#pragma once

// Who and where the viewer runs, for the whole run: the device's name, the user's domain and name, the
// platform and the user's network groups. Configuration filters and workcards compare with these; the
// start-up fills them once.

#include <optional>
#include <string>
#include <vector>

namespace qzr::core {

enum class Platforms {
    Unknown = 0,
    Windows = 1,
    IOS = 2,
    Android = 3,
    UniversalWindowsPlatform = 4,
    Linux = 5
};

const char* PlatformName(Platforms platform);

class UserInfoRepository {
public:
    // Absent when the system gives no name.
    static inline std::optional<std::string> DeviceName;
    static inline std::string UserDomainName;
    static inline std::string UserName;
    static inline Platforms CurrentPlatform = Platforms::Unknown;
    // No directory service is asked, so the list stays empty and no group clause matches.
    static inline std::vector<std::string> UserNetGroups;

    // Reads the system's values, in the order device name, domain name, user name, groups, platform.
    static void Initialize();
    // A host name as the system reports it, with "n/a" and an empty one read as no name.
    static std::optional<std::string> DeviceNameFrom(const std::string& reported);
};

}  // namespace qzr::core

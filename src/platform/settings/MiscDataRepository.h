#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qzr::platform {

class StoredSettings;

// Odds and ends of per-user state.
class MiscDataRepository {
public:
    static constexpr std::string_view LastFileBrowserPathKey = "LastFileBrowserPath";

    // The folder the file browser showed last; absent until first written.
    static std::optional<std::string> LastFileBrowserPath();
    static void SetLastFileBrowserPath(std::string_view path);

    static std::optional<std::string> LastFileBrowserPath(const StoredSettings& settings);
    static void SetLastFileBrowserPath(StoredSettings& settings, std::string_view path);
};

}  // namespace qzr::platform

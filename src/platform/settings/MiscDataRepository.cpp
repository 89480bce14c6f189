#include "platform/settings/MiscDataRepository.h"

#include "platform/settings/StoredSettings.h"

namespace qzr::platform {

std::optional<std::string> MiscDataRepository::LastFileBrowserPath() {
    return LastFileBrowserPath(StoredSettings::Current());
}

void MiscDataRepository::SetLastFileBrowserPath(std::string_view path) {
    SetLastFileBrowserPath(StoredSettings::Current(), path);
}

std::optional<std::string> MiscDataRepository::LastFileBrowserPath(const StoredSettings& settings) {
    return settings.GetString(LastFileBrowserPathKey);
}

void MiscDataRepository::SetLastFileBrowserPath(StoredSettings& settings, std::string_view path) {
    settings.SetString(LastFileBrowserPathKey, path);
    settings.Save();
}

}  // namespace qzr::platform

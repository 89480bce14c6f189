// libFuzzer target for the JSON files and values we keep between runs: the settings file, the recent
// projects, the stored project credentials, the cache map and the authentication configuration. The
// first byte picks the reader; any input must end in values, a logged failure or an error of ours.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "platform/auth/AuthenticationConfigurationModel.h"
#include "platform/cache/CacheFileMapper.h"
#include "platform/auth/ProjectAuthenticationRepository.h"
#include "platform/settings/RecentProjectsRepository.h"
#include "platform/settings/StoredSettings.h"
#include "testing/fuzz/FuzzSeeds.h"

using namespace qzr::platform;

namespace {

const std::filesystem::path& Folder() {
    return qzr::testing::ScratchFolder("stored");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzr::testing::DropLogLines();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        StoredSettings settings(Folder() / "seed-settings.json");
        RecentProjectsRepository(settings).SetRecentList({"https://plant.example/a", "/srv/models/b.qzr"});
        ProjectAuthenticationRepository credentials(settings);
        ProjectAuthenticationRepository::ProjectMap projects;
        projects.insert_or_assign(
            "https://plant.example/a",
            ProjectAuthenticationRepository::AuthenticationValues{"ann", "secret", std::nullopt});
        credentials.SetProjectAuthenticationData(projects);
        settings.Save();
        std::ifstream in(settings.File(), std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        qzr::testing::WriteSeed(*folder, "settings", std::string(1, '\0') + file);
        qzr::testing::WriteSeed(*folder, "recent",
                                std::string(1, '\1') + *settings.GetString(RecentProjectsRepository::Key));
        qzr::testing::WriteSeed(
            *folder, "credentials",
            std::string(1, '\2') + *settings.GetString(ProjectAuthenticationRepository::Key));
        CacheFileMapper mapper;
        mapper.InitFileMapper((Folder() / "cache").string());
        mapper.AddUrlToMapping("https://plant.example/a/mesh.bin");
        mapper.AddUrlToMapping("https://plant.example/a/info.json?x=1");
        qzr::testing::WriteSeed(*folder, "cache-map", std::string(1, '\3') + mapper.ToJson());
        qzr::testing::WriteSeed(
            *folder, "auth-config",
            "\x04{\"Type\":\"Oidc\",\"Authority\":\"https://login.example\",\"ClientId\":\"viewer\","
            "\"Scopes\":[\"openid\",\"profile\"],\"Headers\":{\"X-Key\":\"1\"}}");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 5) {
            case 0: {
                const auto file = Folder() / "settings.json";
                std::ofstream(file, std::ios::binary | std::ios::trunc)
                    .write(text.data(), std::streamsize(text.size()));
                StoredSettings settings(file);
                RecentProjectsRepository(settings).GetRecentList();
                ProjectAuthenticationRepository(settings).GetProjectsWithAuthenticationData();
                break;
            }
            case 1: {
                StoredSettings settings(Folder() / "none.json");
                settings.SetString(RecentProjectsRepository::Key, text);
                RecentProjectsRepository(settings).GetRecentList();
                break;
            }
            case 2: {
                StoredSettings settings(Folder() / "none.json");
                settings.SetString(ProjectAuthenticationRepository::Key, text);
                ProjectAuthenticationRepository(settings).GetProjectsWithAuthenticationData();
                break;
            }
            case 3: {
                CacheFileMapper mapper;
                mapper.InitFileMapper((Folder() / "cache").string());
                mapper.FromJson(text);
                mapper.GetCachedPath("https://plant.example/a/mesh.bin");
                mapper.AddUrlToMapping("https://plant.example/new");
                break;
            }
            default:
                AuthenticationConfigurationModel::Parse(text);
                break;
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}

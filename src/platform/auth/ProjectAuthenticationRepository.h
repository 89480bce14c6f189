#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "platform/auth/AuthenticationConfigurationModel.h"
#include "platform/settings/CredentialCipher.h"

namespace qzr::platform {

class StoredSettings;

// The remembered credentials and configurations of projects, encrypted under this user's own key
// (see CredentialCipher).
class ProjectAuthenticationRepository {
public:
    static constexpr std::string_view Key = "ProjectsAuthentication";

    struct AuthenticationValues {
        std::optional<std::string> UserName;
        std::optional<std::string> Password;
        std::optional<AuthenticationConfigurationModel> AuthConfig;
    };

    // Project key (compared exactly) to its values, in the order they were added.
    using ProjectMap = core::OrderedMap<std::string, AuthenticationValues>;

    // The key file sits beside the settings file.
    explicit ProjectAuthenticationRepository(StoredSettings& settings);
    ProjectAuthenticationRepository();

    CredentialCipher& Cipher() { return _cipher; }

    // Never raises: a failure logs, keeps the stored text aside (as "ProjectsAuthentication.Unreadable")
    // and gives the projects read before it.
    ProjectMap GetProjectsWithAuthenticationData() const;
    // Never raises: on failure the stored value stays as it was.
    void SetProjectAuthenticationData(const ProjectMap& map);

    std::vector<std::uint8_t> Encrypt(std::string_view text) const;
    std::string Decrypt(const std::vector<std::uint8_t>& bytes) const;

private:
    StoredSettings& _settings;
    CredentialCipher _cipher;
};

}  // namespace qzr::platform

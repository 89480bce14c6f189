#pragma once

#include <memory>
#include <string>

namespace qzr::platform {

// The project's authentication configuration; its content belongs to the authentication layer.
class IAuthenticationConfiguration {
public:
    virtual ~IAuthenticationConfiguration() = default;
};

// The credentials a request carries for its project.
struct AuthenticationValues {
    std::string UserName;
    std::string Password;
    std::shared_ptr<IAuthenticationConfiguration> AuthenticationConfig;
};

}  // namespace qzr::platform

#pragma once

#include <string>

namespace qzr::platform {

// The credentials dialog of a login request, as the downloader drives it.
class IBasicAuthenticationDialog {
public:
    virtual ~IBasicAuthenticationDialog() = default;
    virtual bool IsWaitingForInput() const = 0;
    virtual void SetWaitingForInput() = 0;
    virtual bool IsCanceled() const = 0;
    virtual std::string UserName() const = 0;
    virtual std::string Password() const = 0;
    // The state of the "remember password" toggle.
    virtual bool Remember() const = 0;
    // Tells the user the last credentials were refused.
    virtual void PlayFailedAnimation() = 0;
    virtual void Close() = 0;
};

}  // namespace qzr::platform

#pragma once

#include <string>

#include <sys/types.h>

namespace qzr::testing {

// A real OpenID provider on 127.0.0.1 (the npm package that scripts/setup installs into testing/oidc),
// started by the test and stopped when the object goes. Its client "qzr-viewer" is a public native
// client with the redirect "com.qzr.viewer://auth"; "package-host" with the secret "package-host-secret"
// may introspect tokens. Any login name with any password signs in.
class OpenIdProvider {
public:
    static constexpr const char* ClientId = "qzr-viewer";
    static constexpr const char* RedirectUri = "com.qzr.viewer://auth";
    static constexpr const char* IntrospectionClient = "package-host";
    static constexpr const char* IntrospectionSecret = "package-host-secret";

    // Absent node or package: Available() is false and the test skips.
    static bool Available();

    explicit OpenIdProvider(int accessTokenSeconds = 3600);
    ~OpenIdProvider();
    OpenIdProvider(const OpenIdProvider&) = delete;
    OpenIdProvider& operator=(const OpenIdProvider&) = delete;

    bool Running() const { return _pid > 0; }
    const std::string& Error() const { return _error; }
    // "http://127.0.0.1:<port>", the issuer.
    std::string Issuer() const;

private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _error;
};

}  // namespace qzr::testing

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

    // With a state file the provider keeps its sessions and tokens there and signs with a key of its own,
    // new on every start: after Restart() it is the same provider after a rotation of its signing key.
    // The listening socket belongs to this object, so the port stays this provider's for its whole life.
    explicit OpenIdProvider(int accessTokenSeconds = 3600, std::string stateFile = {});
    ~OpenIdProvider();
    OpenIdProvider(const OpenIdProvider&) = delete;
    OpenIdProvider& operator=(const OpenIdProvider&) = delete;

    bool Running() const { return _pid > 0; }
    const std::string& Error() const { return _error; }
    // "http://127.0.0.1:<port>", the issuer.
    std::string Issuer() const;
    int Port() const { return _port; }

    // Stops the provider, waits until it has gone, and starts it again on the same socket and state file.
    // Requests that arrive in between wait in the socket's queue for the new one. False with Error() when
    // it did not come up again.
    bool Restart();

private:
    void Start();
    void Stop();

    int _accessTokenSeconds = 3600;
    std::string _stateFile;
    int _listener = -1;
    pid_t _pid = -1;
    int _port = 0;
    std::string _error;
};

}  // namespace qzr::testing

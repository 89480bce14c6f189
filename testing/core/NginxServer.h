#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qzr::testing {

// A real nginx on 127.0.0.1, started by the test with its own configuration, logs and files in a fresh
// temporary folder, and stopped (and the folder removed) when the object goes. Works as root and as a
// normal user. Files served lie under Root(); `locations` is put into the server block as it is, with
// "{prefix}" replaced by the temporary folder and "{port}" by the port.
//
// The access log writes one line per request: method, path, status, "user", "content type".
class NginxServer {
public:
    static constexpr const char* Binary = "/usr/sbin/nginx";
    static bool Available();

    // With `tls`, the same locations are also served over https on TlsPort(), with a self-signed
    // certificate for 127.0.0.1 made by the openssl tool, which no client trusts unless it is given
    // Prefix() / "cert.pem" as its certificate authority.
    explicit NginxServer(std::string_view locations = {}, bool tls = false);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Empty when nginx could not be started; Error() then says why.
    bool Running() const { return _pid > 0; }
    const std::string& Error() const { return _error; }
    int Port() const { return _port; }
    int TlsPort() const { return _tlsPort; }
    // "http://127.0.0.1:<port>" without a slash at the end.
    std::string BaseUrl() const;
    const std::filesystem::path& Prefix() const { return _prefix; }
    std::filesystem::path Root() const { return _prefix / "www"; }

    void WriteFile(std::string_view relativePath, std::string_view content) const;
    // A file of `size` pseudo-random bytes (the same for the same seed); returns its content.
    std::string WriteRandomFile(std::string_view relativePath, std::size_t size, unsigned seed = 1) const;
    // Writes "{prefix}/htpasswd" with one user, made by the real htpasswd tool.
    bool AddBasicUser(const std::string& user, const std::string& password) const;
    std::string ReadLog(std::string_view name = "access.log") const;
    // nginx writes a request's log line after the answer has gone out, so a client may be quicker:
    // waits (at most 10 s) until the log holds `text`, and returns the log.
    std::string WaitForLog(std::string_view text, std::string_view name = "access.log") const;

private:
    bool Start(std::string_view locations);
    bool MakeCertificate() const;
    void Stop();

    std::filesystem::path _prefix;
    int _port = 0;
    int _tlsPort = 0;
    bool _tls = false;
    pid_t _pid = -1;
    std::string _error;
};

}  // namespace qzr::testing

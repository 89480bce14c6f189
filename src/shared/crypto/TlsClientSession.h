#pragma once

// The client side of one TLS connection as an engine without a socket: the caller moves the encrypted
// bytes between it and the network (`Input`, `TakeOutput`) and reads and writes the plain bytes through
// it. The server's certificate is always checked: it must chain to a trusted authority and name the host
// the session is made for (its DNS name, also sent as the server name, or its IP address); there is no
// way to switch that off. TLS 1.2 at least. One thread at a time.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace qzr::shared::crypto {

// Whom a client trusts.
struct TlsTrust {
    // A PEM file of the certificate authorities to trust in place of the system's; empty: the system's.
    std::filesystem::path CertificateAuthorities;
};

class TlsClientSession {
public:
    enum class Status {
        Done,
        // Nothing more can happen before more bytes from the server arrive.
        NeedsInput,
        // The server ended the session (its close notice).
        Closed,
        // See Failure().
        Failed,
    };

    // None, with the reason in `error`, when the trusted certificates cannot be read or the host cannot
    // be checked.
    static std::unique_ptr<TlsClientSession> Create(const TlsTrust& trust, const std::string& host,
                                                    std::string& error);
    ~TlsClientSession();
    TlsClientSession(const TlsClientSession&) = delete;
    TlsClientSession& operator=(const TlsClientSession&) = delete;

    // Advances the handshake; Done once it is complete and the certificate has been accepted.
    Status Handshake();
    // Plain bytes that have arrived, at most `size`; Done with `read` > 0, or why there are none.
    Status Read(char* data, std::size_t size, std::size_t& read);
    // Takes all the plain bytes to send.
    Status Write(const char* data, std::size_t size);
    // Ends the session with a close notice (to be sent with TakeOutput).
    void Shutdown();

    // Encrypted bytes received from the server.
    void Input(const char* data, std::size_t size);
    // Encrypted bytes to send to the server; empty when there are none.
    std::string TakeOutput();

    // Why the session failed, in words (the certificate check's own reason when that was it).
    const std::string& Failure() const;

private:
    struct Impl;
    explicit TlsClientSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace qzr::shared::crypto

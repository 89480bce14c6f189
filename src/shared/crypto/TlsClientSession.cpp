/*
 * Runs the client side of a TLS connection over two in-memory BIOs, so no socket is touched here.
 * Create sets up the context, the trusted authorities and the host check, and gives a session only
 * if all of that succeeds. Received bytes enter through Input; Handshake, Read and Write let
 * OpenSSL work on them, and what it wants to send gathers until TakeOutput drains it, so the
 * caller alternates these steps. Outcome turns an unsuccessful call into a status, with the words
 * for a failure kept in Failure.
 */
#include "shared/crypto/TlsClientSession.h"

#include <arpa/inet.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace qzr::shared::crypto {

namespace {

// Takes the oldest entry of the thread's error queue and drops the rest: SSL_get_error looks at
// that queue too, and a leftover entry could make a later call look failed.
std::string LastOpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return "the TLS library gave no reason";
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Sixteen bytes hold either form: IPv4 fills 4 of them, IPv6 all 16. Only whether the parsing
// worked matters; the address itself is dropped.
bool IsIpAddress(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace

struct TlsClientSession::Impl {
    ~Impl() {
        if (Ssl != nullptr) {
            SSL_free(Ssl);  // frees both memory BIOs
        }
        if (Context != nullptr) {
            SSL_CTX_free(Context);
        }
    }

    // Why the last call failed; the certificate check's reason first.
    TlsClientSession::Status Fail() {
        // A rejected certificate also leaves a general handshake error in the queue. The verify
        // result is asked first because it names the cause, such as an expired certificate.
        const long verified = SSL_get_verify_result(Ssl);
        if (verified != X509_V_OK) {
            Failure = std::string("the server's certificate is not trusted (") +
                      X509_verify_cert_error_string(verified) + ")";
        } else {
            Failure = LastOpenSslError();
        }
        ERR_clear_error();
        return TlsClientSession::Status::Failed;
    }
    // Must directly follow the SSL call that gave `result`, on the same thread, since
    // SSL_get_error reads the session's state and the error queue. An empty Incoming counts as
    // "retry", not as the end of the stream, so running out of bytes becomes NeedsInput.
    TlsClientSession::Status Outcome(int result) {
        switch (SSL_get_error(Ssl, result)) {
            case SSL_ERROR_WANT_READ:
            case SSL_ERROR_WANT_WRITE:
                return TlsClientSession::Status::NeedsInput;
            case SSL_ERROR_ZERO_RETURN:
                return TlsClientSession::Status::Closed;
            default:
                return Fail();
        }
    }

    SSL_CTX* Context = nullptr;
    SSL* Ssl = nullptr;
    BIO* Incoming = nullptr;
    BIO* Outgoing = nullptr;
    std::string Failure;
};

TlsClientSession::TlsClientSession(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Stands here because destroying the unique_ptr needs the complete Impl.
TlsClientSession::~TlsClientSession() = default;

std::unique_ptr<TlsClientSession> TlsClientSession::Create(const TlsTrust& trust, const std::string& host,
                                                           std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->Context = SSL_CTX_new(TLS_client_method());
    if (impl->Context == nullptr) {
        error = "TLS cannot be set up: " + LastOpenSslError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(impl->Context, TLS1_2_VERSION);
    const bool trusted = trust.CertificateAuthorities.empty()
                             ? SSL_CTX_set_default_verify_paths(impl->Context) == 1
                             : SSL_CTX_load_verify_locations(impl->Context,
                                                             trust.CertificateAuthorities.string().c_str(),
                                                             nullptr) == 1;
    if (!trusted) {
        error = (trust.CertificateAuthorities.empty() ? std::string("the system's trusted certificates")
                                                      : trust.CertificateAuthorities.string()) +
                " cannot be read: " + LastOpenSslError();
        return nullptr;
    }
    SSL_CTX_set_verify(impl->Context, SSL_VERIFY_PEER, nullptr);
    impl->Ssl = SSL_new(impl->Context);
    impl->Incoming = BIO_new(BIO_s_mem());
    impl->Outgoing = BIO_new(BIO_s_mem());
    if (impl->Ssl == nullptr || impl->Incoming == nullptr || impl->Outgoing == nullptr) {
        // The session owns the BIOs only after SSL_set_bio, and Impl's destructor does not free
        // them, so they are released by hand on this path. BIO_free accepts null.
        BIO_free(impl->Incoming);
        BIO_free(impl->Outgoing);
        error = "TLS cannot be set up: " + LastOpenSslError();
        return nullptr;
    }
    SSL_set_bio(impl->Ssl, impl->Incoming, impl->Outgoing);
    SSL_set_connect_state(impl->Ssl);
    X509_VERIFY_PARAM* check = SSL_get0_param(impl->Ssl);
    // A wildcard has to be the whole label: *.example.com can match, w*.example.com cannot.
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An empty name is refused because X509_VERIFY_PARAM_set1_host takes it as no name at all,
    // which would leave the host unchecked.
    const bool named = IsIpAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1
                                         : !host.empty() && SSL_set_tlsext_host_name(impl->Ssl, host.c_str()) == 1 &&
                                               X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) == 1;
    if (!named) {
        error = "the host name \"" + host + "\" cannot be checked against a certificate";
        ERR_clear_error();
        return nullptr;
    }
    return std::unique_ptr<TlsClientSession>(new TlsClientSession(std::move(impl)));
}

TlsClientSession::Status TlsClientSession::Handshake() {
    const int result = SSL_do_handshake(_impl->Ssl);
    return result == 1 ? Status::Done : _impl->Outcome(result);
}

TlsClientSession::Status TlsClientSession::Read(char* data, std::size_t size, std::size_t& read) {
    read = 0;
    const int result = SSL_read_ex(_impl->Ssl, data, size, &read);
    return result == 1 ? Status::Done : _impl->Outcome(result);
}

TlsClientSession::Status TlsClientSession::Write(const char* data, std::size_t size) {
    if (size == 0) {
        return Status::Done;
    }
    std::size_t written = 0;
    const int result = SSL_write_ex(_impl->Ssl, data, size, &written);
    // Partial writes are not enabled, so success means that all of `data` was encrypted into
    // Outgoing. After NeedsInput it was not, and the same write has to be repeated.
    return result == 1 && written == size ? Status::Done : _impl->Outcome(result);
}

void TlsClientSession::Shutdown() {
    // Puts the close notice into Outgoing and does not wait for the server's own. The result is
    // dropped, and the queue cleared so that an error here does not reach a later call.
    SSL_shutdown(_impl->Ssl);
    ERR_clear_error();
}

void TlsClientSession::Input(const char* data, std::size_t size) {
    if (size > 0) {
        BIO_write(_impl->Incoming, data, static_cast<int>(size));
    }
}

std::string TlsClientSession::TakeOutput() {
    std::string output(BIO_ctrl_pending(_impl->Outgoing), '\0');
    if (!output.empty()) {
        const int taken = BIO_read(_impl->Outgoing, output.data(), static_cast<int>(output.size()));
        output.resize(taken > 0 ? static_cast<std::size_t>(taken) : 0);
    }
    return output;
}

const std::string& TlsClientSession::Failure() const {
    return _impl->Failure;
}

}  // namespace qzr::shared::crypto

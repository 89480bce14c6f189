/*
 * Wraps Beast's TLS stream so that the OpenSSL and Asio TLS types stay out of the header. A
 * TlsClientContext holds the trust settings and is shared by streams; each stream keeps its
 * context alive. The caller connects next_layer, then runs AsyncHandshake, which ties the
 * certificate check to the host, and only then reads and writes; the header's templates end in
 * ReadSome and WriteSome. Web sockets close through teardown or AsyncTeardown.
 */
#include "shared/crypto/TlsClientStream.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace qzr::shared::crypto {

namespace ssl = boost::asio::ssl;
using boost::system::error_code;

struct TlsClientContext::Impl {
    ssl::context Context{ssl::context::tls_client};
};

TlsClientContext::TlsClientContext() : _impl(std::make_unique<Impl>()) {}
TlsClientContext::~TlsClientContext() = default;

std::shared_ptr<TlsClientContext> TlsClientContext::Create(const TlsTrust& trust, std::string& error) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<TlsClientContext> made(new TlsClientContext());
    ssl::context& context = made->_impl->Context;
    // Ruling out each version before TLS 1.2 leaves 1.2 as the lowest that can be agreed.
    context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    error_code code;
    if (trust.CertificateAuthorities.empty()) {
        context.set_default_verify_paths(code);
    } else {
        context.load_verify_file(trust.CertificateAuthorities.string(), code);
    }
    if (code) {
        error = (trust.CertificateAuthorities.empty() ? std::string("the system's trusted certificates")
                                                      : trust.CertificateAuthorities.string()) +
                " cannot be read: " + code.message();
        return nullptr;
    }
    context.set_verify_mode(ssl::verify_peer);
    return made;
}

struct TlsClientStream::Impl {
    // Inside the initializers `context` is the parameter, already moved from and null, so Stream
    // is built from the member `Context`. That relies on Context being declared before Stream; the
    // order also destroys the stream first.
    Impl(executor_type executor, std::shared_ptr<TlsClientContext> context)
        : Context(std::move(context)), Stream(std::move(executor), Context->Native().Context) {}
    std::shared_ptr<TlsClientContext> Context;
    boost::beast::ssl_stream<boost::beast::tcp_stream> Stream;
};

TlsClientStream::TlsClientStream(executor_type executor, std::shared_ptr<TlsClientContext> context)
    : _impl(std::make_unique<Impl>(std::move(executor), std::move(context))) {}

TlsClientStream::~TlsClientStream() = default;

TlsClientStream::executor_type TlsClientStream::get_executor() noexcept {
    return _impl->Stream.get_executor();
}

boost::beast::tcp_stream& TlsClientStream::next_layer() {
    return _impl->Stream.next_layer();
}

// The host check is set on this stream's own handle, not on the shared context, so streams of one
// context can go to different hosts. It has to be in place before the handshake starts, because
// the certificate is judged during it.
void TlsClientStream::AsyncHandshake(const std::string& host, Finished done) {
    SSL* handle = _impl->Stream.native_handle();
    X509_VERIFY_PARAM* check = SSL_get0_param(handle);
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    error_code notAnAddress;
    boost::asio::ip::make_address(host, notAnAddress);
    const bool named = notAnAddress ? SSL_set_tlsext_host_name(handle, host.c_str()) == 1 &&
                                          X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) == 1
                                    : X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1;
    if (!named) {
        const error_code invalid = boost::asio::error::invalid_argument;
        // Posted rather than called, so `done` does not run before AsyncHandshake has returned.
        // The host is copied because the caller's string may be gone by then.
        boost::asio::post(get_executor(), [done = std::move(done), invalid, host] {
            done(invalid, "the host name " + host + " cannot be checked against a certificate");
        });
        return;
    }
    // The handler uses `this`, so the stream must outlive the handshake.
    _impl->Stream.async_handshake(ssl::stream_base::client, [this, done = std::move(done)](error_code error) {
        std::string reason;
        if (error) {
            // The error code would only say that verification failed; the verify result tells why.
            // If the certificate was not the cause, the code's own message is used.
            const long verified = SSL_get_verify_result(_impl->Stream.native_handle());
            reason = verified != X509_V_OK ? std::string("the server's certificate is not trusted (") +
                                                 X509_verify_cert_error_string(verified) + ")"
                                           : error.message();
        }
        done(error, reason);
    });
}

void TlsClientStream::AsyncShutdown(std::function<void(error_code)> done) {
    _impl->Stream.async_shutdown([done = std::move(done)](error_code error) {
        // A peer that closed first ends the stream without its own close notice.
        if (error == boost::asio::error::eof || error == ssl::error::stream_truncated) {
            error = {};
        }
        done(error);
    });
}

void TlsClientStream::ReadSome(boost::asio::mutable_buffer buffer, Transferred done) {
    // Only the view of the memory is passed on, so the caller's buffer must stay valid until
    // `done` runs; the same holds for WriteSome.
    _impl->Stream.async_read_some(buffer, std::move(done));
}

void TlsClientStream::WriteSome(boost::asio::const_buffer buffer, Transferred done) {
    _impl->Stream.async_write_some(buffer, std::move(done));
}

void teardown(boost::beast::role_type, TlsClientStream& stream, error_code& error) {
    // The blocking way out works on the TCP socket directly. `error` reports the shutdown; the
    // result of the close goes to `ignored` so that it cannot overwrite it.
    stream.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    error_code ignored;
    stream.next_layer().socket().close(ignored);
}

void AsyncTeardown(TlsClientStream& stream, std::function<void(error_code)> done) {
    // The socket is closed only after the TLS shutdown has finished, since the close notice still
    // travels over it, and it is closed even if that shutdown failed. `done` gets the shutdown's
    // error. The stream is held by reference and must live until then.
    stream.AsyncShutdown([&stream, done = std::move(done)](error_code error) {
        error_code ignored;
        stream.next_layer().socket().close(ignored);
        done(error);
    });
}

}  // namespace qzr::shared::crypto

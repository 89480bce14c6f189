#pragma once

// A TLS client stream over TCP for Boost.Asio and Boost.Beast: it is an asynchronous read and write
// stream, so an HTTP exchange or a web socket runs over it (its next layer is the TCP stream, which
// connects it and keeps its time limits). The server's certificate is always checked: it must chain to a
// trusted authority and name the host the handshake is made for (its DNS name, sent as the server name,
// or its IP address). There is no way to switch that off. Everything runs on the stream's executor.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/system/error_code.hpp>

namespace qzr::shared::crypto {

// Whom the client trusts.
struct TlsTrust {
    // A PEM file of the certificate authorities to trust in place of the system's; empty: the system's.
    std::filesystem::path CertificateAuthorities;
};

// The settings shared by the streams of one client: the trusted authorities, TLS 1.2 at least.
class TlsClientContext {
public:
    // None, with the reason in `error`, when the trusted certificates cannot be read.
    static std::shared_ptr<TlsClientContext> Create(const TlsTrust& trust, std::string& error);
    ~TlsClientContext();

    struct Impl;
    Impl& Native() { return *_impl; }

private:
    TlsClientContext();
    std::unique_ptr<Impl> _impl;
};

class TlsClientStream {
public:
    using executor_type = boost::asio::any_io_executor;
    using next_layer_type = boost::beast::tcp_stream;
    using Transferred = std::function<void(boost::system::error_code, std::size_t)>;
    // The error, and for a failed handshake the reason in words (the certificate check's own).
    using Finished = std::function<void(boost::system::error_code, std::string reason)>;

    TlsClientStream(executor_type executor, std::shared_ptr<TlsClientContext> context);
    ~TlsClientStream();
    TlsClientStream(const TlsClientStream&) = delete;
    TlsClientStream& operator=(const TlsClientStream&) = delete;

    executor_type get_executor() noexcept;
    // Connect this first.
    next_layer_type& next_layer();
    // After the TCP connection: the handshake for `host`.
    void AsyncHandshake(const std::string& host, Finished done);
    // Ends TLS with its close notice (errors of a peer that went first are not reported).
    void AsyncShutdown(std::function<void(boost::system::error_code)> done);

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::mutable_buffer buffer) { ReadSome(buffer, Complete(std::move(handler))); },
            token, First<boost::asio::mutable_buffer>(buffers));
    }
    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::const_buffer buffer) { WriteSome(buffer, Complete(std::move(handler))); },
            token, First<boost::asio::const_buffer>(buffers));
    }

private:
    // A read or write may move fewer bytes than offered: each moves those of the first non-empty buffer.
    template <class Buffer, class Buffers>
    static Buffer First(const Buffers& buffers) {
        for (auto at = boost::asio::buffer_sequence_begin(buffers); at != boost::asio::buffer_sequence_end(buffers);
             ++at) {
            Buffer buffer(*at);
            if (buffer.size() != 0) {
                return buffer;
            }
        }
        return Buffer();
    }
    // The caller's handler, completed on its own executor.
    template <class Handler>
    Transferred Complete(Handler handler) {
        auto held = std::make_shared<Handler>(std::move(handler));
        return [held, executor = get_executor()](boost::system::error_code error, std::size_t bytes) {
            auto target = boost::asio::get_associated_executor(*held, executor);
            boost::asio::dispatch(target, boost::beast::bind_front_handler(std::move(*held), error, bytes));
        };
    }
    void ReadSome(boost::asio::mutable_buffer buffer, Transferred done);
    void WriteSome(boost::asio::const_buffer buffer, Transferred done);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// How a web socket over the stream ends its connection (found by Boost.Beast by argument lookup).
void teardown(boost::beast::role_type role, TlsClientStream& stream, boost::system::error_code& error);
void AsyncTeardown(TlsClientStream& stream, std::function<void(boost::system::error_code)> done);
template <class Handler>
void async_teardown(boost::beast::role_type, TlsClientStream& stream, Handler&& handler) {
    auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    AsyncTeardown(stream, [held, executor = stream.get_executor()](boost::system::error_code error) {
        auto target = boost::asio::get_associated_executor(*held, executor);
        boost::asio::dispatch(target, boost::beast::bind_front_handler(std::move(*held), error));
    });
}

}  // namespace qzr::shared::crypto

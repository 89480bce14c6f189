#pragma once

// A TLS client stream over TCP for Boost.Asio and Boost.Beast: an asynchronous read and write stream, so an
// HTTP exchange or a web socket runs over it; its next layer is the TCP stream, which connects it and keeps
// its time limits. The TLS itself is the crypto library's client session (the certificate always checked
// against the host). One read and one write may be under way at a time, all on the stream's executor.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/system/error_code.hpp>

#include "shared/crypto/TlsClientSession.h"

namespace qzr::remote::signalling {

class TlsStream {
public:
    using executor_type = boost::asio::any_io_executor;
    using next_layer_type = boost::beast::tcp_stream;
    using Transferred = std::function<void(boost::system::error_code, std::size_t)>;
    using Ended = std::function<void(boost::system::error_code)>;
    // The error, and for a failed handshake the reason in words.
    using Finished = std::function<void(boost::system::error_code, std::string reason)>;

    TlsStream(executor_type executor, shared::crypto::TlsTrust trust);
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    executor_type get_executor() noexcept { return _tcp.get_executor(); }
    // Connect this first.
    next_layer_type& next_layer() { return _tcp; }
    // After the TCP connection: the handshake for `host`.
    void AsyncHandshake(const std::string& host, Finished done);
    // The close notice, then the TCP connection closed.
    void AsyncShutdown(Ended done);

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
    // The caller's handler, run on its own executor and never inside the call that started it.
    template <class Handler>
    Transferred Complete(Handler handler) {
        auto held = std::make_shared<Handler>(std::move(handler));
        return [held, executor = get_executor()](boost::system::error_code error, std::size_t bytes) {
            auto target = boost::asio::get_associated_executor(*held, executor);
            boost::asio::post(target, boost::beast::bind_front_handler(std::move(*held), error, bytes));
        };
    }
    void ReadSome(boost::asio::mutable_buffer buffer, Transferred done);
    void WriteSome(boost::asio::const_buffer buffer, Transferred done);
    void Handshake(Finished done);
    // Sends what the session has to send; `sent` (may be empty) hears once that and all before it is written.
    void Send(Ended sent);
    void WriteNext();
    // Reads encrypted bytes from the server into the session.
    void Receive(Ended received);
    boost::system::error_code SessionFailed();

    boost::beast::tcp_stream _tcp;
    shared::crypto::TlsTrust _trust;
    std::unique_ptr<shared::crypto::TlsClientSession> _session;
    std::array<char, 16384> _incoming{};
    struct Pending {
        std::string Bytes;
        Ended Sent;
    };
    std::deque<Pending> _outgoing;
    bool _writing = false;
};

// How a web socket over the stream ends its connection (found by Boost.Beast by argument lookup).
void teardown(boost::beast::role_type role, TlsStream& stream, boost::system::error_code& error);
template <class Handler>
void async_teardown(boost::beast::role_type, TlsStream& stream, Handler&& handler) {
    auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    stream.AsyncShutdown([held, executor = stream.get_executor()](boost::system::error_code error) {
        auto target = boost::asio::get_associated_executor(*held, executor);
        boost::asio::post(target, boost::beast::bind_front_handler(std::move(*held), error));
    });
}

}  // namespace qzr::remote::signalling

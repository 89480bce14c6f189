/*
 * Drives a TLS session by carrying its bytes to and from TCP: Receive feeds it what the server
 * sent, and Send queues what it has produced. AsyncHandshake creates the session, so it comes
 * first; before that, reads and writes report not_connected. Handshake and ReadSome repeat
 * themselves from Receive's callback until the session needs no more input. All output passes
 * through one queue with one write at a time, which keeps the encrypted bytes in order. The
 * callbacks hold a plain pointer to the stream, so it must outlive pending operations.
 */
#include "remote/signalling/TlsStream.h"

#include <boost/asio/write.hpp>

namespace qzr::remote::signalling {

using boost::system::error_code;
using Status = shared::crypto::TlsClientSession::Status;

TlsStream::TlsStream(executor_type executor, shared::crypto::TlsTrust trust)
    : _tcp(std::move(executor)), _trust(std::move(trust)) {}

// One general code stands for any failure of the session; for a handshake the details travel in
// the reason text.
error_code TlsStream::SessionFailed() {
    return boost::system::errc::make_error_code(boost::system::errc::protocol_error);
}

void TlsStream::AsyncHandshake(const std::string& host, Finished done) {
    std::string error;
    _session = shared::crypto::TlsClientSession::Create(_trust, host, error);
    if (!_session) {
        // Posted rather than called, so `done` does not run inside the caller's own call.
        boost::asio::post(get_executor(), [done = std::move(done), error, code = SessionFailed()] { done(code, error); });
        return;
    }
    Handshake(std::move(done));
}

// One round of the handshake. What the session produced is sent before waiting for input, because
// the server can only answer what it has received. Even after Done the last output is written
// before success is reported.
void TlsStream::Handshake(Finished done) {
    const Status status = _session->Handshake();
    if (status == Status::Failed || status == Status::Closed) {
        // The result of this last send is ignored, so the caller gets the handshake's own reason
        // and not a later write error.
        const std::string reason =
            status == Status::Closed ? "the server ended the connection during the handshake" : _session->Failure();
        // What the session has to say (its alert) still goes out.
        Send([done = std::move(done), reason, code = SessionFailed()](error_code) { done(code, reason); });
        return;
    }
    Send([this, status, done = std::move(done)](error_code error) mutable {
        if (error) {
            return done(error, error.message());
        }
        if (status == Status::Done) {
            return done({}, {});
        }
        Receive([this, done = std::move(done)](error_code error) mutable {
            if (error) {
                return done(error, error == boost::asio::error::eof
                                       ? "the server ended the connection during the handshake"
                                       : error.message());
            }
            Handshake(std::move(done));
        });
    });
}

// Calling `done` directly is fine here: Complete wraps the caller's handler so that it is posted.
// The buffer's memory must stay valid until then, since the read may be repeated after more input.
void TlsStream::ReadSome(boost::asio::mutable_buffer buffer, Transferred done) {
    if (!_session) {
        return done(boost::asio::error::not_connected, 0);
    }
    // An empty read succeeds at once; it must not wait for data from the server.
    if (buffer.size() == 0) {
        return done({}, 0);
    }
    std::size_t read = 0;
    switch (_session->Read(static_cast<char*>(buffer.data()), buffer.size(), read)) {
        case Status::Done:
            // Reading may have made something to answer (a key update).
            Send({});
            return done({}, read);
        // One read from TCP may bring only part of a record, so this can repeat several times
        // before any plain bytes come out.
        case Status::NeedsInput:
            Send({});
            return Receive([this, buffer, done = std::move(done)](error_code error) mutable {
                if (error) {
                    return done(error, 0);
                }
                ReadSome(buffer, std::move(done));
            });
        case Status::Closed:
            // The session's orderly end is reported as eof, the usual end of stream for Asio
            // readers.
            return done(boost::asio::error::eof, 0);
        case Status::Failed:
            return done(SessionFailed(), 0);
    }
}

void TlsStream::WriteSome(boost::asio::const_buffer buffer, Transferred done) {
    if (!_session) {
        return done(boost::asio::error::not_connected, 0);
    }
    if (_session->Write(static_cast<const char*>(buffer.data()), buffer.size()) != Status::Done) {
        return done(SessionFailed(), 0);
    }
    // The count is that of the plain bytes taken, not of the larger encrypted output, and is
    // reported only after the output is written.
    Send([size = buffer.size(), done = std::move(done)](error_code error) { done(error, error ? 0 : size); });
}

void TlsStream::AsyncShutdown(Ended done) {
    if (_session) {
        _session->Shutdown();
    }
    // The callback takes its place in the queue even when there are no bytes, so the socket closes
    // after the writes queued before it. Errors from closing are dropped; `done` hears the result
    // of the write.
    Send([this, done = std::move(done)](error_code error) {
        error_code ignored;
        _tcp.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        _tcp.socket().close(ignored);
        done(error);
    });
}

void TlsStream::Send(Ended sent) {
    std::string bytes = _session ? _session->TakeOutput() : std::string();
    // Without bytes and without a callback there is nothing to do; a callback alone is still
    // queued, to be heard after the earlier writes.
    if (bytes.empty() && !sent) {
        return;
    }
    _outgoing.push_back({std::move(bytes), std::move(sent)});
    WriteNext();
}

// The entry stays at the front while it is written because the write refers to its bytes; adding
// to the end of a deque does not move them. `_writing` keeps a second async_write from mixing its
// bytes with those of the first.
void TlsStream::WriteNext() {
    if (_writing || _outgoing.empty()) {
        return;
    }
    _writing = true;
    boost::asio::async_write(_tcp, boost::asio::buffer(_outgoing.front().Bytes),
                             [this](error_code error, std::size_t) {
                                 // The callback is taken out and `_writing` cleared before it
                                 // runs, so it may call Send itself. If that starts a write, the
                                 // WriteNext at the end finds `_writing` set and returns.
                                 Ended sent = std::move(_outgoing.front().Sent);
                                 _outgoing.pop_front();
                                 _writing = false;
                                 if (error) {
                                     // Nothing after a failed write reaches the server either.
                                     auto dropped = std::move(_outgoing);
                                     // The queue is emptied before any callback runs, so whatever
                                     // a callback sends goes into a fresh queue and not among the
                                     // dropped entries, which hear the error in their old order.
                                     _outgoing.clear();
                                     if (sent) {
                                         sent(error);
                                     }
                                     for (Pending& pending : dropped) {
                                         if (pending.Sent) {
                                             pending.Sent(error);
                                         }
                                     }
                                     return;
                                 }
                                 if (sent) {
                                     sent({});
                                 }
                                 WriteNext();
                             });
}

// All reads share `_incoming`, so only one may be pending. On an error the session gets no input,
// and the caller decides what the error means.
void TlsStream::Receive(Ended received) {
    _tcp.async_read_some(boost::asio::buffer(_incoming), [this, received = std::move(received)](error_code error,
                                                                                                std::size_t bytes) {
        if (!error) {
            _session->Input(_incoming.data(), bytes);
        }
        received(error);
    });
}

// Ends the TCP connection directly and reports only the shutdown's error; the close notice belongs
// to AsyncShutdown, which async_teardown uses.
void teardown(boost::beast::role_type, TlsStream& stream, error_code& error) {
    stream.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    error_code ignored;
    stream.next_layer().socket().close(ignored);
}

}  // namespace qzr::remote::signalling

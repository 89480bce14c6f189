#include "remote/signalling/HubConnection.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <variant>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "remote/signalling/HubMessages.h"
#include "remote/signalling/TlsStream.h"

namespace qzr::remote::signalling {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;
using PlainStream = beast::tcp_stream;
using SecureStream = TlsStream;
using PlainSocket = websocket::stream<PlainStream>;
using SecureSocket = websocket::stream<SecureStream>;

const char* ToString(HubConnectionState state) {
    switch (state) {
        case HubConnectionState::Initial:
            return "Initial";
        case HubConnectionState::Connecting:
            return "Connecting";
        case HubConnectionState::Connected:
            return "Connected";
        case HubConnectionState::Closing:
            return "Closing";
        case HubConnectionState::Closed:
            return "Closed";
    }
    return "Unknown";
}

namespace {

// The longest message believed from the hub.
constexpr std::size_t kMaxMessageBytes = 4 << 20;
constexpr std::chrono::seconds kConnectLimit{10};
constexpr std::chrono::seconds kPingInterval{5};
std::atomic<int> gNextNumber{1};

struct Address {
    std::string Host;
    std::string Port;
    std::string Target;  // path and query
    bool Secure = false;
};

std::optional<Address> ParseAddress(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return std::nullopt;
    }
    std::string name = url.substr(0, scheme);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    Address address;
    if (name == "https" || name == "wss") {
        address.Secure = true;
    } else if (name != "http" && name != "ws") {
        return std::nullopt;
    }
    std::string rest = url.substr(scheme + 3);
    const std::size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    address.Target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (address.Target.front() == '?') {
        address.Target.insert(address.Target.begin(), '/');
    }
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        address.Host = authority.substr(0, colon);
        address.Port = authority.substr(colon + 1);
    } else {
        address.Host = authority;
        address.Port = address.Secure ? "443" : "80";
    }
    if (address.Host.size() > 2 && address.Host.front() == '[') {
        address.Host = address.Host.substr(1, address.Host.size() - 2);
    }
    if (address.Host.empty()) {
        return std::nullopt;
    }
    return address;
}

std::string Text(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string HubInvocationMessage(const std::string& target, const Json& arguments,
                                 const std::optional<std::string>& invocationId) {
    Json message = Json::object();
    message["type"] = 1;
    if (invocationId) {
        message["invocationId"] = *invocationId;
    }
    message["target"] = target;
    message["arguments"] = arguments.is_array() ? arguments : Json::array({arguments});
    return message.dump() + HubRecordSeparator;
}

struct HubConnection::Impl : std::enable_shared_from_this<HubConnection::Impl> {
    struct Call {
        OutcomeHandler Done;
        std::unique_ptr<asio::steady_timer> Timer;
        bool OneWay = false;
    };

    Impl(std::string url, HubAuthenticationProvider authentication, HubTls tls)
        : Url(std::move(url)),
          Authentication(std::move(authentication)),
          TlsOptions(std::move(tls)),
          Number(gNextNumber++),
          Strand(asio::make_strand(Io)),
          Resolver(Strand),
          PingTimer(Strand),
          Work(asio::make_work_guard(Io)) {}
    // The thread may hold the last reference when its owner stopped it from one of its own handlers.
    ~Impl() {
        if (Thread.joinable()) {
            Thread.detach();
        }
    }

    // Connection set-up -------------------------------------------------------------------------------
    void Begin() {
        const auto address = ParseAddress(Url);
        if (!address) {
            return Fail("The hub address " + Url + " is no http, https, ws or wss address");
        }
        Where = *address;
        SetState(HubConnectionState::Connecting);
        Resolver.async_resolve(
            Where.Host, Where.Port,
            [self = shared_from_this()](beast::error_code error, tcp::resolver::results_type results) {
                if (error) {
                    return self->Fail("Cannot resolve " + self->Where.Host + ": " + error.message());
                }
                self->Endpoints = results;
                self->Negotiate();
            });
    }

    shared::crypto::TlsTrust Trust() const { return {TlsOptions.CertificateAuthorities}; }

    // The TLS handshake on a secure stream, with the certificate checked against the host name; a plain
    // stream goes on at once.
    template <class Next>
    void SecureHandshake(PlainStream&, Next next) {
        next();
    }
    template <class Next>
    void SecureHandshake(SecureStream& stream, Next next) {
        stream.AsyncHandshake(Where.Host, [self = shared_from_this(), next](beast::error_code error,
                                                                             std::string reason) mutable {
            if (error) {
                return self->Fail("The TLS handshake with the hub at " + self->Url + " failed: " + reason);
            }
            next();
        });
    }

    void Negotiate() {
        if (Where.Secure) {
            Http.emplace(std::in_place_type<SecureStream>, Strand, Trust());
        } else {
            Http.emplace(std::in_place_type<PlainStream>, Strand);
        }
        beast::tcp_stream& lowest =
            std::visit([](auto& stream) -> beast::tcp_stream& { return beast::get_lowest_layer(stream); }, *Http);
        lowest.expires_after(kConnectLimit);
        lowest.async_connect(Endpoints, [self = shared_from_this()](beast::error_code error, const tcp::endpoint&) {
            if (error) {
                return self->Fail("Cannot connect to " + self->Url + ": " + error.message());
            }
            std::visit([&self](auto& stream) { self->SecureHandshake(stream, [self] { self->SendNegotiation(); }); },
                       *self->Http);
        });
    }

    void SendNegotiation() {
        std::string path = Where.Target;
        const std::size_t query = path.find('?');
        std::string tail;
        if (query != std::string::npos) {
            tail = "&" + path.substr(query + 1);
            path.erase(query);
        }
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        Request = {http::verb::post, path + "/negotiate?negotiateVersion=1" + tail, 11};
        Request.set(http::field::host, Where.Host + ":" + Where.Port);
        Request.set(http::field::content_type, "text/plain;charset=UTF-8");
        std::vector<std::pair<std::string, std::string>> headers;
        Authentication.PrepareRequest(headers);
        for (const auto& [name, value] : headers) {
            Request.set(name, value);
        }
        Request.prepare_payload();
        std::visit(
            [self = shared_from_this()](auto& stream) {
                http::async_write(stream, self->Request, [self, &stream](beast::error_code error, std::size_t) {
                    if (error) {
                        return self->Fail("Cannot negotiate with " + self->Url + ": " + error.message());
                    }
                    self->Parser.emplace();
                    self->Parser->body_limit(kMaxMessageBytes);
                    http::async_read(stream, self->Buffer, *self->Parser,
                                     [self](beast::error_code error, std::size_t) { self->Negotiated(error); });
                });
            },
            *Http);
    }

    void Negotiated(beast::error_code error) {
        if (error) {
            return Fail("Cannot negotiate with " + Url + ": " + error.message());
        }
        const auto& response = Parser->get();
        CloseHttp();
        if (response.result_int() != 200) {
            return Fail("The hub refused the negotiation: HTTP " + std::to_string(response.result_int()));
        }
        const Json body = Json::parse(response.body(), nullptr, false);
        if (!body.is_object()) {
            return Fail("The hub's negotiation answer is no JSON object");
        }
        if (!Text(body, "error").empty()) {
            return Fail("The hub refused the negotiation: " + Text(body, "error"));
        }
        std::string id = Text(body, "connectionToken");
        if (id.empty()) {
            id = Text(body, "connectionId");
        }
        std::string target = Where.Target;
        target += (target.find('?') == std::string::npos ? "?" : "&");
        target += "id=" + id;
        // The token travels in the query of the socket's address.
        const std::string prepared = Authentication.PrepareUri(std::string(Where.Secure ? "wss://" : "ws://") +
                                                               Where.Host + ":" + Where.Port + target);
        if (const auto address = ParseAddress(prepared)) {
            target = address->Target;
        }
        Buffer.clear();
        if (Where.Secure) {
            Socket.emplace(std::in_place_type<SecureSocket>, Strand, Trust());
        } else {
            Socket.emplace(std::in_place_type<PlainSocket>, Strand);
        }
        std::visit(
            [self = shared_from_this(), target](auto& socket) {
                beast::get_lowest_layer(socket).expires_after(kConnectLimit);
                beast::get_lowest_layer(socket).async_connect(
                    self->Endpoints, [self, target, &socket](beast::error_code error, const tcp::endpoint&) {
                        if (error) {
                            return self->Fail("Cannot connect to " + self->Url + ": " + error.message());
                        }
                        self->SecureHandshake(socket.next_layer(), [self, target, &socket] {
                            beast::get_lowest_layer(socket).expires_never();
                            socket.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
                            socket.read_message_max(kMaxMessageBytes);
                            socket.text(true);
                            socket.async_handshake(self->Where.Host + ":" + self->Where.Port, target,
                                                   [self](beast::error_code error) {
                                                       if (error) {
                                                           return self->Fail("The hub's web socket refused: " +
                                                                             error.message());
                                                       }
                                                       self->Handshake();
                                                   });
                        });
                    });
            },
            *Socket);
    }

    void CloseHttp() {
        if (!Http) {
            return;
        }
        beast::error_code ignored;
        tcp::socket& socket =
            std::visit([](auto& stream) -> tcp::socket& { return beast::get_lowest_layer(stream).socket(); }, *Http);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    void Handshake() {
        Outbox.push_back(std::string(R"({"protocol":"json","version":1})") + HubRecordSeparator);
        Write();
        Read();
    }

    // Messages ----------------------------------------------------------------------------------------
    void Read() {
        std::visit(
            [self = shared_from_this()](auto& socket) {
                socket.async_read(self->Buffer, [self](beast::error_code error, std::size_t) { self->Received(error); });
            },
            *Socket);
    }

    void Received(beast::error_code error) {
        if (error) {
            return Lost(error == websocket::error::closed ? std::string()
                                                          : "The hub connection broke: " + error.message());
        }
        const bool kept = Incoming.Append(beast::buffers_to_string(Buffer.data()));
        Buffer.consume(Buffer.size());
        if (!kept) {
            return Lost("The hub sent a message longer than " + std::to_string(kMaxMessageBytes) + " bytes");
        }
        // A handler may drop the last outside reference to this connection.
        const auto keep = shared_from_this();
        while (const auto message = Incoming.Next()) {
            Take(*message);
        }
        if (CurrentState == HubConnectionState::Connected) {
            Read();
        }
    }

    void Take(std::string_view text) {
        std::optional<HubMessage> message = ReadHubMessage(text);
        if (!message) {
            return Lost("The hub sent a message that is no JSON object");
        }
        if (!HandshakeDone) {
            HandshakeDone = true;
            if (message->Error) {
                return Fail("The hub refused the protocol: " + *message->Error);
            }
            SetState(HubConnectionState::Connected);
            SchedulePing();
            if (auto handler = Take(Connected)) {
                handler(true, {});
            }
            return;
        }
        if (message->Type == 1) {
            const std::string& target = message->Target;
            std::function<void(const Json&)> handler;
            {
                std::lock_guard lock(Mutex);
                for (const auto& [name, registered] : Handlers) {
                    if (name.size() == target.size() &&
                        std::equal(name.begin(), name.end(), target.begin(), [](char a, char b) {
                            return std::tolower(static_cast<unsigned char>(a)) ==
                                   std::tolower(static_cast<unsigned char>(b));
                        })) {
                        handler = registered;
                    }
                }
            }
            if (handler) {
                handler(message->Arguments);
            }
        } else if (message->Type == 3) {
            auto call = Calls.find(message->InvocationId);
            if (call == Calls.end()) {
                return;
            }
            Outcome outcome;
            if (message->Error) {
                outcome.Error = std::move(message->Error);
            } else {
                outcome.Result = std::move(message->Result);
            }
            Finish(call, std::move(outcome));
        } else if (message->Type == 7) {
            Lost(message->Error ? "The hub closed the connection: " + *message->Error : std::string());
        }
    }

    void SchedulePing() {
        PingTimer.expires_after(kPingInterval);
        PingTimer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (error || self->CurrentState != HubConnectionState::Connected) {
                return;
            }
            self->Outbox.push_back(std::string(R"({"type":6})") + HubRecordSeparator);
            self->Write();
            self->SchedulePing();
        });
    }

    void Write() {
        if (Writing || Outbox.empty() || !Socket) {
            return;
        }
        Writing = true;
        std::visit([self = shared_from_this()](auto& socket) { socket.async_write(asio::buffer(self->Outbox.front()), [self](beast::error_code error, std::size_t) { self->Written(error); }); }, *Socket);
    }

    void Written(beast::error_code error) {
        const auto keep = shared_from_this();
        Writing = false;
        Outbox.pop_front();
        std::optional<std::string> sent;
        if (!SentIds.empty()) {
            sent = SentIds.front();
            SentIds.pop_front();
        }
        if (sent && !sent->empty()) {
            if (auto call = Calls.find(*sent); call != Calls.end() && call->second.OneWay) {
                Outcome outcome;
                if (error) {
                    outcome.Error = error.message();
                } else {
                    outcome.Result = Json(nullptr);
                }
                Finish(call, std::move(outcome));
            }
        }
        if (error) {
            return Lost("Cannot write to the hub: " + error.message());
        }
        Write();
    }

    void Queue(const std::string& target, Json arguments, std::chrono::milliseconds limit,
               OutcomeHandler done, bool oneWay) {
        asio::post(Strand, [self = shared_from_this(), target, arguments = std::move(arguments), limit,
                            done = std::move(done), oneWay]() mutable {
            if (self->CurrentState != HubConnectionState::Connected) {
                Outcome outcome;
                outcome.Error = std::string("The hub connection is ") + ToString(self->CurrentState);
                if (done) {
                    done(std::move(outcome));
                }
                return;
            }
            const std::string id = std::to_string(self->NextInvocation++);
            Call call;
            call.Done = std::move(done);
            call.OneWay = oneWay;
            call.Timer = std::make_unique<asio::steady_timer>(self->Strand);
            call.Timer->expires_after(limit);
            call.Timer->async_wait([weak = std::weak_ptr<Impl>(self), id](beast::error_code error) {
                auto owner = weak.lock();
                if (error || !owner) {
                    return;
                }
                if (auto pending = owner->Calls.find(id); pending != owner->Calls.end()) {
                    Outcome outcome;
                    outcome.TimedOut = true;
                    owner->Finish(pending, std::move(outcome));
                }
            });
            self->Calls.emplace(id, std::move(call));
            self->Outbox.push_back(
                HubInvocationMessage(target, arguments, oneWay ? std::nullopt : std::optional(id)));
            // Writes complete in order; each remembers which one-way call it carries.
            while (self->SentIds.size() + 1 < self->Outbox.size()) {
                self->SentIds.push_back({});
            }
            self->SentIds.push_back(oneWay ? id : std::string());
            self->Write();
        });
    }

    void Finish(std::map<std::string, Call>::iterator call, Outcome outcome) {
        OutcomeHandler done = std::move(call->second.Done);
        if (call->second.Timer) {
            call->second.Timer->cancel();
        }
        Calls.erase(call);
        if (done && !Detached) {
            done(std::move(outcome));
        }
    }

    // Ends ---------------------------------------------------------------------------------------------
    template <class Handler>
    Handler Take(Handler& handler) {
        std::lock_guard lock(Mutex);
        if (Detached) {
            return {};
        }
        Handler taken = std::move(handler);
        handler = nullptr;
        return taken;
    }

    void Fail(const std::string& error) {
        SetState(HubConnectionState::Closed);
        CloseEverything();
        if (auto handler = Take(Connected)) {
            handler(false, error);
        }
    }

    void Lost(const std::string& error) {
        if (CurrentState == HubConnectionState::Closed || CurrentState == HubConnectionState::Closing) {
            return;
        }
        if (!HandshakeDone || CurrentState != HubConnectionState::Connected) {
            return Fail(error.empty() ? "The hub closed the connection" : error);
        }
        SetState(HubConnectionState::Closed);
        CloseEverything();
        std::function<void(std::string)> onError;
        std::function<void()> onClosed;
        {
            std::lock_guard lock(Mutex);
            if (!Detached) {
                onError = ErrorHandler;
                onClosed = ClosedHandler;
            }
        }
        if (!error.empty() && onError) {
            onError(error);
        }
        if (onClosed) {
            onClosed();
        }
    }

    void CloseEverything() {
        PingTimer.cancel();
        Resolver.cancel();
        CloseHttp();
        if (Socket) {
            beast::error_code ignored;
            std::visit([&ignored](auto& socket) { beast::get_lowest_layer(socket).socket().close(ignored); },
                       *Socket);
        }
        auto calls = std::move(Calls);
        Calls.clear();
        for (auto& [id, call] : calls) {
            if (call.Timer) {
                call.Timer->cancel();
            }
            Outcome outcome;
            outcome.Error = "The hub connection closed";
            if (call.Done && !Detached) {
                call.Done(std::move(outcome));
            }
        }
    }

    void SetState(HubConnectionState state) {
        CurrentState = state;
        PublicState = state;
    }

    std::string Url;
    HubAuthenticationProvider Authentication;
    HubTls TlsOptions;
    int Number;
    asio::io_context Io;
    asio::strand<asio::io_context::executor_type> Strand;
    tcp::resolver Resolver;
    asio::steady_timer PingTimer;
    asio::executor_work_guard<asio::io_context::executor_type> Work;
    std::optional<std::variant<PlainStream, SecureStream>> Http;
    std::optional<std::variant<PlainSocket, SecureSocket>> Socket;
    tcp::resolver::results_type Endpoints;
    Address Where;
    http::request<http::string_body> Request;
    std::optional<http::response_parser<http::string_body>> Parser;
    beast::flat_buffer Buffer;
    HubRecordReader Incoming{kMaxMessageBytes};
    std::deque<std::string> Outbox;
    std::deque<std::string> SentIds;
    bool Writing = false;
    bool HandshakeDone = false;
    std::map<std::string, Call> Calls;
    long NextInvocation = 1;
    HubConnectionState CurrentState = HubConnectionState::Initial;
    std::atomic<HubConnectionState> PublicState{HubConnectionState::Initial};

    std::mutex Mutex;
    bool Detached = false;
    std::map<std::string, std::function<void(const Json&)>> Handlers;
    std::function<void(bool, std::string)> Connected;
    std::function<void(std::string)> ErrorHandler;
    std::function<void()> ClosedHandler;
    std::thread Thread;
};

HubConnection::HubConnection(std::string url, HubAuthenticationProvider authentication, HubTls tls)
    : _url(std::move(url)), _impl(std::make_shared<Impl>(_url, std::move(authentication), std::move(tls))) {}

HubConnection::~HubConnection() {
    Stop();
}

void HubConnection::On(const std::string& target, std::function<void(const Json&)> handler) {
    std::lock_guard lock(_impl->Mutex);
    _impl->Handlers[target] = std::move(handler);
}

void HubConnection::SetConnectedHandler(std::function<void(bool, std::string)> handler) {
    std::lock_guard lock(_impl->Mutex);
    _impl->Connected = std::move(handler);
}

void HubConnection::SetErrorHandler(std::function<void(std::string)> handler) {
    std::lock_guard lock(_impl->Mutex);
    _impl->ErrorHandler = std::move(handler);
}

void HubConnection::SetClosedHandler(std::function<void()> handler) {
    std::lock_guard lock(_impl->Mutex);
    _impl->ClosedHandler = std::move(handler);
}

void HubConnection::DetachHandlers() {
    std::lock_guard lock(_impl->Mutex);
    _impl->Detached = true;
    _impl->Handlers.clear();
    _impl->Connected = nullptr;
    _impl->ErrorHandler = nullptr;
    _impl->ClosedHandler = nullptr;
}

void HubConnection::Start() {
    if (_impl->Thread.joinable()) {
        return;
    }
    asio::post(_impl->Strand, [impl = _impl] { impl->Begin(); });
    _impl->Thread = std::thread([impl = _impl] { impl->Io.run(); });
}

void HubConnection::Invoke(const std::string& target, Json arguments, std::chrono::milliseconds limit,
                           OutcomeHandler done) {
    _impl->Queue(target, std::move(arguments), limit, std::move(done), false);
}

void HubConnection::Send(const std::string& target, Json arguments, std::chrono::milliseconds limit,
                         OutcomeHandler done) {
    _impl->Queue(target, std::move(arguments), limit, std::move(done), true);
}

void HubConnection::Stop() {
    if (!_impl) {
        return;
    }
    asio::post(_impl->Strand, [impl = _impl] {
        const bool open = impl->Socket && impl->CurrentState == HubConnectionState::Connected;
        impl->SetState(HubConnectionState::Closing);
        impl->Work.reset();
        if (!open) {
            impl->SetState(HubConnectionState::Closed);
            impl->CloseEverything();
            return;
        }
        // A close frame first, as the hub expects; a hub that does not answer within the socket's own
        // time-out is cut off all the same.
        impl->PingTimer.cancel();
        std::visit(
            [impl](auto& socket) {
                socket.async_close(websocket::close_code::normal, [impl](beast::error_code) {
                    impl->SetState(HubConnectionState::Closed);
                    impl->CloseEverything();
                });
            },
            *impl->Socket);
    });
    if (_impl->Thread.joinable()) {
        if (_impl->Thread.get_id() == std::this_thread::get_id()) {
            _impl->Thread.detach();
        } else {
            _impl->Thread.join();
        }
    }
}

HubConnectionState HubConnection::State() const {
    return _impl->PublicState.load();
}

int HubConnection::Number() const {
    return _impl->Number;
}

}  // namespace qzr::remote::signalling

/*
 * Builds the chat widget and keeps at most one hub connection under it. Start and the retry timer
 * both lead to Reconnect, which closes the old connection, asks the token source again, wires the
 * handlers and opens the next connection. Hub events are queued to the widget's thread, where each
 * is checked against `_generation` before it may touch the widget. `_running` decides whether a
 * failure leads to another attempt, and `_failedAttempts` how long that attempt waits. A second
 * timer keeps the state label up to date.
 */
#include "remote/ui/ChatHub.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <random>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "platform/auth/AuthenticationDomain.h"
#include "platform/auth/IAuthenticationManager.h"
#include "remote/signalling/HubConnection.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {

using signalling::HubConnection;
using signalling::HubConnectionState;

namespace {

constexpr std::chrono::milliseconds kSendLimit{5000};

// Reads one argument of a hub call as text. A missing one gives an empty string, and a value that
// is no string gives its JSON text: ["user7", 42] reads as "user7" and "42".
std::string TextAt(const signalling::Json& arguments, std::size_t index) {
    if (!arguments.is_array() || arguments.size() <= index) {
        return {};
    }
    const auto& value = arguments[index];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

ChatHub::ChatHub(QWidget* parent) : QWidget(parent) {
    setObjectName("ChatHub");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    State = new QLabel(this);
    State->setObjectName("ChatState");
    State->setTextFormat(Qt::PlainText);
    Messages = new QPlainTextEdit(this);
    Messages->setObjectName("ChatMessages");
    Messages->setReadOnly(true);
    // Past 1000 blocks Qt drops the oldest, so a chat left open for long does not grow without
    // bound.
    Messages->setMaximumBlockCount(1000);
    auto* row = new QHBoxLayout();
    InputField = new QLineEdit(this);
    InputField->setObjectName("ChatInput");
    shell::BindPlaceholder(InputField, &shell::ScriptLocalization::Remote_Workflow::TXT_Message);
    SubmitInput = new QPushButton(this);
    shell::BindText(SubmitInput, &shell::ScriptLocalization::Remote_Workflow::TXT_Send);
    SubmitInput->setObjectName("ChatSend");
    row->addWidget(InputField, 1);
    row->addWidget(SubmitInput);
    layout->addWidget(State);
    layout->addWidget(Messages, 1);
    layout->addLayout(row);

    // Wired once, whatever the number of connections: each sends over the one open now.
    connect(SubmitInput, &QPushButton::clicked, this, [this] { Submit(); });
    // Return and the keypad's Enter; leaving the field otherwise sends nothing.
    connect(InputField, &QLineEdit::returnPressed, this, [this] {
        Submit();
        InputField->setFocus(Qt::OtherFocusReason);
        InputField->activateWindow();
    });

    // One shot makes at most one attempt. A shot that finds the connection open or still being set
    // up does nothing; if that connection fails later, OnFailed starts the timer anew. The failure
    // is counted before Reconnect, so that the wait Reconnect starts is already the longer one.
    _wait.setSingleShot(true);
    connect(&_wait, &QTimer::timeout, this, [this] {
        if (_running && (!_hub || _hub->State() == HubConnectionState::Closed)) {
            ++_failedAttempts;
            Reconnect();
        }
    });
    // The label is polled, since a state such as Closing has no handler here that would redraw it.
    _stateTimer.setInterval(100);
    connect(&_stateTimer, &QTimer::timeout, this, [this] { ShowState(); });
}

ChatHub::~ChatHub() { CloseConnection(); }

void ChatHub::Start(std::string serverAddress, TokenSource token) {
    // Ends the earlier connection and its pending wait before the address and token are replaced.
    // It also clears `_running`, which therefore has to be set again below.
    Stop();
    _serverAddress = std::move(serverAddress);
    _token = std::move(token);
    std::random_device seed;
    std::mt19937 draw(seed());
    _userName = "user" + std::to_string(std::uniform_int_distribution<int>(0, 999)(draw));
    _running = true;
    _failedAttempts = 0;
    _stateTimer.start();
    Reconnect();
}

void ChatHub::Stop() {
    // Cleared before the connection is closed: OnFailed and the timer start nothing more once this
    // is false.
    _running = false;
    _wait.stop();
    CloseConnection();
    ShowState();
}

void ChatHub::AppendMessage(const std::string& text) {
    core::Logger().Log("[chatHub]: " + text);
    shell::Statusbar::Register(text, std::nullopt, MessageSeconds, false, false);
}

std::string ChatHub::HubAddress(const std::string& serverAddress) { return serverAddress + "/chatHub"; }

// Doubles `first` once per failed attempt and stops at the limit, so a large count cannot
// overflow. Four failures from 5 s run through 10, 20, 40 and 80 s, which is cut to 60 s. A
// `first` above the limit comes back unchanged: one hour stays one hour.
std::chrono::milliseconds ChatHub::ReconnectDelay(int failedAttempts, std::chrono::milliseconds first) {
    std::chrono::milliseconds delay = first;
    for (int i = 0; i < failedAttempts && delay < LongestReconnectWait; ++i) {
        delay *= 2;
    }
    return std::min(delay, std::max(first, LongestReconnectWait));
}

const char* ChatHub::StateName(int hubConnectionState) {
    switch (static_cast<HubConnectionState>(hubConnectionState)) {
        case HubConnectionState::Initial:
            return "Initial";
        case HubConnectionState::Connecting:
            return "Negotiating";
        case HubConnectionState::Connected:
            return "Connected";
        case HubConnectionState::Closing:
            return "CloseInitiated";
        case HubConnectionState::Closed:
            return "Closed";
    }
    // Reached by a number that matches no enumerator, since the parameter is a plain int.
    return "Closed";
}

void ChatHub::CloseConnection() {
    // The handlers go before the stop, so that ending a connection on purpose is not reported as a
    // failure. Events already queued still carry the old generation, and raising it makes them
    // void.
    if (_hub) {
        _hub->DetachHandlers();
        _hub->Stop();
        _hub.reset();
    }
    ++_generation;
}

// The returned function looks the domain up on each call, so a later attempt can pick up a token
// that was not there before. It holds `manager` by reference, so the manager must outlive the
// function.
ChatHub::TokenSource ChatHub::DomainToken(platform::IAuthenticationManager& manager, std::string serverAddress) {
    return [&manager, serverAddress = std::move(serverAddress)]() -> std::string {
        const auto domain = manager.GetDomainEntry(serverAddress);
        if (!domain || !domain->OidcClient()) {
            return {};
        }
        return domain->OidcClient()->AccessToken().value_or(std::string());
    };
}

void ChatHub::Reconnect() {
    AppendMessage("reconnecting...");
    CloseConnection();
    const std::string token = _token ? _token() : std::string();
    // The refusal counts only when there is a token to send; without one the chat connects to the
    // same address. It ends the loop: `_hub` stays empty and no wait starts until Start is called
    // again.
    if (auto refusal = workflow::WorkflowDataAccess::RefuseAddress(_serverAddress); refusal && !token.empty()) {
        core::Logger().LogError("error: " + *refusal);
        _running = false;
        return;
    }
    _hub = std::make_unique<HubConnection>(HubAddress(_serverAddress),
                                           signalling::HubAuthenticationProvider(token.empty(), token), _tls);
    // Read after CloseConnection has raised it, so the handlers below carry this connection's own
    // number.
    const int generation = _generation;
    QPointer<ChatHub> self(this);
    // Handed to this widget's thread; a message for a widget already gone is dropped by Qt.
    auto post = [self](std::function<void()> work) {
        if (self) {
            QMetaObject::invokeMethod(self.data(), std::move(work), Qt::QueuedConnection);
        }
    };
    _hub->On("ReceiveMessage", [this, post, generation](const signalling::Json& arguments) {
        const std::string text = TextAt(arguments, 0) + ": " + TextAt(arguments, 1);
        post([this, generation, text] {
            if (generation == _generation) {
                Messages->appendPlainText(QString::fromStdString(text));
                AppendMessage(text);
            }
        });
    });
    _hub->SetConnectedHandler([this, post, generation](bool connected, std::string error) {
        post([this, generation, connected, error] {
            if (connected) {
                OnConnected(generation);
            } else {
                OnFailed(generation, error);
            }
        });
    });
    _hub->SetErrorHandler([this, post, generation](std::string error) {
        post([this, generation, error] { OnFailed(generation, error); });
    });
    _hub->SetClosedHandler([this, post, generation] {
        post([this, generation] {
            if (generation == _generation) {
                AppendMessage("closed");
            }
        });
    });
    // The handlers must be set by now, or an early event would be missed. The wait runs from the
    // start of the attempt, not from its failure: if a 5 s wait applies and the attempt fails
    // after 1 s, the next follows about 4 s later.
    _hub->Start();
    _wait.start(ReconnectDelay(_failedAttempts, _firstWait));
    ShowState();
}

void ChatHub::OnConnected(int generation) {
    if (generation != _generation || !_hub) {
        return;
    }
    // A success ends the row of failures, so a later break starts again from the first wait.
    _failedAttempts = 0;
    _hub->Send("SendMessage", signalling::Json::array({_userName, "I connected"}), kSendLimit, {});
    ShowState();
}

// Takes failed attempts and errors on an open connection alike. It does not raise
// `_failedAttempts`; the timer does, so two reports about one connection count once.
void ChatHub::OnFailed(int generation, const std::string& error) {
    if (generation != _generation) {
        return;
    }
    core::Logger().LogError("error: " + error);
    // One loop: an attempt is already waiting, or this starts the wait for the next one.
    if (_running && !_wait.isActive()) {
        _wait.start(ReconnectDelay(_failedAttempts, _firstWait));
    }
    ShowState();
}

// Adds nothing to the list itself: the user's own line shows when the hub pushes it back.
void ChatHub::Submit() {
    if (!_hub || _hub->State() != HubConnectionState::Connected) {
        return;
    }
    _hub->Send("SendMessage", signalling::Json::array({_userName, InputField->text().toStdString()}),
               kSendLimit, {});
}

void ChatHub::ShowState() {
    State->setText(_hub ? StateName(static_cast<int>(_hub->State())) : "");
}

}  // namespace qzr::remote::ui

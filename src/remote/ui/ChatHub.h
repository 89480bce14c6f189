#pragma once

// The live chat of the workflow server: a connection to the server's hub "/chatHub" (negotiated, JSON
// protocol, 5 s pings; over TLS to an https server, whose certificate must be trusted and name its
// host) over which the user sends short messages and sees everyone's. Each message the hub pushes shows
// in the chat's list and for 10 seconds in the status bar. The connection's state shows in
// `State`. After a failed or broken connection one reconnect loop runs, waiting 5 s before the first new
// attempt and twice as long after each failed one (at most a minute); the old connection is closed before
// the next one opens, and the input sends over whichever connection is open, never twice.
//
// The hub's events arrive on the connection's thread and are handed to this widget's thread.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "remote/signalling/HubConnection.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qzr::platform {
class IAuthenticationManager;
}

namespace qzr::remote::ui {

class ChatHub : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds FirstReconnectWait{5000};
    static constexpr std::chrono::milliseconds LongestReconnectWait{60000};
    static constexpr double MessageSeconds = 10;
    // The access token for the workflow server's own origin; empty for none.
    using TokenSource = std::function<std::string()>;

    explicit ChatHub(QWidget* parent = nullptr);
    ~ChatHub() override;
    ChatHub(const ChatHub&) = delete;
    ChatHub& operator=(const ChatHub&) = delete;

    // Draws the chat name ("user" and a number from 0 to 999) and connects to the hub of the workflow
    // server at `serverAddress` (no trailing "/"). Again: the old connection is closed first. A token is
    // only sent where the workflow client sends it (https, or http to this machine); elsewhere the chat
    // does not connect and logs why.
    void Start(std::string serverAddress, TokenSource token = {});
    // Closes the connection and ends the reconnect loop.
    void Stop();
    // Whom an https server's certificate must be signed by (the system's authorities unless set); taken
    // by the next connection.
    void SetTls(signalling::HubTls tls) { _tls = std::move(tls); }

    // Logs "[chatHub]: " and the text, and shows the text in the status bar for 10 seconds (not as an
    // error, beside equal ones).
    static void AppendMessage(const std::string& text);
    static std::string HubAddress(const std::string& serverAddress);
    // The access token the sign-in holds for the server's domain (none before it).
    static TokenSource DomainToken(platform::IAuthenticationManager& manager, std::string serverAddress);
    // The wait before the next attempt after `failedAttempts` failed ones in a row.
    static std::chrono::milliseconds ReconnectDelay(int failedAttempts,
                                                    std::chrono::milliseconds first = FirstReconnectWait);
    // The state's name: "Initial", "Negotiating", "Connected", "CloseInitiated" or "Closed".
    static const char* StateName(int hubConnectionState);

    const std::string& UserName() const { return _userName; }
    // Tests shorten the first wait.
    void SetFirstReconnectWait(std::chrono::milliseconds wait) { _firstWait = wait; }
    // Sends the input's text under the chat name (the text stays in the field); nothing while no
    // connection is open.
    void Submit();

    QLineEdit* InputField = nullptr;
    QPushButton* SubmitInput = nullptr;
    QLabel* State = nullptr;
    // Every message received, as plain text.
    QPlainTextEdit* Messages = nullptr;

private:
    void Reconnect();
    void CloseConnection();
    void ScheduleAttempt();
    void OnConnected(int generation);
    void OnFailed(int generation, const std::string& error);
    void ShowState();

    std::string _serverAddress;
    TokenSource _token;
    std::string _userName;
    std::unique_ptr<signalling::HubConnection> _hub;
    // Tells events of an earlier connection from those of the current one.
    int _generation = 0;
    int _failedAttempts = 0;
    bool _running = false;
    std::chrono::milliseconds _firstWait = FirstReconnectWait;
    signalling::HubTls _tls;
    QTimer _wait;
    QTimer _stateTimer;
};

}  // namespace qzr::remote::ui

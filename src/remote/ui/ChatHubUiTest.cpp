/*
 * Runs chat widgets against Python servers started for the test and checks the message list, the
 * state label, the status bar, the log and the servers' record files. Connections and messages
 * arrive through the event queue, so the tests wait for a visible result before they go on. The
 * tests with a server first assert that it has a port. The last two need no server: one is refused
 * before connecting, the other checks plain functions.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "remote/ui/ChatHub.h"
#include "remote/ui/RemoteUiTestSupport.h"
#include "shell/Statusbar.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/ReadyProcess.h"
#include "testing/core/TempFolder.h"

namespace qzr::remote::ui {
namespace {

using namespace std::chrono_literals;
using testing::App;
using shell::testing::WaitFor;

// The workflow server's chat hub stand-in (WorkflowChatStandIn.py), on a port of its own; every request
// and hub message it got is in its record file.
class ChatStandIn {
public:
    // The members are set up in the order of their declaration: the folder, then the record path
    // inside it, then the process that is given this path and the caller's options. Destruction
    // runs backwards, so the process object goes before the folder its server writes to. Keep that
    // order when adding members.
    explicit ChatStandIn(std::vector<std::string> options = {})
        : _record((_folder.Path() / "record.jsonl").string()), _process([&] {
              std::vector<std::string> arguments{"/usr/bin/python3",
                                                 QT_TESTCASE_SOURCEDIR "/workflow/WorkflowChatStandIn.py", _record};
              arguments.insert(arguments.end(), options.begin(), options.end());
              return arguments;
          }()) {}
    // Without a port, Address would yield one ending in ":0", so tests assert this first.
    bool Running() const { return Port() > 0; }
    std::string Address(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(Port());
    }
    // Reads the file anew on each call and so returns what the server has written up to then. The
    // `false` asks the parser not to throw: a line that is no valid JSON yields no object and is
    // passed over.
    std::vector<core::OrderedJson> Records(const std::string& kind) const {
        std::vector<core::OrderedJson> records;
        std::ifstream file(_record);
        for (std::string line; std::getline(file, line);) {
            auto record = core::OrderedJson::parse(line, nullptr, false);
            if (record.is_object() && record["kind"] == kind) {
                records.push_back(std::move(record));
            }
        }
        return records;
    }

private:
    int Port() const {
        const auto ports = _process.Ports();
        return ports.empty() ? 0 : ports[0];
    }

    qzr::testing::TempFolder _folder{"qzr-chat-"};
    std::string _record;
    qzr::testing::ReadyProcess _process;
};

// An authority of its own ("ca.pem") and the server certificate it signed for this machine's names
// ("server.pem", "server.key"), made by openssl in a folder of the test.
struct ServerCertificate {
    // Each step needs files of the one before: first the authority, then the server's key and
    // request, then the certificate the authority signs from that request.
    ServerCertificate() {
        const std::string in = "cd '" + folder.Path().string() + "' && ";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it. The names cover both host forms the TLS test connects to.
        std::ofstream(folder.Path() / "names.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                                      "extendedKeyUsage=serverAuth\n";
        const std::vector<std::string> steps{
            "openssl req -x509" + ec + "-days 1 -subj '/CN=Chat Test Authority' -keyout ca.key -out ca.pem"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign",
            "openssl req" + ec + "-subj /CN=chat -keyout server.key -out server.csr",
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1"
            " -extfile names.cnf -out server.pem",
        };
        Made = true;
        // After a failed step the && skips the remaining ones and Made stays false. The output of
        // openssl is thrown away, so Made is all a test learns of a failure.
        for (const auto& step : steps) {
            Made = Made && std::system((in + step + " >/dev/null 2>&1").c_str()) == 0;
        }
    }
    std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
    qzr::testing::TempFolder folder{"qzr-chat-tls-"};
    bool Made = false;
};

// Compares whole lines: "hi" is not found in a list that holds only "user7: hi".
bool Shows(const ChatHub& chat, const std::string& line) {
    return chat.Messages->toPlainText().split('\n').contains(QString::fromStdString(line));
}

bool InStatusBar(const std::string& text) {
    for (const auto& message : shell::Statusbar::GetMessages(false)) {
        if (message == text) {
            return true;
        }
    }
    return false;
}

TEST(ChatHubUiTest, TwoUsersSeeEachOthersMessagesAndOnlyReturnOrTheButtonSends) {
    App();
    // The status bar is reached through static functions, so entries of an earlier test could
    // still be in it.
    shell::Statusbar::Clear();
    qzr::testing::ScopedLogCapture log;
    ChatStandIn hub({"--token", "chat-token"});
    ASSERT_TRUE(hub.Running());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new ChatHub(&window);
    auto* second = new ChatHub(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(400, 600);
    window.show();
    // The keyboard focus checked further down needs a window that is on screen and active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();

    // Each greets the hub on connecting, and the hub passes a message on to those connected then: the
    // second starts once the hub has passed on the first one's greeting, so that both hear the second's.
    first->Start(hub.Address(), [] { return std::string("chat-token"); });
    // Seeing its own greeting proves the whole round trip: negotiation, sending, and the hub's
    // push back to the list.
    ASSERT_TRUE(WaitFor([&] { return Shows(*first, first->UserName() + ": I connected"); }))
        << first->State->text().toStdString() << "\n"
        << first->Messages->toPlainText().toStdString();
    EXPECT_EQ(first->State->text(), "Connected");
    EXPECT_TRUE(first->UserName().starts_with("user"));
    second->Start(hub.Address(), [] { return std::string("chat-token"); });
    ASSERT_TRUE(WaitFor([&] {
        return Shows(*first, second->UserName() + ": I connected") &&
               Shows(*second, second->UserName() + ": I connected");
    })) << second->State->text().toStdString()
        << "\nfirst:\n"
        << first->Messages->toPlainText().toStdString() << "\nsecond:\n"
        << second->Messages->toPlainText().toStdString();
    EXPECT_EQ(second->State->text(), "Connected");
    // Covers the HTTP requests of both chats: each must go to the negotiation path and carry the
    // token.
    for (const auto& negotiation : hub.Records("http")) {
        EXPECT_EQ(negotiation["path"], "/chatHub/negotiate");
        EXPECT_EQ(negotiation["authorization"], "Bearer chat-token");
    }

    QTest::keyClicks(first->InputField, "Valve V-101 leaks again");
    QTest::keyClick(first->InputField, Qt::Key_Return);
    const std::string sent = first->UserName() + ": Valve V-101 leaks again";
    ASSERT_TRUE(WaitFor([&] { return Shows(*second, sent); }));
    EXPECT_TRUE(InStatusBar(sent));
    EXPECT_TRUE(log->Contains("[chatHub]: " + sent));
    // The text stays for another go, and the field keeps the keyboard.
    EXPECT_EQ(first->InputField->text(), "Valve V-101 leaks again");
    EXPECT_TRUE(first->InputField->hasFocus());

    // Leaving the field sends nothing; the button sends what it holds then.
    QTest::keyClicks(second->InputField, "draft");
    first->InputField->setFocus();
    // Removes the draft, so the button has only the later text to send.
    second->InputField->clear();
    // The tags must come out as typed, which shows that the list does not interpret them.
    QTest::keyClicks(second->InputField, "<b>on my way</b>");
    QTest::mouseClick(second->SubmitInput, Qt::LeftButton);
    const std::string answer = second->UserName() + ": <b>on my way</b>";
    ASSERT_TRUE(WaitFor([&] { return Shows(*first, answer); }));
    // The answer was typed after the draft and has arrived, so a draft sent on leaving the field
    // should be visible by now.
    EXPECT_FALSE(first->Messages->toPlainText().contains("draft"));
    // One message per send: nothing was wired twice.
    EXPECT_EQ(first->Messages->toPlainText().count("on my way"), 1);
}

TEST(ChatHubUiTest, AHubThatRefusesEveryConnectionIsTriedAgainByOneLoopThatWaitsLongerEachTime) {
    App();
    qzr::testing::ScopedLogCapture log;
    ChatStandIn hub({"--refuse"});
    ASSERT_TRUE(hub.Running());
    ChatHub chat;
    // Keeps the test short: the fourth attempt comes after about 50 + 100 + 200 = 350 ms, where
    // the usual first wait would make it 5 + 10 + 20 = 35 s.
    chat.SetFirstReconnectWait(50ms);
    chat.show();
    chat.Start(hub.Address());
    const auto attempts = [&] { return log->Count(core::LogLevel::Info, "[chatHub]: reconnecting..."); };
    const auto failures = [&] {
        return log->Count(core::LogLevel::Error, "error: The hub refused the negotiation: HTTP 503");
    };
    // Between a failure and the next attempt each attempt has failed once.
    ASSERT_TRUE(WaitFor([&] { return failures() >= 4 && attempts() == failures(); }));
    chat.Stop();
    // Each attempt negotiated once: no second loop joined in.
    EXPECT_EQ(static_cast<int>(hub.Records("http").size()), attempts());
    // A refused negotiation must end the attempt before a socket is opened.
    EXPECT_TRUE(hub.Records("hub-socket").empty());
    // Stop has dropped the connection, and without one the label is empty rather than "Closed".
    EXPECT_EQ(chat.State->text(), "");
}

TEST(ChatHubUiTest, TheWorkflowServersOwnHubCarriesTheChatOfSignedInUsers) {
    App();
    qzr::testing::TempFolder folder("qzr-chat-server-");
    qzr::testing::ReadyProcess server({"/usr/bin/python3", QT_TESTCASE_SOURCEDIR "/workflow/WorkflowStandIn.py",
                                       (folder.Path() / "record.jsonl").string()});
    ASSERT_FALSE(server.Ports().empty());
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Ports()[0]);
    ChatHub first;
    ChatHub second;
    first.Start(address, [] { return std::string("signed-in"); });
    second.Start(address, [] { return std::string("signed-in"); });
    // Both must be connected before anything is sent, as the hub passes a message on only to those
    // connected then.
    ASSERT_TRUE(WaitFor([&] { return first.State->text() == "Connected" && second.State->text() == "Connected"; }));
    first.InputField->setText("pump P-3 restarted");
    first.Submit();
    EXPECT_TRUE(WaitFor([&] { return Shows(second, first.UserName() + ": pump P-3 restarted"); }));
    // Without the sign-in the server lets nobody in.
    qzr::testing::ScopedLogCapture log;
    ChatHub stranger;
    stranger.Start(address);
    // A chat without a token is not held back by the address check, so it does reach the server
    // and the refusal comes from there.
    EXPECT_TRUE(WaitFor([&] { return log->Count(core::LogLevel::Error, "HTTP 401") >= 1; }));
    EXPECT_NE(stranger.State->text(), "Connected");
}

TEST(ChatHubUiTest, AnHttpsServersChatRunsOverTlsOnlyToACertificateTrustedForItsHost) {
    App();
    ServerCertificate certificate;
    ASSERT_TRUE(certificate.Made);
    ChatStandIn hub({"--token", "chat-token", "--tls", certificate.File("server.pem"), certificate.File("server.key")});
    ASSERT_TRUE(hub.Running());
    const auto token = [] { return std::string("chat-token"); };
    ChatHub first;
    ChatHub second;
    // Set before Start, because a connection takes its TLS settings when it is created.
    first.SetTls({certificate.File("ca.pem")});
    second.SetTls({certificate.File("ca.pem")});
    // One chat uses the host name and the other the IP address, so both entries of the certificate
    // are tried.
    first.Start(hub.Address("https", "localhost"), token);
    second.Start(hub.Address("https", "127.0.0.1"), token);
    ASSERT_TRUE(WaitFor([&] { return first.State->text() == "Connected" && second.State->text() == "Connected"; }));
    first.InputField->setText("flare stack lit");
    first.Submit();
    EXPECT_TRUE(WaitFor([&] { return Shows(second, first.UserName() + ": flare stack lit"); }));
    // Kept as the mark to compare with at the end: one negotiation for each of the two chats.
    const auto negotiations = hub.Records("http").size();
    EXPECT_EQ(negotiations, 2u);
    for (const auto& negotiation : hub.Records("http")) {
        EXPECT_EQ(negotiation["authorization"], "Bearer chat-token");
    }

    // With the system's authorities the server's certificate is not trusted: the sign-in never leaves.
    qzr::testing::ScopedLogCapture log;
    ChatHub untrusting;
    // Leaves room for a single attempt while the test runs. This works because ReconnectDelay does
    // not cut a first wait that is itself longer than a minute.
    untrusting.SetFirstReconnectWait(std::chrono::hours(1));
    untrusting.Start(hub.Address("https", "localhost"), token);
    ASSERT_TRUE(WaitFor([&] { return log->Count(core::LogLevel::Error, "not trusted") >= 1; }));
    EXPECT_NE(untrusting.State->text(), "Connected");
    // The count has not moved: the connection failed at the certificate, before an HTTP request
    // with the token could go out.
    EXPECT_EQ(hub.Records("http").size(), negotiations);
}

TEST(ChatHubUiTest, TheSignInIsNotSentToAHubOnAPlainAddressElsewhere) {
    App();
    qzr::testing::ScopedLogCapture log;
    ChatHub chat;
    chat.Start("http://work.example", [] { return std::string("secret-token"); });
    // Needs no waiting, since Reconnect checks the address within Start itself. Exactly one entry
    // also shows that the refusal started no retry loop.
    EXPECT_EQ(log->Count(core::LogLevel::Error, "is no https address"), 1);
    EXPECT_EQ(chat.State->text(), "");
    EXPECT_FALSE(log->Contains("secret-token"));
}

TEST(ChatHubUiTest, TheWaitBeforeTheNextAttemptDoublesUpToAMinute) {
    struct Case {
        int failed;
        std::chrono::milliseconds wait;
    };
    // The fourth doubling gives 80 s and is cut to 60 s; at 40 failures the loop has long stopped
    // doubling, so the result stays there.
    for (const auto& [failed, wait] : std::vector<Case>{{0, 5s}, {1, 10s}, {2, 20s}, {3, 40s}, {4, 60s}, {40, 60s}}) {
        SCOPED_TRACE(failed);
        EXPECT_EQ(ChatHub::ReconnectDelay(failed), wait);
    }
    // The limit plays no part here: 50 ms doubled once is 100 ms.
    EXPECT_EQ(ChatHub::ReconnectDelay(1, 50ms), 100ms);
    EXPECT_EQ(ChatHub::HubAddress("https://work.example"), "https://work.example/chatHub");
    // Ties the names to the enum's numbers: reordering HubConnectionState would break these two
    // lines.
    EXPECT_STREQ(ChatHub::StateName(2), "Connected");
    EXPECT_STREQ(ChatHub::StateName(3), "CloseInitiated");
}

}  // namespace
}  // namespace qzr::remote::ui

/*
 * Drives a RenderStreamingManager through connecting, control, shutdown, locking, links and
 * transfers without a browser or a signalling server. The fixture's collaborators write into plain
 * members (closed, status, errors), and activity keeps what the manager announces through
 * StreamingActive. Frames of 0.1 s move both the manager's routines and the lock's clock, so its
 * delays are counted in frames. What a client would receive lands in a RecordingChannel behind the
 * connection's back link and is read back by message type. Tests that need a configuration set it
 * before the first connection, because the manager refuses one afterwards. Files are read on
 * workers, so those tests wait through RunUntilDone.
 */
#include "remote/streaming/RenderStreamingManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/RequestPath.h"
#include "platform/download/FileDownloader.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"
#include "testing/core/FrameDriver.h"
#include "testing/core/TempFolder.h"

namespace qzr::remote::streaming {
namespace {

using signalling::RenderStreamingConfig;

// Collects log lines as text for comparison. Debug lines go in bare while warnings and errors get
// a prefix, which is how a test tells a refusal from an ordinary message.
class RecordingLogger final : public signalling::ISignalingLogger {
public:
    // Oldest first. Tests read back() for the latest message, so another line logged after the
    // expected one makes such a check fail.
    std::vector<std::string> Lines;
    void Debug(const std::string& message) override { Lines.push_back(message); }
    void Warning(const std::string& message) override { Lines.push_back("warning: " + message); }
    void Error(const std::string& message) override { Lines.push_back("error: " + message); }
};

// Holds a manager with recording collaborators and the frame loop that drives it. GoogleTest
// builds a new fixture for each test, so counters and lists start empty.
class RenderStreamingManagerTest : public ::testing::Test {
protected:
    RenderStreamingManagerTest() {
        log.AddInstance(logger);
        RenderStreamingManager::Collaborators collaborators;
        // Counting in place of ending the process lets a test run on after one shutdown and show
        // that a later one was called off.
        collaborators.CloseApplication = [this] { ++closed; };
        // The fade time is dropped. The prefix keeps the error flag visible: the shutdown notice
        // carries it, the notice that the shutdown was aborted does not.
        collaborators.ShowStatus = [this](const std::string& text, bool isError, double) {
            status.push_back((isError ? "error: " : "") + text);
        };
        // The lock's clock goes with the frames'.
        collaborators.ShowError = [this](const std::string& text, const std::string& title) {
            errors.push_back(title + ": " + text);
        };
        collaborators.MakeDownloader = [this] { return downloaders.Create(); };
        // The folder need not exist for tests that send no file. The file link test creates it,
        // beside an "outside" folder whose content must stay unread.
        collaborators.LinkedFilesFolder = [this] { return std::optional(files / "plant" / "Data"); };
        // Seconds of frame time become whole milliseconds after the epoch: 40.5 s gives 40500 ms.
        // A lock's age thus depends on the frames run and not on the speed of the machine.
        collaborators.InfoClock = [this] {
            return std::chrono::system_clock::time_point{} +
                   std::chrono::milliseconds(static_cast<std::int64_t>(frames.Clock().Now() * 1000.0));
        };
        manager = std::make_unique<RenderStreamingManager>(log, std::move(collaborators));
        // This listens to one manager object only; a test that replaces the manager has to
        // subscribe again.
        manager->StreamingActive.Subscribe(
            [this](bool active, bool remote) { activity.emplace_back(active, remote); });
    }

    // Call this before a client connects, or the manager keeps its old configuration and just logs
    // a warning. Settings not named here keep their defaults.
    void Configure(bool allowScreenSharing, bool quitAfterDisconnect) {
        auto config = std::make_shared<RenderStreamingConfig>();
        config->AllowScreenSharing = allowScreenSharing;
        config->QuitAfterDisconnect = quitAfterDisconnect;
        manager->SetConfig(config);
    }

    // A connection whose input channel has opened.
    RenderStreamingConnectionInfo& Connect(const std::string& id) {
        // GetConnection makes the record when the id is new. Opening the input then gives control
        // to the first connection, while later ones join without it.
        RenderStreamingConnectionInfo& connection = manager->GetConnection(id);
        connection.SetRemoteInput(true);
        return connection;
    }

    // The connection's back link, open, on a channel that keeps what is sent.
    std::shared_ptr<RecordingChannel> OpenBackLink(RenderStreamingConnectionInfo& connection) {
        auto channel = std::make_shared<RecordingChannel>("backlink");
        // Only the back link is set, not the command channel, so IsConnected() stays false in
        // these tests. The services need just remote control and a back link to send.
        connection.BackLink = std::make_shared<RemoteBackLink>(channel, log);
        return channel;
    }

    // Frames until the condition holds, for at most 30 s of real time: files are read on workers.
    bool RunUntilDone(const std::function<bool()>& condition) {
        // A steady clock, so that a change of the system time neither cuts the wait short nor
        // stretches it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            // Giving up returns false and the callers assert on that, so a file that never arrives
            // shows as a failed test instead of a stuck run.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frames.RunFrame();
            // Without yielding, this loop could keep the processor from the workers it is waiting
            // for.
            std::this_thread::yield();
        }
        return true;
    }

    // The ids come in order of arrival. A list instead of a single id also exposes two clients
    // holding control at once.
    std::vector<std::string> Controlling() const {
        std::vector<std::string> ids;
        for (const auto& connection : manager->ConnectionIds()) {
            if (connection->AllowRemoteControl()) {
                ids.push_back(connection->Id);
            }
        }
        return ids;
    }

    testing::TempFolder files{"qzr-streaming-manager-"};
    platform::FileDownloaderFactory downloaders{platform::RegisteredRequestHandlers(), nullptr, nullptr};
    core::ExecutionController executor;
    // 0.1 s per frame: ten frames make one second of the manager's time.
    testing::FrameDriver frames{executor, 0.1};
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    signalling::SignalingLog log;
    int closed = 0;
    std::vector<std::string> status;
    std::vector<std::string> errors;
    // Pairs of (active, remoteControl) in the order reported, so back() is the current state.
    std::vector<std::pair<bool, bool>> activity;
    // Declared last and so destroyed first: it keeps a reference to log, and its collaborators use
    // the members above.
    std::unique_ptr<RenderStreamingManager> manager;
};

// With a, b and c connected, removing a passes control to b, the next in order of arrival, if
// screen sharing is allowed, and to nobody otherwise. Both cases end with active still true, since
// two clients remain.
TEST_F(RenderStreamingManagerTest, TheFirstConnectionTakesControlAndControlPassesOnByTheRemovalRule) {
    struct Case {
        bool screenSharing;
        std::vector<std::string> controllingAfterRemoval;
        std::pair<bool, bool> lastActivity;
    };
    for (const Case& c : {Case{true, {"b"}, {true, true}}, Case{false, {}, {true, false}}}) {
        SCOPED_TRACE(c.screenSharing ? "screen sharing" : "no screen sharing");
        // The old manager goes before the list is cleared, so the entries that follow come from
        // the new one alone.
        manager = nullptr;
        activity.clear();
        // No collaborator is set. This scenario gets by without them, since clients remain and
        // quitting after a disconnect is off.
        RenderStreamingManager::Collaborators none;
        manager = std::make_unique<RenderStreamingManager>(log, none);
        manager->StreamingActive.Subscribe(
            [this](bool active, bool remote) { activity.emplace_back(active, remote); });
        Configure(c.screenSharing, false);

        RenderStreamingConnectionInfo& first = manager->GetConnection("a");
        // The record goes with its removal; keep it to read what the removal left in it.
        std::shared_ptr<RenderStreamingConnectionInfo> held;
        // GetConnection returns a plain reference while the list holds the shared pointers;
        // comparing addresses finds the owner of the same record.
        for (const auto& record : manager->ConnectionIds()) {
            if (record.get() == &first) {
                held = record;
            }
        }
        ASSERT_NE(held, nullptr);
        // In use from the first connection on, but nobody controls before the input channel is there.
        EXPECT_EQ(activity.back(), std::make_pair(true, false));
        EXPECT_TRUE(manager->UseBrowserClientIO());
        EXPECT_FALSE(first.AllowRemoteControl());
        first.SetRemoteInput(true);
        Connect("b");
        Connect("c");
        EXPECT_EQ(Controlling(), std::vector<std::string>{"a"});
        EXPECT_EQ(first.ToString(), "Connection a = True; RemoteControl = True");

        manager->RemoveConnection("a");
        EXPECT_FALSE(held->Connected);
        EXPECT_EQ(Controlling(), c.controllingAfterRemoval);
        EXPECT_EQ(activity.back(), c.lastActivity);
        EXPECT_EQ(manager->ConnectionIds().size(), 2U);
    }
}

TEST_F(RenderStreamingManagerTest, ControlIsRequestedHandedOverAndTakenBackLocally) {
    Configure(false, false);
    Connect("a");
    Connect("b");
    std::vector<std::string> changed;
    manager->StreamingConnectionChanged.Subscribe(
        [&changed](const RenderStreamingConnectionInfo& connection) {
            changed.push_back(connection.ToString());
        });

    // Listeners hear the old holder let go before the new one takes over. In the opposite order
    // two clients would seem to be in control for a moment.
    manager->RequestRemoteControl("b");
    EXPECT_EQ(Controlling(), std::vector<std::string>{"b"});
    EXPECT_EQ(changed, (std::vector<std::string>{"Connection a = True; RemoteControl = False",
                                                 "Connection b = True; RemoteControl = True"}));
    // A request from an unknown id must not cost the present holder its control.
    manager->RequestRemoteControl("nobody");
    EXPECT_EQ(Controlling(), std::vector<std::string>{"b"});
    EXPECT_TRUE(manager->HasRemoteControl());

    // Control ends but the clients stay connected, hence (true, false) and not (false, false).
    manager->ForceLocalInput();
    EXPECT_TRUE(Controlling().empty());
    EXPECT_EQ(activity.back(), std::make_pair(true, false));

    // Unknown ids change nothing and say so.
    manager->NotifyRemoteControlChange("ghost", true);
    EXPECT_EQ(logger->Lines.back(), "warning: No connection info found for ID ghost");
    manager->RemoveConnection("ghost");
    EXPECT_EQ(manager->ConnectionIds().size(), 2U);

    manager->ClearAll();
    EXPECT_TRUE(manager->ConnectionIds().empty());
    EXPECT_EQ(activity.back(), std::make_pair(false, false));
    EXPECT_EQ(closed, 0);
}

// The delay of 2000 ms is 20 frames. The notice must come within 3 frames, 15 more (1.5 s) must
// not close the program, and another 20 must.
TEST_F(RenderStreamingManagerTest, TheLastClientGoingEndsTheProgramAfterTheDelayUnlessAnotherArrives) {
    Configure(false, true);
    Connect("a");
    manager->RemoveConnection("a");
    ASSERT_TRUE(frames.RunUntil([this] { return !status.empty(); }, 3));
    EXPECT_EQ(status, std::vector<std::string>{"error: Initiating shut down in 2000 milliseconds"});
    // About two seconds of frames later, not before.
    frames.RunFrames(15);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(frames.RunUntil([this] { return closed == 1; }, 20));

    Connect("b");
    manager->RemoveConnection("b");
    ASSERT_TRUE(frames.RunUntil([this] { return status.size() == 2; }, 40));
    EXPECT_EQ(status.back(), "error: Initiating shut down in 2000 milliseconds");
    // Arrives after the notice but before the delay is over, so the countdown finds one connection
    // and reports the abort as the third status line.
    Connect("c");
    ASSERT_TRUE(frames.RunUntil([this] { return status.size() == 3; }, 40));
    EXPECT_EQ(status.back(), "Shutdown aborted due to 1 active connections.");
    // 40 frames are 4 s, twice the delay: a countdown still running would have closed the program
    // by now.
    frames.RunFrames(40);
    EXPECT_EQ(closed, 1);
}

TEST_F(RenderStreamingManagerTest, AConfigurationIsRefusedWhileAClientIsConnected) {
    std::vector<std::pair<bool, bool>> changes;  // (current set, previous set)
    manager->ConfigChanged.Subscribe([&changes](const RenderStreamingManager::ConfigPtr& current,
                                                const RenderStreamingManager::ConfigPtr& previous) {
        changes.emplace_back(current != nullptr, previous != nullptr);
    });
    auto first = std::make_shared<RenderStreamingConfig>();
    first->AutoConnect = true;
    first->UrlSignaling = "http://127.0.0.1:9/signaling";
    manager->SetConfig(first);
    // The same configuration again raises no event, as the single entry in changes confirms at the
    // end.
    manager->SetConfig(first);
    EXPECT_TRUE(manager->IsStreamingOnly());
    EXPECT_EQ(manager->Info().UrlSignaling, "http://127.0.0.1:9/signaling");
    // The record alone is enough for the refusal; no input channel has been opened.
    manager->GetConnection("a");
    manager->SetConfig(std::make_shared<RenderStreamingConfig>());
    EXPECT_EQ(manager->Config(), first);
    EXPECT_EQ(
        logger->Lines.back(),
        "warning: Rejecting config update for render streaming because there active connections were found");
    // One event for three calls: the first had no previous configuration, the repeat was ignored
    // and the last was refused.
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

TEST_F(RenderStreamingManagerTest, ALockEndsAtTheFirstCheckMoreThanFortySecondsAfterTheLatestLock) {
    manager->SetLockForClient(std::string("client-0123456789"));
    frames.RunFrames(200);  // 20 s
    // Asking again with the same id renews the lock's time. Without this the lock would end at the
    // check at 40.5 s.
    manager->SetLockForClient(std::string("client-0123456789"));
    // The first routine's check at 40.5 s finds the renewed lock only 20.5 s old.
    frames.RunFrames(395);  // 59.5 s
    // The renewed lock is 39.5 s old here (59.5 - 20), just under the limit, so the client must
    // still hold it.
    EXPECT_EQ(manager->Info().ClientId, "client-0123456789");
    // The second routine's check at 60.5 s finds it 40.5 s old.
    EXPECT_TRUE(frames.RunUntil([this] { return !manager->Info().IsBlocked(); }, 20));
}

TEST_F(RenderStreamingManagerTest, AnEmptyIdUnlocksAndALockAskedForWithoutSignallingIsAppliedWhenItComesUp) {
    manager->SetLockForClient(std::string("client-0123456789"));
    EXPECT_EQ(manager->Info().ClientId, "client-0123456789");
    manager->SetLockForClient(std::string());
    EXPECT_FALSE(manager->Info().IsBlocked());

    // Asked for while signalling is down: applied again once it is up.
    manager->SetLockForClient(std::string("client-abcdefghij"));
    // Clears the lock in the information alone, past the manager, which still remembers the id it
    // was asked for. The id can therefore come back only through the manager when signalling
    // starts.
    manager->Info().SetBlocked(std::nullopt, false);
    int started = 0;
    manager->SignalingStarted.Subscribe([&started] { ++started; });
    manager->SetSignalingStatus(true);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(manager->Info().HasSignalingConnection);
    EXPECT_EQ(manager->Info().ClientId, "client-abcdefghij");
    manager->SetSignalingStatus(false);
    EXPECT_FALSE(manager->Info().HasSignalingConnection);
}

TEST_F(RenderStreamingManagerTest, LinksMailsAndFilesGoToTheBackLinkOfTheClientHoldingRemoteControl) {
    Configure(true, false);
    RenderStreamingConnectionInfo& first = manager->GetConnection("a");
    RenderStreamingConnectionInfo& second = manager->GetConnection("b");
    // Both back links are open from the start, so remote control alone decides who receives a
    // message.
    const auto firstSent = OpenBackLink(first);
    const auto secondSent = OpenBackLink(second);
    platform::IBrowserClientServices& client = *manager;

    // Connected, but nobody controls yet: the desktop opens them.
    EXPECT_FALSE(client.HandleOpenUrl("https://plant.example/tag/P-101"));
    EXPECT_FALSE(client.HandleMailTo("mailto:a@b.de", "body"));

    first.SetRemoteInput(true);
    second.SetRemoteInput(true);
    EXPECT_TRUE(client.HandleOpenUrl("https://plant.example/tag/P-101"));
    const auto opened = firstSent->Messages<OpenBrowserWindowRemoteMessage>(log);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].Url, "https://plant.example/tag/P-101");
    EXPECT_TRUE(secondSent->Sent.empty());

    // Control moves: the mail follows it.
    manager->HandOverRemoteControl("b");
    // Emptied so that the later check on this channel speaks of the mail and not of the link sent
    // before.
    firstSent->Sent.clear();
    EXPECT_TRUE(client.HandleMailTo("mailto:a@b.de?Subject=Done", "Tag P-101: State open -> closed"));
    const auto mails = secondSent->Messages<OpenMailToRemoteMessage>(log);
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].MailtoUrl, "mailto:a@b.de?Subject=Done");
    EXPECT_EQ(mails[0].Body, "Tag P-101: State open -> closed");
    EXPECT_TRUE(firstSent->Sent.empty());

    // Taken by the client's side but never sent: links the browser must not open, and a mail that is none.
    secondSent->Sent.clear();
    // A return of true without a message settles the link; false would leave it to the desktop to
    // open on this machine.
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://plant.example/a.txt"}) {
        EXPECT_TRUE(client.HandleOpenUrl(url)) << url;
    }
    EXPECT_TRUE(client.HandleMailTo("https://plant.example", "body"));
    EXPECT_TRUE(secondSent->Sent.empty());

    // The MIME type goes with the ending of the name: .csv gives text/csv.
    client.ProcessDownloadToClient("report.csv", {'a', ';', 'b'});
    const auto files = secondSent->Messages<StreamingClientDownloadMessage>(log);
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].FileName, "report.csv");
    EXPECT_EQ(files[0].MimeType, "text/csv");
    ASSERT_TRUE(files[0].Data.has_value());
    EXPECT_EQ(files[0].Data->Bytes, (std::vector<std::uint8_t>{'a', ';', 'b'}));

    secondSent->Sent.clear();
    // The callback does nothing, as no client answers here; the check is that the wanted endings
    // reach the controlling client unchanged.
    client.ProcessUploadFromClient({".xlsx"}, [](auto, auto, auto) {});
    const auto requests = secondSent->Messages<OpenFileRemoteMessage>(log);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].Extensions, (std::vector<std::string>{".xlsx"}));

    // The local user takes control back: the desktop again.
    manager->ForceLocalInput();
    EXPECT_FALSE(client.HandleOpenUrl("https://plant.example"));
    EXPECT_FALSE(client.HandleMailTo("mailto:a@b.de", "body"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderStreamingManagerTest, BlockedTransfersTellTheUserAndSendNothing) {
    auto config = std::make_shared<RenderStreamingConfig>();
    config->BlockClientUploads = true;
    config->BlockClientDownloads = true;
    manager->SetConfig(config);
    RenderStreamingConnectionInfo& connection = Connect("a");
    const auto sent = OpenBackLink(connection);

    std::vector<std::string> calls;
    // A name or data would leave its word in the entry, so the bare error text proves that neither
    // was passed. A single entry, present right after the call, shows that the callback ran once
    // and before the call returned.
    manager->ProcessUploadFromClient({".csv"}, [&](auto name, auto data, auto error) {
        calls.push_back(std::string(name ? "name " : "") + (data ? "data " : "") + error.value_or(""));
        // The box was asked for before the callback runs.
        EXPECT_EQ(errors.size(), 1U);
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"Uploads from browser clients are not allowed"}));
    manager->ProcessDownloadToClient("report.csv", {'x'});
    EXPECT_EQ(errors, (std::vector<std::string>{"Error: Uploads from browser clients are not allowed",
                                                "Error: Downloads to browser clients are not allowed"}));
    // The client holds control and has an open back link, so it is the block that keeps the
    // channel empty.
    EXPECT_TRUE(sent->Sent.empty());
}

// Makes missing parent folders first. Binary mode keeps the bytes as given, and the temporary
// stream closes at the end of its statement, so the file is complete on return.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(RenderStreamingManagerTest, ALinkToAFileOfTheModelSendsItsContentAndNoOtherFileIsRead) {
    const std::filesystem::path docs = files / "plant" / "Data" / "docs";
    Write(docs / "P-101.txt", "pump P-101");
    Write(docs / "empty.txt", "");
    Write(files / "outside" / "secret.txt", "not for clients");
    // The link lies within the allowed folder but its target does not. A check of the path as
    // written would let it through, so the target has to be resolved.
    std::filesystem::create_symlink(files / "outside" / "secret.txt", docs / "linked.txt");
    Configure(false, false);
    const auto sent = OpenBackLink(Connect("a"));
    const std::string inside = "only files of the loaded model are sent to a browser client";
    // The warning tells what stopped a link: no file link at all, nothing that counts as a file of
    // the model (a missing file and a folder included), or an allowed file without content. The
    // dotted path climbs from docs over Data and plant to the temporary folder and then down into
    // outside, so it begins like an allowed path and still leaves the folder.
    const struct {
        std::string Url;
        std::string Warning;  // empty: the file is sent
    } cases[] = {
        {"file://" + (docs / "P-101.txt").string(), ""},
        {"file://" + (files / "outside" / "secret.txt").string(), inside},
        {"file://" + (docs / ".." / ".." / ".." / "outside" / "secret.txt").string(), inside},
        {"file://" + (docs / "linked.txt").string(), inside},
        {"file://" + (docs / "missing.txt").string(), inside},
        {"file://" + docs.string(), inside},
        {"file://" + (docs / "empty.txt").string(), "No data found at"},
        {"file:///etc/passwd", inside},
        {"javascript:alert(1)", "seems to be no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        sent->Sent.clear();
        // A warning left from the previous case would end the wait below at once.
        logger->Lines.clear();
        // True says only that the client's side has taken the link; whether a file was sent or
        // refused shows in the channel and the log.
        EXPECT_TRUE(manager->HandleOpenUrl(c.Url));
        const auto warned = [&] {
            for (const std::string& line : logger->Lines) {
                // A match at position 0 means that the line starts with the prefix, so debug lines
                // do not count.
                if (line.rfind("warning: ", 0) == 0) {
                    return true;
                }
            }
            return false;
        };
        // Either outcome ends the wait, so a wrong one fails in the checks below instead of using
        // up the 30 s.
        ASSERT_TRUE(RunUntilDone([&] { return !sent->Sent.empty() || warned(); }));
        const auto downloads = sent->Messages<StreamingClientDownloadMessage>(log);
        if (c.Warning.empty()) {
            ASSERT_EQ(downloads.size(), 1U);
            EXPECT_EQ(downloads[0].FileName, "P-101.txt");
            EXPECT_EQ(downloads[0].MimeType, "text/plain");
            ASSERT_TRUE(downloads[0].Data.has_value());
            EXPECT_EQ(std::string(downloads[0].Data->Bytes.begin(), downloads[0].Data->Bytes.end()),
                      "pump P-101");
        } else {
            EXPECT_TRUE(downloads.empty());
            ASSERT_FALSE(logger->Lines.empty());
            EXPECT_NE(logger->Lines.back().find(c.Warning), std::string::npos) << logger->Lines.back();
        }
    }
}

TEST_F(RenderStreamingManagerTest, AFileSavedForTheClientOnAWorkerIsSentOnTheMainThreadUnderItsName) {
    Configure(false, false);
    const auto sent = OpenBackLink(Connect("a"));
    platform::RequestPath saved((files / "cache" / "a1b2.csv").string(),
                                std::make_shared<platform::HttpRequestOptions>());
    saved.IsWebRtcRequest = true;
    // Differs from the path's name on purpose of the check below: the client gets a1b2.csv, the
    // last part of the path, and not this name.
    saved.SuggestedFileName = "Report";
    saved.HttpRequestOptions->Method = platform::HttpMethod::Post;
    saved.HttpRequestOptions->Data =
        std::make_shared<platform::ByteArray>(platform::ByteArray{'a', ';', 'b'});
    std::thread worker(
        [&] { static_cast<platform::IRenderStreamingDownload&>(*manager).DownloadToClient(saved); });
    // Joined before the check, so the call has surely returned, and an empty channel means that
    // sending was put off to a frame and not that the worker was late.
    worker.join();
    EXPECT_TRUE(sent->Sent.empty()) << "sent from the worker";
    ASSERT_TRUE(RunUntilDone([&] { return !sent->Sent.empty(); }));
    const auto downloads = sent->Messages<StreamingClientDownloadMessage>(log);
    ASSERT_EQ(downloads.size(), 1U);
    EXPECT_EQ(downloads[0].FileName, "a1b2.csv");
    EXPECT_EQ(downloads[0].MimeType, "text/csv");

    // A job still queued when the manager goes does nothing.
    std::thread late(
        [&] { static_cast<platform::IRenderStreamingDownload&>(*manager).DownloadToClient(saved); });
    // Joined first, so the call has finished while the manager still exists.
    late.join();
    manager.reset();
    // Running until no job is left makes sure the late one had its turn. The test's own pointer
    // keeps the channel readable after the manager has gone, and it must still hold the first
    // download alone.
    EXPECT_TRUE(RunUntilDone([&] { return executor.JobCount() == 0; }));
    EXPECT_EQ(sent->Messages<StreamingClientDownloadMessage>(log).size(), 1U);
}

}  // namespace
}  // namespace qzr::remote::streaming

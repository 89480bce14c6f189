/*
 * Drives FileDownloader through a fake transport and checks how requests wait for a domain's
 * login, where credentials and headers go, and how offline, relative and uploaded files are
 * answered. A test plays the server: it takes the recorded transfer, calls Respond, Body and
 * Finish on it, then runs frames until the downloader has taken the answer in. The downloaders of
 * a test share one domain registry, and through it one downloader's login holds back or releases
 * another's request. Counts of transfers therefore show both what was sent and what was held back.
 */
#include "platform/download/FileDownloader.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "platform/access/ILinkUrlProvider.h"
#include "platform/auth/AuthenticationDomainRegistry.h"
#include "platform/cache/CacheFileMapper.h"
#include "testing/core/CapturingLogger.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

using testing::FakeHttpTransport;

// Dialog driven by the test instead of a user. A login polls it between frames, so the test
// changes its flags and then runs frames for the change to take effect; shakes and closed record
// what the login did to it.
class ScriptedDialog : public IBasicAuthenticationDialog {
public:
    bool IsWaitingForInput() const override { return waiting; }
    void SetWaitingForInput() override { waiting = true; }
    bool IsCanceled() const override { return canceled; }
    std::string UserName() const override { return user; }
    std::string Password() const override { return password; }
    bool Remember() const override { return false; }
    void PlayFailedAnimation() override { ++shakes; }
    void Close() override { closed = true; }

    // Answers the dialog. Clearing waiting is what ends the login's wait; SetWaitingForInput can
    // raise it again, so the same dialog serves several attempts.
    void Enter(std::string u, std::string p) {
        user = std::move(u);
        password = std::move(p);
        waiting = false;
    }

    // True from the start, so a dialog that has not been answered never looks like one with an
    // empty name and password entered.
    bool waiting = true;
    bool canceled = false;
    bool closed = false;
    int shakes = 0;
    std::string user;
    std::string password;
};

// Compares names exactly, case included, and returns the first match. A header that is absent
// gives nullopt, which differs from one sent with an empty value.
std::optional<std::string> Header(const HttpRequest& request, const std::string& name) {
    for (const auto& [n, v] : request.Headers) {
        if (n == name)
            return v;
    }
    return std::nullopt;
}

class FileDownloaderTest : public ::testing::Test {
protected:
    // Init runs before this returns, so the request is by then either recorded by the transport or
    // held back by its domain. No link provider is passed; the tests that need one build their
    // downloader themselves.
    std::shared_ptr<FileDownloader> Start(const std::string& url,
                                          std::shared_ptr<CacheFileMapper> mapper = nullptr,
                                          bool modelFile = false) {
        auto downloader =
            std::make_shared<FileDownloader>(env.Handlers(), std::move(mapper), nullptr, &registry);
        auto path = std::make_shared<RequestPath>(url);
        path->IsModelFile = modelFile;
        downloader->Init(path);
        return downloader;
    }
    // The newest transfer, or null before the first one. Starting another request can change what
    // this returns, so a test answers a transfer before it lets the next one begin.
    std::shared_ptr<FakeHttpTransport::Transfer> LastTransfer() {
        return env.Transport->Transfers.empty() ? nullptr : env.Transport->Transfers.back();
    }

    testing::FakeRequestTestEnvironment env;
    // Downloaders get this by address. As a member of the fixture it outlives the downloaders held
    // by a test body's local variables.
    AuthenticationDomainRegistry registry;
};

// Two requests under one pending domain yield one transfer; the second goes out only after the
// first has its answer. The 404 counts as that answer, since only a 401 would mean that a login is
// still needed.
TEST_F(FileDownloaderTest, RequestsOfAPendingDomainWaitForTheFirstAnswerThatIsNot401) {
    auto domain = registry.InitEntry("https://plant.example/p");
    // The scheme in capitals must still match the registered domain, and the URL is expected to go
    // out with it in lower case.
    auto first = Start("HTTPS://plant.example/p/Data/a.bytes");
    auto second = Start("https://plant.example/p/Data/b.bytes");
    ASSERT_EQ(env.Transport->Transfers.size(), 1u);
    EXPECT_EQ(LastTransfer()->Request.Url, "https://plant.example/p/Data/a.bytes");
    LastTransfer()->Respond(404, "Not Found");  // a failure, but an answer: the gate opens
    LastTransfer()->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return first->IsDone(); }, 10));
    // The first downloader being done is not enough: the released request gets one more frame to
    // reach the transport.
    env.Frames.RunFrame();
    EXPECT_EQ(first->ResponseCode(), 404);
    ASSERT_EQ(env.Transport->Transfers.size(), 2u);
    EXPECT_FALSE(domain->AuthIsPending());

    // A URL under no registered domain is a domain of its own and does not wait.
    Start("https://elsewhere.example/a");
    Start("https://elsewhere.example/b");
    // Two transfers from before plus these two make 4. No frame is run and nothing is answered in
    // between, so neither of the new requests can have waited.
    EXPECT_EQ(env.Transport->Transfers.size(), 4u);
    // A downloader serves one request: a second Init throws, even after the first request has
    // finished.
    EXPECT_THROW(first->Init("https://plant.example/p/x"), base::InvalidOperationError);
}

// Credentials and headers follow different rules. Both need a URL under the domain, but
// credentials also need https or a loopback address, while the header goes out over plain http
// too.
TEST_F(FileDownloaderTest, DomainCredentialsAndHeadersGoOnlyWhereTheyMayBeSent) {
    for (const char* domain :
         {"https://plant.example/p", "http://plant.example/p", "http://127.0.0.1:8080/p"}) {
        auto entry = registry.InitEntry(domain);
        // Without this the entry would stay pending, and requests could be held back behind a
        // first answer that this test never gives.
        entry->SetAuthIsPending(false);
        entry->SetCredentials(NetworkCredential{"ann", "pw"});
        entry->Headers()["X-Api-Key"] = "k";
    }
    testing::ScopedLogCapture log;
    struct Case {
        const char* url;
        bool credentials;
    };
    for (const Case& c :
         {Case{"https://plant.example/p/x", true}, Case{"http://plant.example/p/x", false},
          Case{"http://127.0.0.1:8080/p/x", true}, Case{"https://plant.example/other", false}}) {
        Start(c.url);
        ASSERT_TRUE(LastTransfer()) << c.url;
        const auto& request = LastTransfer()->Request;
        EXPECT_EQ(request.UserName.has_value(), c.credentials) << c.url;
        // True for the first three URLs. In the fourth, the p of plant follows a slash but has no
        // slash after it, so the host name does not match by accident.
        bool underDomain = std::string(c.url).find("/p/") != std::string::npos;
        EXPECT_EQ(Header(request, "X-Api-Key").has_value(), underDomain) << c.url;
    }
    // Only the second case has credentials that are withheld because of the scheme, hence exactly
    // one warning from four requests.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Basic credentials are not sent over plain http"), 1);
}

TEST_F(FileDownloaderTest, OfflineCopyAnswersModelFilesItLacksWithoutTheNetwork) {
    auto mapper = std::make_shared<CacheFileMapper>();
    mapper->InitFileMapper("/nonexistent-cache");
    // Done straight after Init, with no frame run: the 404 is made locally from the cache lookup
    // and no server is involved.
    auto model = Start("https://plant.example/p/Data/n1.bytes", mapper, true);
    EXPECT_TRUE(model->IsDone());
    EXPECT_EQ(model->ResponseCode(), 404);
    EXPECT_EQ(model->ErrorMessage(), "Not found in cache");
    EXPECT_TRUE(env.Transport->Transfers.empty());
    // The same mapper does not stop a file that is not marked as a model file; it goes to the
    // network and gives the one transfer.
    auto other = Start("https://plant.example/p/Data/colors.txt", mapper, false);
    EXPECT_EQ(env.Transport->Transfers.size(), 1u);
}

// The login writes the domain's configuration to the log: which headers and parameters it has, never
// their values or the client secret.
TEST_F(FileDownloaderTest, TheLoginsLogNamesTheConfigurationsHeadersButHoldsNoSecret) {
    // LoginDomain takes only addresses, so the configuration is put in where the domain's entry is
    // created. The login then finds it in place when it writes its log line.
    class ConfiguredRegistry : public AuthenticationDomainRegistry {
    public:
        std::shared_ptr<AuthenticationDomain> InitEntry(std::string_view domain) override {
            auto entry = AuthenticationDomainRegistry::InitEntry(domain);
            entry->SetAuthConfig(AuthenticationConfigurationModel::Parse(
                R"({"Oidc":{"Authority":"https://id.example","ClientId":"viewer","ClientSecret":"s3cret",)"
                R"("AuthorizationHeaders":{"X-Api-Key":"key-123"},)"
                R"("BackChannelExtraParameters":{"audience":"tok-456"},)"
                R"("FrontChannelExtraParameters":{"prompt":"tok-789"}}})"));
            return entry;
        }
    } configured;
    testing::ScopedLogCapture log;
    auto login = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &configured);
    login->LoginDomain("https://plant.example/p", "https://plant.example/p/Data/projectInfo.bytes",
                       [](const std::string&, bool) {});
    const std::vector<std::string> lines = log->Texts(core::LogLevel::Info);
    // Read without running a frame: the line is written while LoginDomain itself runs, and it is
    // the only one at Info level.
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines.front();
    EXPECT_NE(line.find("Trying to login"), std::string::npos) << line;
    for (const char* named : {"https://id.example", "viewer", "X-Api-Key", "audience", "prompt"}) {
        EXPECT_NE(line.find(named), std::string::npos) << named << " missing in " << line;
    }
    // The values differ from all the names checked above, so the same line can be required to hold
    // X-Api-Key and forbidden to hold key-123.
    for (const char* secret : {"s3cret", "key-123", "tok-456", "tok-789"}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << secret << " logged in " << line;
    }
}

// Traces a whole login by its transfers: the first without a password, the second with the wrong
// one, the third with the right one, and the fourth is the request that had been queued.
TEST_F(FileDownloaderTest, LoginAsksForCredentialsUntilTheServerTakesThem) {
    auto dialog = std::make_shared<ScriptedDialog>();
    // Hands out the same dialog on each call, so the test keeps hold of the one that the login is
    // polling.
    registry.SetDialogFactory([&](const auto&) { return dialog; });
    std::vector<std::pair<std::string, bool>> messages;
    testing::ScopedLogCapture log;
    auto login = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &registry);
    login->LoginDomain("https://plant.example/p", "https://plant.example/p/Data/projectInfo.bytes",
                       [&](const std::string& text, bool error) { messages.emplace_back(text, error); });
    // A domain without an authentication configuration is said in words, not as a bare JSON null.
    EXPECT_EQ(log->Texts(core::LogLevel::Info),
              std::vector<std::string>{
                  "[https://plant.example/p]: Trying to login without an authentication configuration"});
    auto waiting = Start("https://plant.example/p/Data/other.bytes");  // queued behind the login
    ASSERT_EQ(env.Transport->Transfers.size(), 1u);
    LastTransfer()->Respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"plant\""}});
    LastTransfer()->Finish();
    ASSERT_TRUE(
        env.Frames.RunUntil([&] { return dialog->waiting && env.Transport->Transfers.size() == 1; }, 5));
    // Frames pass with the dialog unanswered, and the login has to stay open instead of ending
    // with the 401 it already has.
    env.Frames.RunFrames(2);
    EXPECT_FALSE(login->IsDone());
    dialog->Enter("ann", "wrong");
    ASSERT_TRUE(env.Frames.RunUntil([&] { return env.Transport->Transfers.size() == 2; }, 5));
    EXPECT_EQ(LastTransfer()->Request.Password, "wrong");
    // The scheme is in lower case this time. It must be recognised as Basic all the same, or the
    // login would end here instead of asking again.
    LastTransfer()->Respond(401, "Unauthorized", {{"WWW-Authenticate", "basic realm=\"plant\""}});
    LastTransfer()->Finish();
    // The shake shows that the second 401 has been handled. Answering earlier could mix the new
    // password with the attempt still under way.
    ASSERT_TRUE(env.Frames.RunUntil([&] { return dialog->shakes == 1; }, 5));
    dialog->Enter("ann", "right");
    ASSERT_TRUE(env.Frames.RunUntil([&] { return env.Transport->Transfers.size() == 3; }, 5));
    LastTransfer()->Respond(200, "OK");
    LastTransfer()->Body("{}");
    LastTransfer()->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return login->IsDone(); }, 10));
    env.Frames.RunFrame();
    EXPECT_TRUE(dialog->closed);
    EXPECT_EQ(login->ResponseCode(), 200);
    // One message covers the whole login: the refused password is shown by the shake and not
    // reported as an error.
    EXPECT_EQ(messages,
              (std::vector<std::pair<std::string, bool>>{{"Waiting for authentication...", false}}));
    ASSERT_EQ(env.Transport->Transfers.size(), 4u);  // the waiting request was released
    // The queued request was started before any password was known, yet it carries ann: it takes
    // the credentials that the login has stored for the domain.
    EXPECT_EQ(env.Transport->Transfers[3]->Request.UserName, "ann");
    (void)waiting;
}

// A cancel settles the queue without sending it, but it is no answer from the server, so the
// domain stays pending and later requests still need a login.
TEST_F(FileDownloaderTest, CancelledLoginEndsTheQueuedRequestsAndKeepsTheDomainPending) {
    auto dialog = std::make_shared<ScriptedDialog>();
    registry.SetDialogFactory([&](const auto&) { return dialog; });
    std::vector<std::pair<std::string, bool>> messages;
    auto login = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &registry);
    login->LoginDomain("https://plant.example/p", "https://plant.example/p/Data/projectInfo.bytes",
                       [&](const std::string& text, bool error) { messages.emplace_back(text, error); });
    auto waiting = Start("https://plant.example/p/Data/other.bytes");
    LastTransfer()->Respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic"}});
    LastTransfer()->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return dialog->waiting; }, 5));
    env.Frames.RunFrame();
    // Both flags change between two frames, so the login sees the end of the wait and the cancel
    // together and does not take the empty fields for an entry.
    dialog->canceled = true;
    dialog->waiting = false;
    ASSERT_TRUE(env.Frames.RunUntil([&] { return login->IsDone(); }, 10));
    env.Frames.RunFrame();
    EXPECT_EQ(messages.back(), (std::pair<std::string, bool>{"Canceled", true}));
    EXPECT_TRUE(waiting->IsDone());
    // This 401 is not a server's reply to the queued request: the transfer count below stays at 1,
    // the login's own.
    EXPECT_EQ(waiting->ResponseCode(), 401);
    EXPECT_EQ(waiting->ErrorMessage(), "Canceled by QZR");
    EXPECT_TRUE(registry.GetDomainEntry("https://plant.example/p/x")->AuthIsPending());
    EXPECT_EQ(env.Transport->Transfers.size(), 1u);
}

// Over plain http a password could not be sent, so asking for one would only lead to the next 401.
// The login has to stop at the first and say why.
TEST_F(FileDownloaderTest, BasicLoginOverPlainHttpEndsOnceWithTheReasonInsteadOfAskingAgain) {
    auto dialog = std::make_shared<ScriptedDialog>();
    int dialogs = 0;
    registry.SetDialogFactory([&](const auto&) {
        ++dialogs;
        return dialog;
    });
    std::vector<std::pair<std::string, bool>> messages;
    auto login = std::make_shared<FileDownloader>(env.Handlers(), nullptr, nullptr, &registry);
    login->LoginDomain("http://plant.example/p", "http://plant.example/p/Data/projectInfo.bytes",
                       [&](const std::string& text, bool error) { messages.emplace_back(text, error); });
    LastTransfer()->Respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"plant\""}});
    LastTransfer()->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return login->IsDone(); }, 10));
    // Further frames after the end, so that a late dialog or a second attempt would show in the
    // counts below.
    env.Frames.RunFrames(2);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(dialog->shakes, 0);
    EXPECT_EQ(env.Transport->Transfers.size(), 1u);
    EXPECT_EQ(login->ResponseCode(), 401);
    ASSERT_FALSE(messages.empty());
    // The flag marks the last message as an error; its text must give both the reason and the
    // address concerned.
    EXPECT_TRUE(messages.back().second);
    EXPECT_NE(messages.back().first.find("only over https"), std::string::npos) << messages.back().first;
    EXPECT_NE(messages.back().first.find("http://plant.example/p/Data/projectInfo.bytes"), std::string::npos);
}

TEST_F(FileDownloaderTest, RelativeTargetsAreResolvedUnderThePackagePrefixAndLogged) {
    auto provider = std::make_shared<LinkUrlProvider>("https://plant.example/p/");
    auto downloader = std::make_shared<FileDownloader>(env.Handlers(), nullptr, provider, &registry);
    auto path = std::make_shared<RequestPath>("Data/x.bytes");
    downloader->Init(path);
    ASSERT_TRUE(LastTransfer());
    EXPECT_EQ(LastTransfer()->Request.Url, "https://plant.example/p/Data/x.bytes");
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "relative path not allowed [Data/x.bytes]"), 1);
}

// A browser client's upload is named only by the client: it is read from the request, never looked for
// in the offline copy or under the package's address, and its name is no relative path to complain of.
TEST_F(FileDownloaderTest, ClientUploadsAreReadFromTheRequestWhateverTheModelsAddressAndCache) {
    auto provider = std::make_shared<LinkUrlProvider>("https://plant.example/p/");
    auto mapper = std::make_shared<CacheFileMapper>();
    mapper->InitFileMapper("/nonexistent-cache");
    // Four runs: each name, with and without a folder, is tried both as a model file and not.
    // Data/x.bytes would otherwise pass for a package path, and the model flag would otherwise
    // lead to the cache's 404.
    for (const bool modelFile : {false, true}) {
        for (const char* name : {"plan.pdf", "Data/x.bytes"}) {
            auto downloader = std::make_shared<FileDownloader>(env.Handlers(), mapper, provider, &registry);
            auto path = std::make_shared<RequestPath>(name, std::make_shared<HttpRequestOptions>());
            path->Url = name;
            path->IsWebRtcRequest = true;
            path->IsModelFile = modelFile;
            // The upload's content travels in the request options, and the buffer must return
            // exactly these four bytes.
            path->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{'%', 'P', 'D', 'F'});
            downloader->Init(path);
            ASSERT_TRUE(env.RunUntil([&] { return downloader->IsDone(); })) << name;
            EXPECT_EQ(downloader->ResponseCode(), 200) << name;
            EXPECT_FALSE(downloader->ErrorMessage().has_value()) << name;
            ASSERT_TRUE(downloader->Buffer()) << name;
            EXPECT_EQ(downloader->Buffer()->ToArray(), (ByteArray{'%', 'P', 'D', 'F'})) << name;
        }
    }
    // Checked after the loop, so the zeros cover all four runs.
    EXPECT_TRUE(env.Transport->Transfers.empty());
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "relative path not allowed"), 0);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Warning, "download folder"), 0);
}

TEST_F(FileDownloaderTest, TextLeavesTheByteOrderMarkOut) {
    auto downloader = Start("https://plant.example/t.txt");
    LastTransfer()->Respond(200, "OK");
    // Eight bytes arrive and five characters remain. The last escape ends at the h because that is
    // no hex digit; a text starting with a to f would be read as part of it.
    LastTransfer()->Body("\xEF\xBB\xBFhello");
    LastTransfer()->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return downloader->IsDone(); }, 10));
    EXPECT_EQ(downloader->Text(), "hello");
}

}  // namespace
}  // namespace qzr::platform

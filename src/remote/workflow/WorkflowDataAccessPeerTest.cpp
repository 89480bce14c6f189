/*
 * Runs the workflow client against a local ticket server and a local OpenID provider, over real
 * HTTP. The fixture signs a user in through `LogIn`; the same `manager` that takes the sign-in is
 * handed to `downloaders`, which the client under test uses for its requests. The tests then
 * follow the order the client needs: log in, set the server address, pull the reference data, and
 * only then read the lists or send tickets. Requests are checked from the server's side, by the
 * paths, queries and bodies it recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "platform/PlatformInstaller.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/NativeBrowser.h"
#include "platform/download/FileDownloader.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "remote/workflow/WorkflowStandInTestSupport.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/OpenIdProvider.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::remote::workflow {
namespace {

using testing::WorkflowServer;

using qzr::testing::OpenIdProvider;

class WorkflowDataAccessPeerTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but gtest still calls
    // `TearDown`.
    void SetUp() override {
        if (!OpenIdProvider::Available()) {
            GTEST_SKIP() << "the OpenID provider is not installed (scripts/setup)";
        }
        provider = std::make_unique<OpenIdProvider>();
        ASSERT_TRUE(provider->Running()) << provider->Error();
        // Collects the addresses instead of opening a browser. The lambda holds `this`, so
        // `TearDown` has to take it out before the fixture is destroyed.
        platform::NativeBrowser::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        platform::NativeBrowser::SetOpener(nullptr);
        platform::NativeBrowser::SetBrowserWaitingForResolve(nullptr);
    }

    // Logs in to the server as the user would: the browser opens, the user signs in.
    std::shared_ptr<WorkflowLoginResult> LogIn(const std::string& connection) {
        // Shared with the login routine, so a routine that outlasts the wait below still writes to
        // a live object.
        auto result = std::make_shared<WorkflowLoginResult>();
        env.Executor.StartRoutine(
            WorkflowLogin(provider->Issuer(), connection, {}, env.Handlers(), manager, result));
        // A login may end without opening a page, so either event ends the wait. `opened` is not
        // emptied here: a second login in one test must clear it first, or the old address ends
        // the wait at once and is signed in to again.
        EXPECT_TRUE(env.RunUntil([&] { return !opened.empty() || result->Done; }));
        if (!opened.empty()) {
            const auto redirect =
                browser.Login(opened.back(), provider->Issuer() + "/loginRedirect.html", "ann", "any");
            EXPECT_TRUE(redirect) << browser.Error();
            if (redirect) {
                // Hands over only what follows the question mark: ".../loginRedirect.html?a=1&b=2"
                // becomes "a=1&b=2".
                platform::AuthenticationManager::FinishAuth(redirect->substr(redirect->find('?') + 1));
            }
        }
        // The routine goes on only while the executor runs, so the login needs this second wait to
        // finish. `EXPECT` is used because a fatal assertion cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(env.RunUntil([&] { return result->Done; }));
        return result;
    }

    qzr::testing::RequestTestEnvironment env;
    std::unique_ptr<OpenIdProvider> provider;
    // Must be declared before `downloaders`, which keeps its address from construction on and is
    // destroyed first.
    platform::AuthenticationManager manager{nullptr};
    platform::FileDownloaderFactory downloaders{platform::RegisteredRequestHandlers(), nullptr, nullptr,
                                                &manager};
    std::vector<std::string> opened;
    qzr::testing::TestBrowser browser;
};

TEST_F(WorkflowDataAccessPeerTest, ALoggedInClientPullsTheReferenceDataAndSendsTicketsAsTheServerReadsThem) {
    // The related folders 7 and 9 come back below, as the two locations and as the `allowedFolder`
    // parameters of the ticket list.
    WorkflowServer server({"--issuer", provider->Issuer(), "--related", "7,9"});
    ASSERT_TRUE(server.Running());
    const auto login = LogIn(server.Url());
    EXPECT_TRUE(login->ConnectionValid) << login->ResponseCode << " " << login->ErrorMessage;
    // Fatal, because the next checks index into `opened`.
    ASSERT_EQ(opened.size(), 1u);
    // The sign-in asks for the server's scope and comes back to the authority's own page.
    EXPECT_NE(opened[0].find("client_id=qzr&"), std::string::npos) << opened[0];
    EXPECT_NE(opened[0].find("tav_api"), std::string::npos);

    WorkflowDataAccess client([this] { return &downloaders; });
    // The address is given with a closing slash and read back without it. It is static, so it
    // belongs to no single client and each test that pulls data sets its own.
    WorkflowDataAccess::SetTavConnection(server.Url() + "/");
    EXPECT_EQ(WorkflowDataAccess::TavConnection(), server.Url());
    client.PullData("https://models.example/plant 1");
    ASSERT_TRUE(env.RunUntil([&] { return client.Initialized; }));
    // The message dereferences `LoadError`, which is fine as gtest evaluates it only when the
    // check fails, that is when there is an error.
    EXPECT_FALSE(client.LoadError) << *client.LoadError;
    EXPECT_EQ(client.ResolveAccount(2), "Bo Planner");
    // An id that is not among the pulled accounts gives a fixed text, not an error.
    EXPECT_EQ(client.ResolveAccount(99), "Unknown account");
    ASSERT_EQ(client.Organizations.size(), 1u);
    EXPECT_EQ(client.Organizations[0].DisplayName, "Field team");
    EXPECT_EQ(client.GetCodeListValue(11, 7), "Waiting for parts");
    ASSERT_EQ(client.GetLocations().size(), 2u);  // only the related folders
    EXPECT_EQ(client.GetLocations()[0].Label, "Unit 7");
    // The model path is escaped as one parameter value: ":" becomes %3A, "/" becomes %2F and the
    // space %20, not "+".
    EXPECT_EQ(server.Last("GET", "/api/folders/related")["raw_query"],
              "modelPath=https%3A%2F%2Fmodels.example%2Fplant%201");
    EXPECT_EQ(server.Last("GET", "/api/folders")["raw_query"], "tree=false&ticketStructureOnly=true");

    // The chosen default view filters the list from then on.
    bool viewsReloaded = false;
    client.SetDefault(client.TicketViews.at(0), [&] { viewsReloaded = true; });
    ASSERT_TRUE(env.RunUntil([&] { return viewsReloaded; }));
    EXPECT_TRUE(client.TicketViews.at(0).IsDefault);
    std::vector<TicketDto> tickets;
    client.GetTickets([&](std::vector<TicketDto> list) { tickets = std::move(list); });
    // Waits for a filled list, so an empty answer would count as no answer and fail here. This
    // also makes `tickets[0]` valid below.
    ASSERT_TRUE(env.RunUntil([&] { return !tickets.empty(); }));
    // One `allowedFolder` for each related folder, then the expression of the default view, joined
    // on as a further query part.
    EXPECT_EQ(server.Last("GET", "/api/tickets")["raw_query"],
              "details=false&allowedFolder=7&allowedFolder=9&State=7");
    EXPECT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].Name, "Valve stuck");

    std::vector<RevisionDto> feed;
    client.GetFeed(tickets[0].TicketId,
                   [&](std::vector<RevisionDto> revisions) { feed = std::move(revisions); });
    ASSERT_TRUE(env.RunUntil([&] { return !feed.empty(); }));
    EXPECT_EQ(feed[0].Description, "Created");

    // An update of a stored ticket goes to its address, a new one to the list; the body is the record.
    UpdateTicketDto update;
    update.Description = "Spindle oiled";
    // The copy brings the stored `TicketId` along, which makes this an update; `created` keeps the
    // default 0 and so counts as new.
    update.Ticket = tickets[0];
    update.Ticket.Name = "Valve freed";
    int answered = 0;
    std::int64_t code = 0;
    client.PutTicket(update, [&](const platform::IFileDownloader& d) {
        code = d.ResponseCode();
        ++answered;
    });
    UpdateTicketDto created;
    created.Ticket.Name = "New leak";
    created.Ticket.ParentFolderId = 7;
    client.PutTicket(created, [&](const platform::IFileDownloader&) { ++answered; });
    // Both requests are under way together and may be answered in either order, so the answers are
    // counted.
    ASSERT_TRUE(env.RunUntil([&] { return answered == 2; }));
    EXPECT_EQ(code, 200);
    const auto put = server.Last("PUT", "/api/tickets/" + std::to_string(tickets[0].TicketId));
    ASSERT_FALSE(put.is_null());
    EXPECT_EQ(put["content_type"], "application/json");
    // Compares the text, so the order of the members counts as well as their values.
    EXPECT_EQ(put["body"].get<std::string>(), signalling::WriteValue(update).dump());
    EXPECT_FALSE(server.Last("PUT", "/api/tickets").is_null());
    // Every request carried the sign-in.
    for (const auto& request : server.Requests()) {
        // The identity request is left out of the check.
        if (request["path"] != "/api/identity") {
            EXPECT_TRUE(request["bearer"].get<bool>()) << request.dump();
        }
    }
}

TEST_F(WorkflowDataAccessPeerTest, AServerThatDoesNotAnswerOrMayNotCarryTheSignInFailsTheLogin) {
    // Nothing listens on the port of a stopped server.
    std::string silent;
    {
        // The inner scope ends the server's life, which leaves an address that was valid a moment
        // ago.
        WorkflowServer server;
        ASSERT_TRUE(server.Running());
        silent = server.Url();
    }
    const auto unreachable = LogIn(silent);
    EXPECT_FALSE(unreachable->ConnectionValid);
    EXPECT_EQ(WorkflowLoginErrorText(*unreachable, silent), "Server might not be available [" + silent + "]");

    // `LogIn` looks at `opened` to see whether a page came up, and the check below needs it empty
    // to prove that none did.
    opened.clear();
    const auto refused = LogIn("http://plant.example");
    EXPECT_FALSE(refused->ConnectionValid);
    EXPECT_TRUE(refused->Refused);
    EXPECT_TRUE(opened.empty());
    // With `Refused` set the text names the address as the reason, rather than a server that might
    // be down.
    EXPECT_EQ(WorkflowLoginErrorText(*refused, "http://plant.example"),
              "\"http://plant.example\" is no https address: the sign-in is not sent there");
}

TEST_F(WorkflowDataAccessPeerTest, AReferenceRequestThatFailsEndsThePullWithItsError) {
    // Without a login the server refuses every request: the pull ends, and says why.
    WorkflowServer server({"--issuer", provider->Issuer()});
    ASSERT_TRUE(server.Running());
    WorkflowDataAccess::SetTavConnection(server.Url());
    WorkflowDataAccess client([this] { return &downloaders; });
    client.PullData("");
    // `Initialized` means that the pull has ended, not that it worked; `LoadError` tells the two
    // apart.
    ASSERT_TRUE(env.RunUntil([&] { return client.Initialized; }));
    ASSERT_TRUE(client.LoadError);
    EXPECT_NE(client.LoadError->find("The workflow data could not be loaded"), std::string::npos);
}

}  // namespace
}  // namespace qzr::remote::workflow

/*
 * Runs the transport against real peers on loopback addresses: nginx, recording servers inside the
 * test and bare sockets. A request goes in through Send, the test's thread then alternates Wait
 * and Poll until the transfer has finished or a deadline passes, and the update callbacks made by
 * Poll collect the body. State, response, effective address and failure text are then checked,
 * often together with what the peer logged or recorded. Update callbacks run on the test's own
 * thread and need no lock, while news callbacks come from the transport's thread and go through a
 * mutex or an atomic. Tests built on nginx skip themselves where it is not installed.
 */
#include "platform/http/CurlHttpTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testing/core/NginxServer.h"
#include "testing/platform/LoopbackHttpServer.h"

namespace qzr::platform {
namespace {

// The rate limit of 2 kB a second makes a 200 kB file under /slow/ last about 100 seconds, far
// longer than the tests that use it wait. /echo goes through a proxy to /sink instead of answering
// by itself, because nginx has the request body at hand for its log only where it reads it to pass
// it on; a plain return would leave it out.
constexpr const char* Locations = R"(
    location = /fail { return 500; }
    location = /redirect { return 302 /files/small.txt; }
    location /slow/ { limit_rate 2k; }
    location /protected/ { auth_basic "plant"; auth_basic_user_file {prefix}/htpasswd; }
    location = /echo { proxy_pass http://127.0.0.1:{port}/sink; access_log {prefix}/body.log body; }
    location = /sink { return 200 "$request_method $content_type"; }
)";

// Gives each test its own nginx and its own transport with the system's certificates, so logs,
// files and kept-alive connections do not carry over from one test to the next.
class CurlHttpTransportPeerTest : public ::testing::Test {
protected:
    // A skip or a failed assertion in here keeps the test body from running, so the bodies may use
    // the server pointer without checking it.
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        server = std::make_unique<testing::NginxServer>(Locations, true);
        ASSERT_TRUE(server->Running()) << server->Error();
    }

    // Keeps the fragments apart as they were handed over, since one test checks their sizes; Join
    // puts them together where only the content matters.
    struct Outcome {
        std::shared_ptr<IHttpTransfer> transfer;
        std::vector<std::vector<std::uint8_t>> fragments;
        int callbacks = 0;
    };

    // Returns after 30 seconds even if the transfer has not finished, so a hang shows up as a
    // wrong state in the caller's checks and not as a test that never ends. The request is taken
    // by value, which lets a test change its copy and run it again.
    Outcome Run(HttpRequest request) {
        Outcome outcome;
        outcome.transfer = transport.Send(std::move(request), [&outcome](IHttpTransfer& t) {
            ++outcome.callbacks;
            // Fragments are taken out at every update and appended, as one update may bring
            // several and the body may need many updates.
            for (auto& f : t.TakeFragments()) {
                outcome.fragments.push_back(std::move(f));
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!outcome.transfer->IsFinished() && std::chrono::steady_clock::now() < end) {
            // Wait returns early when there is news; the 100 ms only bound how late the deadline
            // is noticed.
            transport.Wait(std::chrono::milliseconds(100));
            transport.Poll();
        }
        return outcome;
    }

    // The path must start with a slash, as the base address ends without one. Everything but the
    // address keeps its default.
    HttpRequest Get(const std::string& path) {
        HttpRequest request;
        request.Url = server->BaseUrl() + path;
        return request;
    }

    static std::string Join(const std::vector<std::vector<std::uint8_t>>& fragments) {
        std::string text;
        for (const auto& f : fragments) {
            text.append(f.begin(), f.end());
        }
        return text;
    }

    std::unique_ptr<testing::NginxServer> server;
    // Declared after the server and therefore destroyed before it: the transport's thread has been
    // joined by the time nginx goes away.
    CurlHttpTransport transport;
};

TEST_F(CurlHttpTransportPeerTest, LargeFileArrivesInFragmentsOfExactlyTheChunkSize) {
    // 3 * 1024 * 1024 is 48 times 65536, so the 123 extra bytes force a 49th, shorter fragment. A
    // size that divided evenly would not show how the remainder is delivered.
    const std::string content = server->WriteRandomFile("files/large.bin", 3 * 1024 * 1024 + 123);
    HttpRequest request = Get("/files/large.bin");
    request.ChunkSize = 65536;
    const auto outcome = Run(request);
    ASSERT_EQ(outcome.transfer->State(), HttpRequestState::Finished);
    EXPECT_EQ(outcome.transfer->Response()->StatusCode, 200);
    ASSERT_EQ(outcome.fragments.size(), 49u);
    // All but the last fragment must be full, however the data was cut up on the network. Writing
    // i + 1 < size rather than i < size - 1 avoids wrapping around at zero.
    for (std::size_t i = 0; i + 1 < outcome.fragments.size(); ++i) {
        ASSERT_EQ(outcome.fragments[i].size(), 65536u) << i;
    }
    EXPECT_EQ(outcome.fragments.back().size(), 123u);
    EXPECT_EQ(Join(outcome.fragments), content);
}

TEST_F(CurlHttpTransportPeerTest, StatusReasonAndEffectiveUrlComeFromTheServer) {
    server->WriteFile("files/small.txt", "small");
    // An error status is still a complete HTTP exchange, so the transfer ends as Finished and the
    // server's error page arrives as its body. Error is for requests that got no usable answer.
    const auto missing = Run(Get("/files/none.txt"));
    EXPECT_EQ(missing.transfer->State(), HttpRequestState::Finished);
    EXPECT_EQ(missing.transfer->Response()->StatusCode, 404);
    EXPECT_EQ(missing.transfer->Response()->ReasonPhrase, "Not Found");
    EXPECT_NE(Join(missing.fragments).find("404"), std::string::npos);

    const auto failed = Run(Get("/fail"));
    EXPECT_EQ(failed.transfer->Response()->StatusCode, 500);
    EXPECT_EQ(failed.transfer->Response()->ReasonPhrase, "Internal Server Error");

    const auto redirected = Run(Get("/redirect"));
    EXPECT_EQ(redirected.transfer->Response()->StatusCode, 200);
    // The effective address is that of the last hop, not the one asked for. The body compared
    // below is exactly the file's, so nothing of the redirect's own page may be mixed into it.
    EXPECT_EQ(redirected.transfer->EffectiveUrl(), server->BaseUrl() + "/files/small.txt");
    EXPECT_EQ(Join(redirected.fragments), "small");
}

TEST_F(CurlHttpTransportPeerTest, SlowResponseHitsTheWholeRequestTimeOut) {
    server->WriteRandomFile("slow/big.bin", 200 * 1024);
    HttpRequest request = Get("/slow/big.bin");
    // This limit covers the whole request, body included. At 2 kB a second only a small part of
    // the 200 kB can arrive within the second.
    request.Timeout = std::chrono::seconds(1);
    const auto outcome = Run(request);
    EXPECT_EQ(outcome.transfer->State(), HttpRequestState::TimedOut);
    // The headers came before the time ran out, so the response stays readable although the
    // transfer failed. A time-out while still connecting leaves it null, as the connect time-out
    // test shows.
    ASSERT_NE(outcome.transfer->Response(), nullptr);
    EXPECT_EQ(outcome.transfer->Response()->StatusCode, 200);
}

TEST_F(CurlHttpTransportPeerTest, RefusedConnectionIsAFailure) {
    HttpRequest request;
    // Nothing is expected to listen on port 1, so the connection is refused at once instead of
    // running into a time-out. With no status line received there is a failure text but no
    // response.
    request.Url = "http://127.0.0.1:1/x";
    const auto outcome = Run(request);
    EXPECT_EQ(outcome.transfer->State(), HttpRequestState::Error);
    EXPECT_TRUE(outcome.transfer->Failure().has_value());
    EXPECT_EQ(outcome.transfer->Response(), nullptr);
}

TEST_F(CurlHttpTransportPeerTest, CredentialsAreSentOnlyAfterTheBasicChallenge) {
    ASSERT_TRUE(server->AddBasicUser("ann", "s3cret"));
    server->WriteFile("protected/a.txt", "inside");
    HttpRequest request = Get("/protected/a.txt");
    request.UserName = "ann";
    request.Password = "s3cret";
    const auto outcome = Run(request);
    EXPECT_EQ(outcome.transfer->Response()->StatusCode, 200);
    EXPECT_EQ(Join(outcome.fragments), "inside");
    // nginx may write its log entry only after the client already has the answer, so the log is
    // waited for, not just read. The last expected entry is the one to wait for: once it is there,
    // the earlier 401 is too.
    const std::string log = server->WaitForLog("GET /protected/a.txt 200 \"ann\"");
    const auto challenged = log.find("GET /protected/a.txt 401 \"-\"");
    const auto admitted = log.find("GET /protected/a.txt 200 \"ann\"");
    ASSERT_NE(challenged, std::string::npos) << log;
    ASSERT_NE(admitted, std::string::npos) << log;
    // The refused attempt is logged with "-" for the user, meaning it came without credentials.
    // Its position before the admitted one proves that they were held back until the server asked.
    EXPECT_LT(challenged, admitted);

    // With a wrong password the second 401 has to end the transfer; trying again with the same
    // credentials would never get anywhere.
    request.Password = "wrong";
    const auto refused = Run(request);
    EXPECT_EQ(refused.transfer->Response()->StatusCode, 401);
    bool basicChallenge = false;
    for (const auto& [name, value] : refused.transfer->Response()->Headers) {
        // The name is compared with its capitals as nginx sends them, so this also requires the
        // transport to pass header names on unchanged. The rfind from position 0 tests for a
        // prefix, as a realm follows the scheme.
        basicChallenge |= name == "WWW-Authenticate" && value.rfind("Basic", 0) == 0;
    }
    EXPECT_TRUE(basicChallenge);
}

TEST_F(CurlHttpTransportPeerTest, RawBodiesAndFormsReachTheServerAsSent) {
    HttpRequest raw = Get("/echo");
    raw.Method = "PUT";
    raw.Body = std::vector<std::uint8_t>{'{', '"', 'a', '"', ':', '1', '}'};
    raw.ContentType = "application/json";
    // /sink answers with the method and content type it was given, so the body of the answer shows
    // what went over the wire: "PUT", a space, then the type.
    EXPECT_EQ(Join(Run(raw).fragments), "PUT application/json");

    HttpRequest untyped = Get("/echo");
    untyped.Method = "PUT";
    untyped.Body = std::vector<std::uint8_t>{'x'};
    // The trailing space is the empty content type. libcurl adds a form type of its own to bodies
    // sent as post fields, and a body without a declared type must not get one.
    EXPECT_EQ(Join(Run(untyped).fragments), "PUT ");

    HttpRequest form = Get("/echo");
    form.Method = "POST";
    form.IsMultipart = true;
    form.FormFiles.push_back({"report.pdf", {'%', 'P', 'D', 'F'}});
    form.FormFields.emplace_back("comment", "looks fine");
    const std::string answer = Join(Run(form).fragments);
    // The boundary differs from request to request, so only the text in front of it can be
    // compared.
    EXPECT_EQ(answer.rfind("POST multipart/form-data; boundary=", 0), 0u) << answer;
    // The form is the last of the three requests, so once its field text is in the log, the entry
    // of the first body is there as well and can be checked in the same text.
    const std::string bodies = server->WaitForLog("looks fine", "body.log");
    // nginx writes a double quote as \x22 in its log, so {"a":1} appears there as {\x22a\x22:1}.
    EXPECT_NE(bodies.find("{\\x22a\\x22:1}"), std::string::npos) << bodies;
    // A form file has a single name, which serves both as the name of the form part and as its
    // file name.
    EXPECT_NE(bodies.find("name=\\x22report.pdf\\x22; filename=\\x22report.pdf\\x22"), std::string::npos)
        << bodies;
    EXPECT_NE(bodies.find("looks fine"), std::string::npos);
}

TEST_F(CurlHttpTransportPeerTest, UntrustedCertificatesAreRefused) {
    server->WriteFile("files/small.txt", "small");
    HttpRequest request;
    // This transport was made without a certificate file, so the system's certificates decide, and
    // they do not vouch for the test server's own.
    request.Url = "https://127.0.0.1:" + std::to_string(server->TlsPort()) + "/files/small.txt";
    const auto outcome = Run(request);
    EXPECT_EQ(outcome.transfer->State(), HttpRequestState::Error);
    ASSERT_TRUE(outcome.transfer->Failure().has_value());
    EXPECT_NE(outcome.transfer->Failure()->find("certificate"), std::string::npos)
        << *outcome.transfer->Failure();
    EXPECT_TRUE(outcome.fragments.empty());
    // The refusal has to come during the handshake: no request line may have reached the server,
    // let alone a body the client.
    EXPECT_EQ(server->ReadLog().find("/files/small.txt"), std::string::npos);
}

// The transport's own thread carries a transfer on while nobody polls: it follows the redirect to the
// second address before the first Poll, tells the news callback (once, on its own thread, until the next
// Poll takes the news), and Poll then hands over the whole body.
TEST(CurlHttpTransportThreadPeerTest, ATransferGoesOnWithoutPollsAndItsNewsCallbackSaysWhenItHasNews) {
    // The target is relative, so the transport has to resolve it against the first address. The
    // 300000 bytes make a body large enough to be spread over many network reads.
    testing::LoopbackHttpServer server([](const testing::RecordedRequest& request) -> testing::FakeResponse {
        if (request.Path == "/first") {
            return {302, "", "text/plain", {{"Location", "/second"}}};
        }
        return {200, std::string(300000, 'b'), "application/octet-stream", {}};
    });
    CurlHttpTransport transport;
    // Guards only the list of thread ids, which the transport's thread appends to. The body and
    // the update counter are touched by Poll's callbacks alone, on this thread.
    std::mutex lock;
    std::vector<std::thread::id> newsThreads;
    std::string body;
    int updates = 0;
    HttpRequest request;
    request.Url = server.BaseUrl() + "/first";
    auto transfer = transport.Send(
        request,
        [&](IHttpTransfer& t) {
            ++updates;
            for (const auto& fragment : t.TakeFragments()) {
                body.append(fragment.begin(), fragment.end());
            }
        },
        [&] {
            std::lock_guard guard(lock);
            newsThreads.push_back(std::this_thread::get_id());
        });
    const auto newsCount = [&] {
        std::lock_guard guard(lock);
        return newsThreads.size();
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Deliberately waits without polling: anything that happens up to the end of this loop is the
    // work of the transport's own thread.
    while (newsCount() == 0 && std::chrono::steady_clock::now() < end) {
        transport.Wait(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(newsCount(), 1u);
    EXPECT_NE(newsThreads[0], std::this_thread::get_id());
    std::vector<std::string> paths;
    for (const auto& arrived : server.Requests()) {
        paths.push_back(arrived.Path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/second"}));
    // Nothing reached the update callback before a Poll.
    EXPECT_EQ(updates, 0);
    // The state a caller sees moves on only through Poll, even if the thread has already received
    // the entire body.
    EXPECT_FALSE(transfer->IsFinished());
    std::size_t polls = 0;
    while (!transfer->IsFinished() && std::chrono::steady_clock::now() < end) {
        transport.Wait(std::chrono::milliseconds(100));
        transport.Poll();
        ++polls;
    }
    ASSERT_EQ(transfer->State(), HttpRequestState::Finished);
    EXPECT_EQ(body, std::string(300000, 'b'));
    EXPECT_EQ(transfer->EffectiveUrl(), server.BaseUrl() + "/second");
    // At most one news call for each Poll that took news, and one before the first.
    EXPECT_LE(newsCount(), polls + 1);
    EXPECT_EQ(transport.ActiveCount(), 0u);
}

// A cancelled transfer ends as aborted and calls back no more; a transport that goes while a transfer
// still runs stops its thread, and the transfer it leaves behind may still be cancelled.
TEST_F(CurlHttpTransportPeerTest, ACancelledTransferCallsBackNoMoreAndATransportGoesWhileTransfersRun) {
    server->WriteRandomFile("slow/long.bin", 200 * 1024);
    // Small fragments, so that news comes soon at 2 kB a second.
    HttpRequest request = Get("/slow/long.bin");
    request.ChunkSize = 512;
    // Atomic because the transport's thread counts it up, while the update counter changes only
    // inside Poll.
    std::atomic<int> news = 0;
    int updates = 0;
    auto transfer = transport.Send(
        request,
        [&](IHttpTransfer& t) {
            ++updates;
            t.TakeFragments();
        },
        [&] { ++news; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // No Poll here, so the news is still waiting to be handed over when Cancel comes. That is the
    // case of interest: data already received must not reach the callback afterwards.
    while (news == 0 && std::chrono::steady_clock::now() < end) {
        transport.Wait(std::chrono::milliseconds(100));
    }
    ASSERT_GT(news.load(), 0);
    transfer->Cancel();
    const int updatesAtCancel = updates;
    // Cancelling may take effect only with a later Poll, so the loop goes on until the transfer
    // reports its end. The count was still 0 at the cancel and has to stay so.
    while (!transfer->IsFinished() && std::chrono::steady_clock::now() < end) {
        transport.Wait(std::chrono::milliseconds(100));
        transport.Poll();
    }
    EXPECT_EQ(transfer->State(), HttpRequestState::Aborted);
    EXPECT_EQ(updates, updatesAtCancel);

    // A second transport, so that it can be destroyed while its transfer runs; the fixture's own
    // lives until the test is over.
    auto leaving = std::make_unique<CurlHttpTransport>();
    std::atomic<int> leftNews = 0;
    auto left = leaving->Send(
        request, [](IHttpTransfer&) {}, [&] { ++leftNews; });
    while (leftNews == 0 && std::chrono::steady_clock::now() < end) {
        leaving->Wait(std::chrono::milliseconds(100));
    }
    // Joins the thread in the middle of a slow download. After this no news callback can run,
    // which matters because the callback refers to a local counter.
    leaving.reset();
    // Going away does not mark the transfer as ended, as nobody polls any more. The handle must
    // still bear a Cancel, so it may rely only on what it shares with the transport and not on the
    // transport itself.
    EXPECT_FALSE(left->IsFinished());
    left->Cancel();
}

// A listening socket whose accept queue is full drops further connection attempts, so connecting hangs
// until the connect time-out.
TEST(CurlHttpTransportTimeoutPeerTest, ConnectionThatNeverCompletesHitsTheConnectTimeOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Linux still admits one completed connection with a backlog of 0, so the queue has to be
    // filled by the connections made below.
    ASSERT_EQ(::listen(listener, 0), 0);
    // The address was bound with port 0, which lets the system choose a free one; it has to be
    // read back before anything can connect.
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, as the attempts beyond the queue's room would otherwise hang this thread
        // in connect. Their results do not matter: four attempts are more than the queue holds.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }

    CurlHttpTransport transport;
    HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    request.ConnectTimeout = std::chrono::seconds(1);
    auto transfer = transport.Send(request, [](IHttpTransfer&) {});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!transfer->IsFinished() && std::chrono::steady_clock::now() < end) {
        transport.Wait(std::chrono::milliseconds(100));
        transport.Poll();
    }
    // Closed only now: freeing the queue earlier could let the transport's connection through.
    for (const int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
    // A state of its own, distinct from TimedOut, which stands for the limit on the whole request.
    EXPECT_EQ(transfer->State(), HttpRequestState::ConnectionTimedOut);
    EXPECT_EQ(transfer->Response(), nullptr);
}

// The redirect roads a server can send a request down: nginx answers with each redirect status, to another
// host (127.0.0.2), to the same host on another port, back to itself, and from https to plain http. The
// destinations are recording servers that challenge for basic credentials, so credentials that went along
// would show up as an "Authorization" header there.
class CurlHttpTransportRedirectPeerTest : public ::testing::Test {
protected:
    // Both recording servers are members and already listening here, so their ports can be written
    // into the nginx configuration.
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        // Requests that stay within nginx's origin are passed on to a recording server, headers
        // included, because nginx itself keeps no record of them that the tests could query.
        std::string locations =
            "location = /proxied { proxy_pass http://127.0.0.1:" + std::to_string(nearHost.Port()) +
            "/same-landing; }\n";
        // For 307, for example, this yields /far307 and /near307, which lead to /landing on the
        // two recording servers, and /same307, which leads back to /proxied on nginx.
        for (const char* code : {"301", "302", "303", "307", "308"}) {
            locations += std::string("location = /far") + code + " { return " + code + " " +
                         farHost.BaseUrl() + "/landing; }\n";
            locations += std::string("location = /near") + code + " { return " + code + " " +
                         nearHost.BaseUrl() + "/landing; }\n";
            locations += std::string("location = /same") + code + " { return " + code + " /proxied; }\n";
        }
        server = std::make_unique<testing::NginxServer>(locations, true);
        ASSERT_TRUE(server->Running()) << server->Error();
    }

    // Any Authorization header gets in, a bearer token as well as basic credentials. A 401 at the
    // destination therefore means that neither came along.
    static testing::FakeResponse Challenge(const testing::RecordedRequest& request) {
        if (request.Header("Authorization")) {
            return {200, "let in", "text/plain", {}};
        }
        return {401, "", "text/plain", {{"WWW-Authenticate", "Basic realm=\"far\""}}};
    }

    // Takes the transport from the test, as one of them needs a transport with a certificate file.
    // Bodies are thrown away; the tests look at the response and at the destination's records.
    std::shared_ptr<IHttpTransfer> Run(CurlHttpTransport& transport, HttpRequest request) {
        auto transfer = transport.Send(std::move(request), [](IHttpTransfer& t) { t.TakeFragments(); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!transfer->IsFinished() && std::chrono::steady_clock::now() < end) {
            transport.Wait(std::chrono::milliseconds(50));
            transport.Poll();
        }
        return transfer;
    }

    // A request as a domain sends it: its keys marked as the origin's, a bearer token, a cookie, basic
    // credentials for a challenge, and one header that is nobody's secret.
    static HttpRequest DomainRequest(std::string url, std::string method) {
        HttpRequest request;
        request.Url = std::move(url);
        request.Method = std::move(method);
        if (request.Method != "GET") {
            request.Body = std::vector<std::uint8_t>{'b', 'o', 'd', 'y'};
            request.ContentType = "text/plain";
        }
        request.Headers = {{"X-Api-Key", "k1"},
                           {"Token", "t1"},
                           {"Authorization", "Bearer b1"},
                           {"Cookie", "session=c1"},
                           {"Accept", "application/json"}};
        // Written in other capitals than the headers above, so the match has to ignore case.
        // Authorization and Cookie are left unlisted on purpose: they must stay behind at another
        // origin without being marked.
        request.OriginHeaders = {"x-api-key", "TOKEN"};
        request.UserName = "ann";
        request.Password = "pw";
        return request;
    }

    testing::LoopbackHttpServer farHost{Challenge, "127.0.0.2"};
    // On nginx's host but another port, which is enough to make it a different origin.
    testing::LoopbackHttpServer nearHost{Challenge};
    std::unique_ptr<testing::NginxServer> server;
};

TEST_F(CurlHttpTransportRedirectPeerTest, NoCredentialOrOriginHeaderFollowsARedirectToAnotherOrigin) {
    CurlHttpTransport transport;
    // One case: the redirect status, the method sent, and the method the destination should see. A
    // POST turns into a GET on 302 and 303, while 307 and 308 keep the method.
    struct Road {
        const char* status;
        const char* method;
        const char* arrivesAs;
    };
    const Road roads[] = {{"301", "GET", "GET"},  {"302", "GET", "GET"},   {"303", "GET", "GET"},
                          {"307", "GET", "GET"},  {"308", "GET", "GET"},   {"302", "POST", "GET"},
                          {"303", "POST", "GET"}, {"307", "POST", "POST"}, {"308", "POST", "POST"},
                          {"307", "PUT", "PUT"}};
    for (const Road& road : roads) {
        for (testing::LoopbackHttpServer* destination : {&farHost, &nearHost}) {
            const std::string where = destination == &farHost ? "/far" : "/near";
            const std::string label = std::string(road.method) + " " + where + road.status;
            // The destinations keep their records through all the cases, so each case counts from
            // what was there before it.
            const std::size_t before = destination->Requests().size();
            auto transfer =
                Run(transport, DomainRequest(server->BaseUrl() + where + road.status, road.method));
            ASSERT_EQ(transfer->State(), HttpRequestState::Finished)
                << label << " " << transfer->Failure().value_or("");
            // The destination challenged, and nothing was there to answer it with.
            EXPECT_EQ(transfer->Response()->StatusCode, 401) << label;
            EXPECT_EQ(transfer->EffectiveUrl(), destination->BaseUrl() + "/landing") << label;
            const auto requests = destination->Requests();
            // Exactly one new request: the 401 was not answered with a second attempt carrying the
            // user name and password, which belong to the first origin.
            ASSERT_EQ(requests.size(), before + 1) << label;
            const testing::RecordedRequest& arrived = requests.back();
            EXPECT_EQ(arrived.Method, road.arrivesAs) << label;
            for (const char* name : {"X-Api-Key", "Token", "Authorization", "Cookie"}) {
                EXPECT_FALSE(arrived.Header(name)) << label << " carried " << name;
            }
            // The ordinary header has to survive; dropping every header at a change of origin
            // would pass the checks above.
            EXPECT_EQ(arrived.Header("Accept"), "application/json") << label;
            // 307 and 308 repeat the request as it was, body and all; the others ask for a plain GET.
            EXPECT_EQ(arrived.Body, std::string(road.arrivesAs) == "GET" ? "" : "body") << label;
        }
    }
}

TEST_F(CurlHttpTransportRedirectPeerTest, ARedirectInsideTheOriginKeepsTheDomainsHeaders) {
    CurlHttpTransport transport;
    for (const char* status : {"302", "307"}) {
        HttpRequest request = DomainRequest(server->BaseUrl() + "/same" + status, "GET");
        // Without basic credentials, an Authorization header that arrives can only be the
        // request's own bearer token.
        request.UserName.reset();
        request.Password.reset();
        auto transfer = Run(transport, request);
        ASSERT_EQ(transfer->State(), HttpRequestState::Finished) << status;
        EXPECT_EQ(transfer->Response()->StatusCode, 200) << status;
        const auto arrived = nearHost.Requests().back();
        EXPECT_EQ(arrived.Path, "/same-landing");
        EXPECT_EQ(arrived.Header("X-Api-Key"), "k1") << status;
        EXPECT_EQ(arrived.Header("Token"), "t1") << status;
        EXPECT_EQ(arrived.Header("Authorization"), "Bearer b1") << status;
    }
}

TEST_F(CurlHttpTransportRedirectPeerTest, HttpsIsNeverFollowedDownToPlainHttp) {
    server->WriteFile("files/small.txt", "small");
    // Trusting the server's certificate rules out the handshake as the cause of the failures
    // below, which the direct request then confirms.
    CurlHttpTransport transport(server->Prefix() / "cert.pem");
    const std::string tls = "https://127.0.0.1:" + std::to_string(server->TlsPort());
    // Trusted, the server itself answers.
    auto direct = Run(transport, HttpRequest{.Url = tls + "/files/small.txt"});
    ASSERT_EQ(direct->State(), HttpRequestState::Finished) << direct->Failure().value_or("");
    EXPECT_EQ(direct->Response()->StatusCode, 200);

    for (const char* status : {"301", "302", "303", "307", "308"}) {
        for (const char* where : {"/far", "/near"}) {
            auto transfer = Run(transport, DomainRequest(tls + where + status, "GET"));
            EXPECT_EQ(transfer->State(), HttpRequestState::Error) << where << status;
            // The text tells this refusal apart from other errors, such as a certificate or
            // connection failure.
            EXPECT_NE(transfer->Failure().value_or("").find("plain http"), std::string::npos)
                << where << status << ": " << transfer->Failure().value_or("");
        }
    }
    // The refusal comes before the next hop is contacted, so neither destination may have seen a
    // request, not even one without credentials.
    EXPECT_TRUE(farHost.Requests().empty());
    EXPECT_TRUE(nearHost.Requests().empty());
}

TEST_F(CurlHttpTransportRedirectPeerTest, ARequestThatMayNotBeRedirectedEndsWithTheRedirect) {
    CurlHttpTransport transport;
    HttpRequest request = DomainRequest(server->BaseUrl() + "/far307", "POST");
    request.FollowRedirects = false;
    auto transfer = Run(transport, request);
    ASSERT_EQ(transfer->State(), HttpRequestState::Finished);
    // The redirect itself is the final answer: the transfer counts as finished, keeps the address
    // it was sent to, and the destination hears nothing.
    EXPECT_EQ(transfer->Response()->StatusCode, 307);
    EXPECT_EQ(transfer->EffectiveUrl(), server->BaseUrl() + "/far307");
    EXPECT_TRUE(farHost.Requests().empty());
}

// A server that asks for basic credentials on every path and, once given them, sends the request from
// its first path on to another of its own: the credentials go along to the second path, within the origin.
TEST(CurlHttpTransportChallengePeerTest, CredentialsFollowARedirectWithinTheirOrigin) {
    // Checks for credentials before looking at the path, so a second hop arriving without them
    // would be challenged again and show up as an extra entry in the list of requests.
    testing::LoopbackHttpServer server([](const testing::RecordedRequest& request) -> testing::FakeResponse {
        if (!request.Header("Authorization")) {
            return {401, "", "text/plain", {{"WWW-Authenticate", "Basic realm=\"plant\""}}};
        }
        if (request.Path == "/first") {
            return {302, "", "text/plain", {{"Location", "/second/landing"}}};
        }
        return {200, "let in", "text/plain", {}};
    });
    CurlHttpTransport transport;
    HttpRequest request;
    request.Url = server.BaseUrl() + "/first";
    request.UserName = "ann";
    request.Password = "pw";
    std::string body;
    auto transfer = transport.Send(request, [&body](IHttpTransfer& t) {
        for (const auto& fragment : t.TakeFragments()) {
            body.append(fragment.begin(), fragment.end());
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!transfer->IsFinished() && std::chrono::steady_clock::now() < end) {
        transport.Wait(std::chrono::milliseconds(50));
        transport.Poll();
    }
    // Collected before the assertions so that a failure message can show the path the request
    // took.
    std::vector<std::string> paths;
    for (const auto& arrived : server.Requests()) {
        paths.push_back(arrived.Path + (arrived.Header("Authorization") ? " with credentials" : ""));
    }
    ASSERT_EQ(transfer->State(), HttpRequestState::Finished)
        << transfer->Failure().value_or("") << " " << ::testing::PrintToString(paths);
    ASSERT_NE(transfer->Response(), nullptr);
    EXPECT_EQ(transfer->Response()->StatusCode, 200);
    EXPECT_EQ(body, "let in");
    EXPECT_EQ(transfer->EffectiveUrl(), server.BaseUrl() + "/second/landing");
    // The first attempt goes without, as a challenge is awaited; once the origin has asked, the next hop
    // within it carries them at once. The reported address holds no credentials.
    EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/first with credentials",
                                               "/second/landing with credentials"}));
}

}  // namespace
}  // namespace qzr::platform

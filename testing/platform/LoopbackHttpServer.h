#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/access/HttpRequestOptions.h"

namespace qzr::testing {

struct RecordedRequest {
    std::string Method;
    std::string Path;
    std::string Body;
    platform::HeaderMap Headers;
    std::optional<std::string> Header(const std::string& name) const;
};

struct FakeResponse {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/json";
    std::vector<std::pair<std::string, std::string>> Headers{};
};

// A small HTTP server on 127.0.0.1 (cpp-httplib) that stands in for a remote service: every request goes
// to the handler, on the server's own thread, and is recorded. Another loopback address (127.0.0.2) makes
// it another host.
class LoopbackHttpServer {
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    explicit LoopbackHttpServer(Handler handler, std::string address = "127.0.0.1");
    // Answers 200 with the text "recorded" to everything, and records.
    static FakeResponse Record(const RecordedRequest&);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://<address>:<port>" without a slash at the end.
    std::string BaseUrl() const;
    int Port() const;
    std::vector<RecordedRequest> Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Blocking requests for test code (a server's handler, the test's browser).
struct SimpleResponse {
    int Status = 0;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::optional<std::string> Header(const std::string& name) const;
};
SimpleResponse HttpPostForm(const std::string& url,
                            const std::vector<std::pair<std::string, std::string>>& fields,
                            const std::vector<std::pair<std::string, std::string>>& headers = {});
SimpleResponse HttpGet(const std::string& url,
                       const std::vector<std::pair<std::string, std::string>>& headers = {});

// Plays the user's browser against a provider's pages: keeps cookies, follows redirects, fills the login
// form with a name and password and confirms the consent form, and stops at the redirect that leaves the
// provider.
class TestBrowser {
public:
    // The address the provider finally sends the browser to that starts with `redirectPrefix`; absent when
    // the pages went another way (`Error()` says where).
    std::optional<std::string> Login(const std::string& startUrl, const std::string& redirectPrefix,
                                     const std::string& userName, const std::string& password);
    // Opens an end-of-session page and confirms it; true when the provider said the session ended.
    bool Logout(const std::string& url);
    const std::string& Error() const { return _error; }

private:
    SimpleResponse Request(const std::string& method, const std::string& url,
                           const std::vector<std::pair<std::string, std::string>>& fields);
    void KeepCookies(const SimpleResponse& response);

    std::vector<std::pair<std::string, std::string>> _cookies;
    std::string _error;
};

}  // namespace qzr::testing

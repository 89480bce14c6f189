/*
 * Runs an HTTP server on its own thread inside the test process, and provides the client side to
 * talk to it or to a login provider. The server records a request before its handler answers.
 * HttpGet and HttpPostForm make single calls, and TestBrowser builds on them, carrying cookies
 * from one response to the next request while it walks through login and logout forms.
 */
#include "testing/platform/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

namespace qzr::testing {

namespace {

std::optional<std::string> FindHeader(const std::vector<std::pair<std::string, std::string>>& headers,
                                      const std::string& name) {
    platform::CaseInsensitiveLess less;
    for (const auto& [key, value] : headers) {
        // Two names are equal when neither sorts before the other, which ignores case here; the
        // first match wins.
        if (!less(key, name) && !less(name, key)) {
            return value;
        }
    }
    return std::nullopt;
}

// Origin is what the httplib client is constructed with, PathAndQuery what its Get and Post take.
struct Target {
    std::string Origin;
    std::string PathAndQuery;
};

Target Split(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (path == std::string::npos) {
        return {url, "/"};
    }
    return {url.substr(0, path), url.substr(path)};
}

SimpleResponse Convert(const httplib::Result& result) {
    SimpleResponse response;
    // When no response arrived, as after a refused connection, the caller gets a default
    // SimpleResponse and no exception.
    if (!result) {
        return response;
    }
    response.Status = result->status;
    response.Body = result->body;
    for (const auto& [name, value] : result->headers) {
        response.Headers.emplace_back(name, value);
    }
    return response;
}

httplib::Headers ToHeaders(const std::vector<std::pair<std::string, std::string>>& headers) {
    // A multimap, so repeated header names are all kept.
    httplib::Headers out;
    for (const auto& [name, value] : headers) {
        out.emplace(name, value);
    }
    return out;
}

httplib::Params ToParams(const std::vector<std::pair<std::string, std::string>>& fields) {
    httplib::Params params;
    for (const auto& [name, value] : fields) {
        params.emplace(name, value);
    }
    return params;
}

std::string Absolute(const std::string& base, const std::string& location) {
    // A colon before the first slash also marks a full address: "app:/done" stays as it is, while
    // "/next?to=a:b" has its slash first and gets the origin of base in front.
    if (location.find("://") != std::string::npos || location.find(':') < location.find('/')) {
        return location;
    }
    return Split(base).Origin + location;
}

std::string Unescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&quot;", "\""}, {"&#x2F;", "/"}, {"&#39;", "'"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::strlen(from), to);
        }
    }
    return text;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
    auto it = Headers.find(name);
    return it == Headers.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> SimpleResponse::Header(const std::string& name) const {
    return FindHeader(Headers, name);
}

// The lock guards requests, which server threads append to while a test reads. The address and
// port are set before the thread starts and don't change afterwards, so they are read without it.
struct LoopbackHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::string address;
    int port = 0;
    mutable std::mutex lock;
    std::vector<RecordedRequest> requests;
};

// Can ignore its argument, since the server has stored the request by the time a handler runs.
FakeResponse LoopbackHttpServer::Record(const RecordedRequest&) {
    return {200, "recorded", "text/plain", {}};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::string address)
    : _impl(std::make_unique<Impl>()) {
    // The handlers and the thread hold this plain pointer; it stays valid because the destructor
    // joins the thread before _impl is released.
    auto* impl = _impl.get();
    impl->address = std::move(address);
    auto serve = [impl, handler](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded;
        recorded.Method = request.method;
        recorded.Path = request.path;
        recorded.Body = request.body;
        for (const auto& [name, value] : request.headers) {
            recorded.Headers.emplace(name, value);
        }
        {
            // Stored before the answer goes out, so a client that has its response finds its
            // request in Requests(). The lock ends before the handler runs, which may therefore
            // call Requests() itself without a deadlock.
            std::lock_guard guard(impl->lock);
            impl->requests.push_back(recorded);
        }
        // httplib serves connections from a thread pool, so a handler with state of its own has to
        // guard it.
        FakeResponse answer = handler(recorded);
        response.status = answer.Status;
        for (const auto& [name, value] : answer.Headers) {
            response.set_header(name, value);
        }
        response.set_content(answer.Body, answer.ContentType.c_str());
    };
    // A regular expression that matches any path, so routing is left to the handler.
    const std::string pattern = ".*";
    impl->server.Get(pattern, serve);
    impl->server.Post(pattern, serve);
    impl->server.Put(pattern, serve);
    impl->server.Delete(pattern, serve);
    // A client's idle connection holds the server's stop for this long.
    impl->server.set_keep_alive_timeout(1);
    // The system picks a free port. Binding happens here and not on the thread, so that BaseUrl()
    // is right as soon as the constructor returns.
    impl->port = impl->server.bind_to_any_port(impl->address);
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // Waits for the loop to run, so that a destructor called straight afterwards stops a server
    // that is already running.
    while (!impl->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Makes listen_after_bind return, without which the join would wait forever.
    _impl->server.stop();
    if (_impl->thread.joinable()) {
        _impl->thread.join();
    }
}

std::string LoopbackHttpServer::BaseUrl() const {
    return "http://" + _impl->address + ":" + std::to_string(_impl->port);
}

int LoopbackHttpServer::Port() const {
    return _impl->port;
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard guard(_impl->lock);
    // A copy made under the lock, so the caller can walk through it while further requests arrive.
    return _impl->requests;
}

SimpleResponse HttpPostForm(const std::string& url,
                            const std::vector<std::pair<std::string, std::string>>& fields,
                            const std::vector<std::pair<std::string, std::string>>& headers) {
    const Target target = Split(url);
    httplib::Client client(target.Origin);
    // httplib doesn't follow redirects unless told to, and Login relies on that to see each
    // Location itself.
    return Convert(client.Post(target.PathAndQuery, ToHeaders(headers), ToParams(fields)));
}

SimpleResponse HttpGet(const std::string& url,
                       const std::vector<std::pair<std::string, std::string>>& headers) {
    const Target target = Split(url);
    httplib::Client client(target.Origin);
    return Convert(client.Get(target.PathAndQuery, ToHeaders(headers)));
}

void TestBrowser::KeepCookies(const SimpleResponse& response) {
    for (const auto& [name, value] : response.Headers) {
        if (!platform::CaseInsensitiveLess()(name, "Set-Cookie") &&
            !platform::CaseInsensitiveLess()("Set-Cookie", name)) {
            // "sid=abc; Path=/" is cut to "sid=abc". Path, domain and expiry are dropped, so a
            // kept cookie goes with later requests to any address.
            const std::string pair = value.substr(0, value.find(';'));
            const std::size_t eq = pair.find('=');
            const std::string key = pair.substr(0, eq);
            // Removing the old entry first lets a new value replace it, and an empty one such as
            // "sid=" delete the cookie.
            std::erase_if(_cookies, [&](const auto& c) { return c.first == key; });
            if (eq != std::string::npos && eq + 1 < pair.size()) {
                _cookies.emplace_back(key, pair.substr(eq + 1));
            }
        }
    }
}

SimpleResponse TestBrowser::Request(const std::string& method, const std::string& url,
                                    const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string cookie;
    for (const auto& [name, value] : _cookies) {
        cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    }
    std::vector<std::pair<std::string, std::string>> headers;
    if (!cookie.empty()) {
        headers.emplace_back("Cookie", cookie);
    }
    // Any method but POST is sent as GET, and then the fields are not used.
    SimpleResponse response = method == "POST" ? HttpPostForm(url, fields, headers) : HttpGet(url, headers);
    KeepCookies(response);
    return response;
}

std::optional<std::string> TestBrowser::Login(const std::string& startUrl, const std::string& redirectPrefix,
                                              const std::string& userName, const std::string& password) {
    std::string url = startUrl;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> fields;
    // Redirects and submitted forms each use up a step, so a provider that keeps showing the login
    // page ends in an error and not an endless loop.
    for (int step = 0; step < 20; ++step) {
        SimpleResponse response = Request(method, url, fields);
        // Reset right after sending: a redirect that follows a POST is fetched with GET and
        // without the form's fields. The form branch below sets them again.
        method = "GET";
        fields.clear();
        if (response.Status >= 300 && response.Status < 400) {
            const std::string location = Absolute(url, response.Header("Location").value_or(""));
            // True when location starts with redirectPrefix. That address is returned without
            // being fetched, so nothing has to listen there.
            if (location.rfind(redirectPrefix, 0) == 0) {
                return location;
            }
            url = location;
            continue;
        }
        if (response.Status != 200) {
            _error = "HTTP " + std::to_string(response.Status) + " at " + url + ": " + response.Body;
            return std::nullopt;
        }
        std::smatch action;
        // The delimiter re is needed because the pattern contains a closing parenthesis followed
        // by a quote, which would end a plain raw string. The matches point into response.Body,
        // which must stay unchanged while they are used.
        if (!std::regex_search(response.Body, action, std::regex(R"re(<form[^>]*action="([^"]+)")re"))) {
            _error = "no form at " + url;
            return std::nullopt;
        }
        url = Absolute(url, Unescape(action[1].str()));
        method = "POST";
        std::smatch prompt;
        std::regex_search(response.Body, prompt, std::regex(R"re(name="prompt" value="([^"]+)")re"));
        // A page without a prompt field leaves the match empty, and an empty prompt is posted.
        fields.emplace_back("prompt", prompt.size() > 1 ? prompt[1].str() : "");
        // A page that has no login field, such as a consent page, is confirmed with the prompt
        // alone.
        if (response.Body.find("name=\"login\"") != std::string::npos) {
            fields.emplace_back("login", userName);
            fields.emplace_back("password", password);
        }
    }
    _error = "too many steps";
    return std::nullopt;
}

bool TestBrowser::Logout(const std::string& url) {
    SimpleResponse page = Request("GET", url, {});
    std::smatch action;
    std::smatch xsrf;
    // The order matters: the page is searched for a form only after a 200, and both matches must
    // succeed before they are read below.
    if (page.Status != 200 ||
        !std::regex_search(page.Body, action, std::regex(R"re(<form[^>]*action="([^"]+)")re")) ||
        !std::regex_search(page.Body, xsrf, std::regex(R"re(name="xsrf" value="([^"]+)")re"))) {
        _error = "no logout form: HTTP " + std::to_string(page.Status) + " " + page.Body;
        return false;
    }
    // Sends the page's xsrf value back together with the cookies it came with, as submitting the
    // form in a browser would.
    SimpleResponse done = Request("POST", Absolute(url, Unescape(action[1].str())),
                                  {{"xsrf", xsrf[1].str()}, {"logout", "yes"}});
    // The provider answers with its "signed out" page, or sends the browser to the registered address.
    return done.Status == 200 || (done.Status >= 300 && done.Status < 400);
}

}  // namespace qzr::testing

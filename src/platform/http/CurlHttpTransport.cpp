#include "platform/http/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::platform {

namespace {

void EnsureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string TrimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    return std::string(line);
}

std::string UpperMethod(const std::string& method) {
    return base::Ascii::Upper(method);
}

constexpr long MaximumRedirects = 50;

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port of an address as libcurl reads it (default ports filled in); absent when it cannot
// read the address.
struct Origin {
    std::string Scheme;
    std::string Host;
    std::string Port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> OriginOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) {
        return std::nullopt;
    }
    std::optional<Origin> origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = Origin{base::Ascii::Lower(scheme), base::Ascii::Lower(host), port};
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// The address without a user name and password; empty when it is no address.
std::string WithoutUserInfo(const char* url) {
    CURLU* parsed = curl_url();
    std::string out;
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        char* text = nullptr;
        if (curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK && text != nullptr) {
            out = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(parsed);
    return out;
}

// Headers that only the request's own origin may see, whatever the caller marked.
bool IsAlwaysOriginBound(std::string_view name) {
    return base::Ascii::EqualsIgnoreCase(name, "Authorization") ||
           base::Ascii::EqualsIgnoreCase(name, "Cookie");
}

// The state of a transfer that its thread publishes for the polling thread, under the transport's lock.
struct Published {
    HttpRequestState State = HttpRequestState::Initial;
    bool HasResponse = false;
    // Set while Response holds what the other side has not yet copied.
    bool ResponseChanged = false;
    HttpResponse Response;
    std::optional<std::string> Failure;
    std::string EffectiveUrl;
    std::vector<std::vector<std::uint8_t>> Fragments;
    bool Finished = false;
};

using Core = CurlHttpTransport::Core;

class CurlTransfer final : public IHttpTransfer {
public:
    CurlTransfer(HttpRequest request, HttpTransferCallback onUpdate, HttpNewsCallback onNews,
                 std::weak_ptr<Core> core, std::string certificateAuthorities)
        : _request(std::move(request)),
          _certificateAuthorities(std::move(certificateAuthorities)),
          _core(std::move(core)),
          _onNews(std::move(onNews)),
          _url(_request.Url),
          _onUpdate(std::move(onUpdate)) {
        _chunkSize = static_cast<std::size_t>(std::max(1, _request.ChunkSize));
        _easy = curl_easy_init();
        if (!_easy) {
            throw base::InvalidOperationError("The HTTP client could not create a transfer.");
        }
    }

    ~CurlTransfer() override { ReleaseHandle(); }

    // On the transport's thread once the transfer has ended and left the multi handle (or when the
    // transfer goes): libcurl's handle and its buffers are not needed any more.
    void ReleaseHandle() {
        if (_easy) {
            curl_easy_cleanup(_easy);
            _easy = nullptr;
        }
        if (_mime) {
            curl_mime_free(_mime);
            _mime = nullptr;
        }
        if (_headerList) {
            curl_slist_free_all(_headerList);
            _headerList = nullptr;
        }
    }

    // The polling thread's view, brought up to date by Take.
    HttpRequestState State() const override { return _view.State; }
    const HttpResponse* Response() const override { return _view.HasResponse ? &_view.Response : nullptr; }
    std::optional<std::string> Failure() const override { return _view.Failure; }
    std::string EffectiveUrl() const override {
        return _view.EffectiveUrl.empty() ? _url : _view.EffectiveUrl;
    }
    std::vector<std::vector<std::uint8_t>> TakeFragments() override {
        return std::exchange(_view.Fragments, {});
    }
    bool IsFinished() const override { return _view.Finished; }
    void Cancel() override;

    CURL* Easy() const { return _easy; }
    // On the transport's thread: nothing more happens to the transfer there.
    bool Ended() const { return _finished; }
    // Under the transport's lock.
    bool CancelRequested() const { return _cancelRequested; }

    // Hands what the transport's thread has to the polling thread; under the transport's lock. True when
    // that is news for Poll (fragments or the end); the news callback is then told, once until Take.
    bool Publish() {
        const bool fresh = !_ready.empty() || (_finished && !_published.Finished);
        _published.State = _state;
        if (_responseChanged) {
            _published.HasResponse = _hasResponse;
            _published.Response = _response;
            _published.ResponseChanged = true;
            _responseChanged = false;
        }
        _published.Failure = _failure;
        _published.EffectiveUrl = _effectiveUrl;
        for (auto& fragment : _ready) {
            _published.Fragments.push_back(std::move(fragment));
        }
        _ready.clear();
        _published.Finished = _finished;
        if (fresh && !_told && _onNews) {
            _told = true;
            _onNews();
        }
        return fresh;
    }

    // Brings the polling thread's view up to date; under the transport's lock.
    void Take() {
        _view.State = _published.State;
        if (_published.ResponseChanged) {
            _view.HasResponse = _published.HasResponse;
            _view.Response = _published.Response;
            _published.ResponseChanged = false;
        }
        _view.Failure = _published.Failure;
        _view.EffectiveUrl = _published.EffectiveUrl;
        for (auto& fragment : _published.Fragments) {
            _view.Fragments.push_back(std::move(fragment));
        }
        _published.Fragments.clear();
        _view.Finished = _published.Finished;
        _told = false;
    }

    // The rest runs on the transport's thread (Configure before the transfer reaches it).

    void Configure() {
        curl_easy_setopt(_easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(_easy, CURLOPT_URL, _request.Url.c_str());
        curl_easy_setopt(_easy, CURLOPT_ERRORBUFFER, _errorBuffer);
        curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, hop by hop, not by libcurl: it would carry every header of the
        // request to any host a server names, and from https down to plain http.
        curl_easy_setopt(_easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Nor may an address smuggle credentials in through its user info.
        curl_easy_setopt(_easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
        curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!_certificateAuthorities.empty()) {
            curl_easy_setopt(_easy, CURLOPT_CAINFO, _certificateAuthorities.c_str());
        }
        curl_easy_setopt(_easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(_easy, CURLOPT_ACCEPT_ENCODING, "");
        // An empty proxy text turns off libcurl's own reading of the environment: the caller decides.
        curl_easy_setopt(_easy, CURLOPT_PROXY, _request.ProxyUrl ? _request.ProxyUrl->c_str() : "");
        ConfigureCredentials();
        curl_easy_setopt(_easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_request.ConnectTimeout.count()));
        curl_easy_setopt(_easy, CURLOPT_TIMEOUT, static_cast<long>(_request.Timeout.count()));
        // Reads as large as a fragment and at least 512 KiB (within libcurl's limits): the transport's
        // thread drains what arrived in few wake-ups and callbacks. The buffer goes with the handle when
        // the transfer ends (ReleaseHandle).
        constexpr std::size_t MinimumRead = 512 * 1024;
        curl_easy_setopt(_easy, CURLOPT_BUFFERSIZE,
                         static_cast<long>(std::clamp<std::size_t>(std::max(_chunkSize, MinimumRead),
                                                                   CURL_MAX_WRITE_SIZE, CURL_MAX_READ_SIZE)));
        curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnWrite);
        curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
        curl_easy_setopt(_easy, CURLOPT_HEADERDATA, this);

        _origin = OriginOf(_request.Url);
        _method = UpperMethod(_request.Method);
        if (_request.IsMultipart) {
            _mime = curl_mime_init(_easy);
            for (const auto& file : _request.FormFiles) {
                curl_mimepart* part = curl_mime_addpart(_mime);
                curl_mime_name(part, file.Name.c_str());
                curl_mime_filename(part, file.Name.c_str());
                curl_mime_type(part, "application/octet-stream");
                curl_mime_data(part, reinterpret_cast<const char*>(file.Data.data()), file.Data.size());
            }
            for (const auto& [name, value] : _request.FormFields) {
                curl_mimepart* part = curl_mime_addpart(_mime);
                curl_mime_name(part, name.c_str());
                curl_mime_data(part, value.c_str(), value.size());
            }
            curl_easy_setopt(_easy, CURLOPT_MIMEPOST, _mime);
        } else if (_request.Body) {
            curl_easy_setopt(_easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(_request.Body->size()));
            curl_easy_setopt(_easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(_request.Body->data()));
        }
        ConfigureHeaders();
        ConfigureMethod();
        _state = HttpRequestState::Queued;
    }

    // Called once libcurl reports the transfer done. True when the answer was a redirect that is
    // followed: the handle then holds the next hop and goes back to the transport.
    bool Complete(CURLcode code) {
        if (code == CURLE_OK && _redirecting) {
            _redirecting = false;
            if (PrepareRedirect()) {
                return true;
            }
            _finished = true;
            return false;
        }
        Finish(code);
        return false;
    }

    void Finish(CURLcode code) {
        FlushPartial();
        char* url = nullptr;
        if (curl_easy_getinfo(_easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) {
            _effectiveUrl = url;
        }
        long status = 0;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
        if (status > 0) {
            _hasResponse = true;
            _response.StatusCode = status;
            _responseChanged = true;
        }
        if (code == CURLE_OK) {
            _state = HttpRequestState::Finished;
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            curl_off_t connectTime = 0;
            curl_easy_getinfo(_easy, CURLINFO_CONNECT_TIME_T, &connectTime);
            _state = connectTime == 0 ? HttpRequestState::ConnectionTimedOut : HttpRequestState::TimedOut;
        } else {
            _state = HttpRequestState::Error;
            _failure =
                _errorBuffer[0] != '\0' ? std::string(_errorBuffer) : std::string(curl_easy_strerror(code));
        }
        _finished = true;
    }

    void MarkAborted() {
        _state = HttpRequestState::Aborted;
        _finished = true;
    }

    // On the polling thread: whether its view holds news the callback has not had.
    bool HasNews() const { return !_view.Fragments.empty() || (_view.Finished && !_reportedEnd); }

    void Notify() {
        if (_view.Finished) {
            _reportedEnd = true;
        }
        if (_onUpdate) {
            auto callback = _onUpdate;  // the callback may cancel, which clears the member
            callback(*this);
        }
    }

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<CurlTransfer*>(self);
        const size_t total = size * count;
        t._state = HttpRequestState::Processing;
        if (t._redirecting) {
            return total;  // the body of a redirect that is followed is nobody's content
        }
        std::size_t offset = 0;
        while (offset < total) {
            if (t._current.capacity() < t._chunkSize) {
                t._current.reserve(t._chunkSize);
            }
            const std::size_t take = std::min(total - offset, t._chunkSize - t._current.size());
            // Same element type on both sides, so the insert is one block copy.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data) + offset;
            t._current.insert(t._current.end(), bytes, bytes + take);
            offset += take;
            if (t._current.size() == t._chunkSize) {
                t._ready.push_back(std::move(t._current));
                t._current = {};
            }
        }
        return total;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<CurlTransfer*>(self);
        const size_t total = size * count;
        const std::string line = TrimLine(std::string_view(data, total));
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response begins (after a redirect, a challenge or an interim answer): forget the last.
            t._response = {};
            t._hasResponse = true;
            t._responseChanged = true;
            t._redirecting = false;
            t._state = HttpRequestState::Processing;
            const auto first = line.find(' ');
            if (first != std::string::npos) {
                const auto second = line.find(' ', first + 1);
                t._response.StatusCode = std::strtol(line.c_str() + first + 1, nullptr, 10);
                if (second != std::string::npos) {
                    t._response.ReasonPhrase = line.substr(second + 1);
                }
            }
        } else if (const auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t") == std::string::npos
                               ? value.size()
                               : value.find_first_not_of(" \t"));
            if (t._response.StatusCode == 401 &&
                base::Ascii::EqualsIgnoreCase(line.substr(0, colon), "WWW-Authenticate") &&
                base::Ascii::Lower(value).rfind("basic", 0) == 0) {
                t._challenged = true;
            }
            t._response.Headers.emplace_back(line.substr(0, colon), std::move(value));
            t._responseChanged = true;
        } else if (line.empty() && t._request.FollowRedirects && IsRedirectStatus(t._response.StatusCode) &&
                   t.HasLocation()) {
            t._redirecting = true;
        }
        return total;
    }

    bool HasLocation() const {
        return std::any_of(_response.Headers.begin(), _response.Headers.end(), [](const auto& header) {
            return base::Ascii::EqualsIgnoreCase(header.first, "Location");
        });
    }

    void ConfigureCredentials() {
        if (_request.UserName) {
            curl_easy_setopt(_easy, CURLOPT_USERNAME, _request.UserName->c_str());
            curl_easy_setopt(_easy, CURLOPT_PASSWORD, _request.Password ? _request.Password->c_str() : "");
            // Basic only, and only once the server has challenged: the first attempt goes without. Once the
            // origin has challenged on this request, the hops of its redirects within the origin carry them
            // at once (libcurl, which keeps the handle's earlier answer, would take a new challenge on
            // them for a refused login).
            curl_easy_setopt(_easy, CURLOPT_HTTPAUTH,
                             _challenged ? CURLAUTH_BASIC : CURLAUTH_BASIC | CURLAUTH_ONLY);
        } else {
            curl_easy_setopt(_easy, CURLOPT_USERNAME, nullptr);
            curl_easy_setopt(_easy, CURLOPT_PASSWORD, nullptr);
            curl_easy_setopt(_easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        }
    }

    bool HasBody() const { return _request.Body.has_value() || _request.IsMultipart; }

    void ConfigureHeaders() {
        if (_headerList) {
            curl_slist_free_all(_headerList);
            _headerList = nullptr;
        }
        for (const auto& [name, value] : _request.Headers) {
            _headerList = curl_slist_append(_headerList, (name + ": " + value).c_str());
        }
        if (!_request.IsMultipart && _request.Body) {
            // A raw body has the type the caller names, or none: libcurl would call it a form otherwise.
            const std::string contentType = _request.ContentType ? "Content-Type: " + *_request.ContentType
                                                                 : std::string("Content-Type:");
            _headerList = curl_slist_append(_headerList, contentType.c_str());
        }
        // "Expect: 100-continue" costs a round trip that servers of this program do not need.
        _headerList = curl_slist_append(_headerList, "Expect:");
        curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, _headerList);
    }

    void ConfigureMethod() {
        curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, nullptr);
        if (_method == "HEAD") {
            curl_easy_setopt(_easy, CURLOPT_NOBODY, 1L);
        } else if (_method == "GET") {
            if (HasBody()) {
                curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, "GET");
            } else {
                curl_easy_setopt(_easy, CURLOPT_HTTPGET, 1L);
            }
        } else if (_method != "POST" || !HasBody()) {
            curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, _method.c_str());
        }
    }

    // Sets the handle up for the hop a redirect names; false (with the transfer ended as an error) when
    // the hop is refused.
    bool PrepareRedirect() {
        char* location = nullptr;
        curl_easy_getinfo(_easy, CURLINFO_REDIRECT_URL, &location);
        // After a login libcurl writes the user name and password into the address it resolves the
        // location against: they never go into the next hop's address (nor into the reported one).
        const std::string target = location ? WithoutUserInfo(location) : std::string();
        char* current = nullptr;
        curl_easy_getinfo(_easy, CURLINFO_EFFECTIVE_URL, &current);
        _effectiveUrl = current ? std::string(current) : _request.Url;
        const std::optional<Origin> from = OriginOf(_effectiveUrl);
        const std::optional<Origin> to = target.empty() ? std::nullopt : OriginOf(target);
        if (!to || (to->Scheme != "http" && to->Scheme != "https")) {
            return Refuse("The server redirected the request to an address that is not http or https");
        }
        if (++_redirects > MaximumRedirects) {
            return Refuse("Maximum (" + std::to_string(MaximumRedirects) + ") redirects followed");
        }
        // What TLS protected so far must not go on in the clear.
        if (from && from->Scheme == "https" && to->Scheme == "http") {
            return Refuse("The server redirected an https request to plain http; the redirect was refused");
        }
        if (!_origin || *to != *_origin) {
            LeaveOrigin();
        } else {
            ConfigureCredentials();
        }
        const long status = _response.StatusCode;
        // As browsers do: 303 asks for a GET, and a POST answered with 301 or 302 becomes one; 307 and 308
        // repeat the request as it was.
        if ((status == 303 && _method != "HEAD") || ((status == 301 || status == 302) && _method == "POST")) {
            _method = "GET";
            curl_easy_setopt(_easy, CURLOPT_MIMEPOST, nullptr);
            curl_easy_setopt(_easy, CURLOPT_POSTFIELDS, nullptr);
            curl_easy_setopt(_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
            curl_easy_setopt(_easy, CURLOPT_HTTPGET, 1L);
            _request.Body.reset();
            _request.IsMultipart = false;
        }
        _currentUrl = target;
        curl_easy_setopt(_easy, CURLOPT_URL, _currentUrl.c_str());
        ConfigureHeaders();
        ConfigureMethod();
        _response = {};
        _hasResponse = false;
        _responseChanged = true;
        _current.clear();
        return true;
    }

    // Everything that belongs to the request's first origin stays behind: credentials, the headers the
    // caller marked, and authorization headers and cookies in any case. Nothing comes back on a later
    // hop, even to the first origin.
    void LeaveOrigin() {
        _request.UserName.reset();
        _request.Password.reset();
        ConfigureCredentials();
        std::erase_if(_request.Headers, [this](const auto& header) {
            if (IsAlwaysOriginBound(header.first)) {
                return true;
            }
            return std::any_of(
                _request.OriginHeaders.begin(), _request.OriginHeaders.end(),
                [&](const std::string& name) { return base::Ascii::EqualsIgnoreCase(name, header.first); });
        });
        _request.OriginHeaders.clear();
        _origin.reset();
    }

    bool Refuse(std::string reason) {
        _state = HttpRequestState::Error;
        _failure = std::move(reason);
        _current.clear();
        return false;
    }

    void FlushPartial() {
        if (!_current.empty()) {
            _ready.push_back(std::move(_current));
            _current = {};
        }
    }

    // The transport's thread's (set up by Configure before it gets there).
    HttpRequest _request;
    std::string _certificateAuthorities;
    std::optional<Origin> _origin;
    std::string _method;
    std::string _currentUrl;
    long _redirects = 0;
    bool _redirecting = false;
    // The origin asked for basic credentials on this request (a 401 with a basic challenge).
    bool _challenged = false;
    std::size_t _chunkSize;
    CURL* _easy = nullptr;
    curl_slist* _headerList = nullptr;
    curl_mime* _mime = nullptr;
    char _errorBuffer[CURL_ERROR_SIZE] = {};
    HttpRequestState _state = HttpRequestState::Initial;
    HttpResponse _response;
    bool _hasResponse = false;
    bool _responseChanged = false;
    std::optional<std::string> _failure;
    std::string _effectiveUrl;
    std::vector<std::uint8_t> _current;
    std::vector<std::vector<std::uint8_t>> _ready;
    bool _finished = false;

    // Under the transport's lock.
    std::weak_ptr<Core> _core;
    Published _published;
    HttpNewsCallback _onNews;
    bool _told = false;
    bool _cancelRequested = false;

    // The polling thread's.
    const std::string _url;
    HttpTransferCallback _onUpdate;
    Published _view;
    bool _reportedEnd = false;
};

}  // namespace

struct CurlHttpTransport::Core {
    std::mutex lock;
    // Signalled whenever a transfer has news for Poll (for Wait).
    std::condition_variable news;
    CURLM* multi = nullptr;
    std::string certificateAuthorities;
    // Sent and not yet taken up by the thread.
    std::vector<std::shared_ptr<CurlTransfer>> incoming;
    // The polling thread's: every transfer whose end it has not yet handed on.
    std::vector<std::shared_ptr<CurlTransfer>> transfers;
    bool hasNews = false;
    bool stop = false;

    Core() : multi(curl_multi_init()) {}
    ~Core() {
        if (multi) {
            curl_multi_cleanup(multi);
        }
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // The thread's loop: waits on the connections (or a wake-up), moves the transfers on, and publishes
    // what arrived.
    void Run() {
        std::vector<std::shared_ptr<CurlTransfer>> running;
        for (;;) {
            std::vector<std::shared_ptr<CurlTransfer>> added;
            std::vector<std::shared_ptr<CurlTransfer>> cancelled;
            {
                std::lock_guard guard(lock);
                if (stop) {
                    break;
                }
                added.swap(incoming);
                for (const auto& t : running) {
                    if (t->CancelRequested()) {
                        cancelled.push_back(t);
                    }
                }
            }
            for (auto& t : added) {
                curl_multi_add_handle(multi, t->Easy());
                running.push_back(std::move(t));
            }
            for (const auto& t : cancelled) {
                curl_multi_remove_handle(multi, t->Easy());
                t->MarkAborted();
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) {
                    continue;
                }
                // The message does not outlive the removal of its handle.
                CURL* easy = msg->easy_handle;
                const CURLcode code = msg->data.result;
                CurlTransfer* transfer = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
                curl_multi_remove_handle(multi, easy);
                if (transfer && transfer->Complete(code)) {
                    // A followed redirect: the same handle, set up for the next hop.
                    curl_multi_add_handle(multi, easy);
                }
            }
            {
                std::lock_guard guard(lock);
                bool fresh = false;
                for (const auto& t : running) {
                    fresh = t->Publish() || fresh;
                }
                if (fresh) {
                    hasNews = true;
                    news.notify_all();
                }
            }
            std::erase_if(running, [](const auto& t) {
                if (!t->Ended()) {
                    return false;
                }
                t->ReleaseHandle();
                return true;
            });
            // libcurl wakes earlier for its own timers (connect and transfer time-outs, retries).
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (const auto& t : running) {
            curl_multi_remove_handle(multi, t->Easy());
        }
    }
};

namespace {

void CurlTransfer::Cancel() {
    _onUpdate = nullptr;
    auto core = _core.lock();
    if (!core) {
        return;
    }
    {
        std::lock_guard guard(core->lock);
        _onNews = nullptr;
        if (_view.Finished || _cancelRequested) {
            return;
        }
        _cancelRequested = true;
    }
    curl_multi_wakeup(core->multi);
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(std::filesystem::path certificateAuthorities) {
    EnsureGlobalInit();
    _core = std::make_shared<Core>();
    if (!_core->multi) {
        throw base::InvalidOperationError("The HTTP client could not be set up.");
    }
    _core->certificateAuthorities = certificateAuthorities.string();
    curl_multi_setopt(_core->multi, CURLMOPT_MAX_HOST_CONNECTIONS, 0L);
    _worker = std::thread([core = _core] { core->Run(); });
}

CurlHttpTransport::~CurlHttpTransport() {
    {
        std::lock_guard guard(_core->lock);
        _core->stop = true;
    }
    curl_multi_wakeup(_core->multi);
    _worker.join();
}

std::shared_ptr<IHttpTransfer> CurlHttpTransport::Send(HttpRequest request, HttpTransferCallback onUpdate,
                                                       HttpNewsCallback onNews) {
    auto transfer = std::make_shared<CurlTransfer>(std::move(request), std::move(onUpdate), std::move(onNews),
                                                   _core, _core->certificateAuthorities);
    transfer->Configure();
    {
        std::lock_guard guard(_core->lock);
        _core->incoming.push_back(transfer);
    }
    _core->transfers.push_back(transfer);
    curl_multi_wakeup(_core->multi);
    return transfer;
}

void CurlHttpTransport::Poll() {
    // A callback may send further requests or poll again; the nested call does nothing.
    if (_polling > 0) {
        return;
    }
    ++_polling;
    // Copies, so callbacks that send new requests do not disturb the walk.
    auto transfers = _core->transfers;
    {
        std::lock_guard guard(_core->lock);
        _core->hasNews = false;
        for (const auto& t : transfers) {
            t->Take();
        }
    }
    for (const auto& t : transfers) {
        if (t->HasNews()) {
            t->Notify();
        }
    }
    std::erase_if(_core->transfers, [](const auto& t) { return t->IsFinished() && !t->HasNews(); });
    --_polling;
}

void CurlHttpTransport::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock guard(_core->lock);
    _core->news.wait_for(guard, timeout, [this] { return _core->hasNews; });
}

std::size_t CurlHttpTransport::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_core->transfers.begin(), _core->transfers.end(),
                                                  [](const auto& t) { return !t->IsFinished(); }));
}

}  // namespace qzr::platform

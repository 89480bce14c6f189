#include "platform/download/FileDownloader.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "platform/access/CacheNotFoundHttpRequestHandler.h"
#include "platform/access/CanceledAuthenticationHttpRequestHandler.h"
#include "platform/access/ILinkUrlProvider.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestHandlerFactory.h"
#include "platform/auth/UrlScope.h"
#include "platform/cache/CacheFileMapper.h"
#include "platform/http/UriRedaction.h"
#include "shared/uri/UriFactory.h"

namespace qzr::platform {

namespace {

// The text of a term in the user's language; the English text while there is no localisation.
std::string Localized(const RequestHandlerFactory& handlers, std::string_view key, const char* english) {
    const ITermLocalizer* localizer = handlers.Services() ? handlers.Services()->FindLocalizer() : nullptr;
    std::string text = localizer != nullptr ? localizer->Localize(key) : std::string();
    return text.empty() || text == key ? std::string(english) : text;
}

std::optional<shared::Uri> MakeUri(const std::string& url) {
    try {
        return shared::UriFactory::Create(url, false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool IsRelative(const std::string& url) {
    return !UrlScope::Parse(url) && !(url.size() > 0 && (url[0] == '/' || url[0] == '\\')) &&
           !(url.size() > 2 && url[1] == ':');
}

// The handlers report against an address; a target that has none still needs one to answer with.
shared::Uri UriOrPlaceholder(const std::optional<shared::Uri>& uri) {
    return uri ? *uri : shared::Uri::Parse("file:///");
}

}  // namespace

FileDownloader::FileDownloader(RequestHandlerFactory handlers,
                               std::shared_ptr<CacheFileMapper> cacheFileMapper,
                               std::shared_ptr<const ILinkUrlProvider> modelFilePathProvider,
                               IAuthenticationManager* authenticationManager)
    : _handlers(std::move(handlers)),
      _cacheFileMapper(std::move(cacheFileMapper)),
      _modelFilePathProvider(std::move(modelFilePathProvider)),
      _authenticationManager(authenticationManager) {}

void FileDownloader::Init(const std::string& filePath) {
    InternalInit(std::make_shared<RequestPath>(filePath, _modelFilePathProvider.get()));
}

void FileDownloader::Init(std::shared_ptr<RequestPath> options) {
    if (!options) {
        throw base::ArgumentNullError("options");
    }
    InternalInit(std::move(options));
}

void FileDownloader::LoginDomain(const std::string& authenticationDomain, const std::string& filePath,
                                 MessageCallback messageCallback, bool optionalFile) {
    _authenticationDomain = authenticationDomain;
    _messageCallback = std::move(messageCallback);
    _isLogin = true;
    auto path = std::make_shared<RequestPath>(filePath, _modelFilePathProvider.get());
    path->IsOptionalFile = optionalFile;
    path->IsModelFile = false;
    path->ShowErrorInStatus = false;
    InternalInit(std::move(path));
}

void FileDownloader::InternalInit(std::shared_ptr<RequestPath> path) {
    auto options =
        path->HttpRequestOptions ? path->HttpRequestOptions : std::make_shared<HttpRequestOptions>();
    if (!_firstUsage) {
        throw base::InvalidOperationError("An instance of filedownloader can not be reused");
    }
    _firstUsage = false;
    path->HttpRequestOptions = options;
    _httpRequestOptions = options;
    if (!_authenticationDomain) {
        _authenticationDomain = path->Url;
    }
    _path = path;

    std::string url = path->Url;
    bool notInCache = false;
    // A browser client's file is named by the client and arrives in the request: it is no file of the
    // model, neither in the offline copy nor under the package's address.
    if (_cacheFileMapper && !path->IsWebRtcRequest) {
        if (auto cached = _cacheFileMapper->GetCachedPath(url)) {
            url = *cached;
        } else {
            notInCache = true;
        }
    }
    if (_modelFilePathProvider && !path->IsWebRtcRequest) {
        if (IsRelative(url)) {
            core::Logger().LogError("relative path not allowed [" + RedactUri(url) + "]");
        }
        url = _modelFilePathProvider->GetLinkUrl(url);
    }
    options->Uri = MakeUri(url);

    if (notInCache && path->IsModelFile) {
        _requestHandler = std::make_shared<CacheNotFoundHttpRequestHandler>(
            _handlers.Services(), UriOrPlaceholder(options->Uri), path);
        return;
    }

    _isHttpScheme = path->IsHttpScheme();
    IAuthenticationManager* manager = _authenticationManager;
    if (!_isHttpScheme || manager == nullptr) {
        core::ExecutionController::StartRoutine(StartInternal());
        return;
    }
    if (_isLogin) {
        manager->ResetDomain(*_authenticationDomain);
        _authEntry = manager->InitEntry(*_authenticationDomain);
        if (_messageCallback) {
            _messageCallback(Localized(_handlers, "Platform/Download/TXT_WaitingForAuthentication",
                                       "Waiting for authentication..."),
                             false);
        }
        // A domain without an authentication configuration says so in words rather than as a bare "null".
        _authEntry->Log(_authEntry->AuthConfig()
                            ? "Trying to login \n" + _authEntry->AuthConfig()->ToJsonText(false)
                            : std::string("Trying to login without an authentication configuration"));
    } else {
        _authEntry = manager->GetDomainEntry(*_authenticationDomain);
        if (!_authEntry) {
            _authEntry = manager->InitEntry(*_authenticationDomain);
        }
    }
    _authEntry->EnqueueRequest(shared_from_this());
}

core::Routine FileDownloader::StartInternal() {
    auto self = shared_from_this();
    co_yield PrepareRequest(false);
    // The loop is for drivers that step the routine by hand without honouring the wait.
    while (!IsDone()) {
        co_yield core::WaitUntil{[this] { return IsDone(); }};
    }
    if (_isLogin && _messageCallback) {
        if (_loginErrorMessage) {
            _messageCallback(*_loginErrorMessage, true);
        } else if (ResponseCode() == 401) {
            _messageCallback("Failed accessing model - 401", true);
        }
    }
    if (ResponseCode() != 401 && _authEntry) {
        _authEntry->SetAuthIsPending(false);
    }
}

std::optional<std::string> FileDownloader::BasicLoginRefusal() const {
    const std::string target = _httpRequestOptions->UriText();
    if (!UrlScope::MayCarryBasicCredentials(target)) {
        return "Login not possible: basic credentials are sent only over https, not over plain http to " +
               RedactUri(target);
    }
    // The challenge came from where a redirect led; the credentials go to the request's own origin only.
    const std::string challenger = _requestHandler ? _requestHandler->EffectiveUrl() : std::string();
    if (!challenger.empty() && !UrlScope::SameOrigin(challenger, target)) {
        const auto scope = UrlScope::Parse(challenger);
        return "Login not possible: the login was sent on to " +
               (scope ? scope->Host : RedactUri(challenger)) +
               ", which the credentials of this domain never reach";
    }
    return std::nullopt;
}

core::Routine FileDownloader::PrepareRequest(bool doBasicAuth) {
    auto self = shared_from_this();
    if (!_authEntry && doBasicAuth) {
        // Without a domain (no authentication manager) there is nobody to ask: the 401 is the answer.
        _waitingForAuth = false;
        co_return;
    }
    if (_authEntry) {
        IAuthenticationManager* manager = _authenticationManager;
        std::optional<NetworkCredential> credentials;
        if (!doBasicAuth) {
            credentials = _authEntry->Credentials();
        } else if (!_isLogin) {
            _waitingForAuth = false;
            co_return;
        } else if (const std::optional<std::string> refusal = BasicLoginRefusal(); refusal) {
            // No credentials the user could type would be sent, so asking for them would only repeat:
            // the login ends here, once, saying why.
            _waitingForAuth = false;
            if (_basicAuthViewer) {
                _basicAuthViewer->Close();
                _basicAuthViewer.reset();
            }
            _authEntry->CancelOutstandingRequests();
            _authEntry->SetAuthIsPending(true);
            _loginErrorMessage = *refusal;
            core::Logger().LogWarning(*_loginErrorMessage);
            co_return;
        } else {
            _waitingForAuth = true;
            if (!_basicAuthViewer) {
                _basicAuthViewer = manager ? manager->ShowBasicAuthenticationUi(_authEntry) : nullptr;
            } else {
                _basicAuthViewer->PlayFailedAnimation();
                _basicAuthViewer->SetWaitingForInput();
            }
            while (_basicAuthViewer && _basicAuthViewer->IsWaitingForInput()) {
                co_yield nullptr;
            }
            if (!_basicAuthViewer || _basicAuthViewer->IsCanceled()) {
                _authEntry->CancelOutstandingRequests();
                _waitingForAuth = false;
                if (_basicAuthViewer) {
                    _basicAuthViewer->Close();
                    _basicAuthViewer.reset();
                }
                _authEntry->SetAuthIsPending(true);
                _loginErrorMessage = "Canceled";
                co_return;
            }
            credentials = NetworkCredential{_basicAuthViewer->UserName(), _basicAuthViewer->Password()};
            manager->SetBasicAuthCredentials(_authEntry, *credentials, _basicAuthViewer->Remember());
        }
        if (credentials) {
            const std::string target = _httpRequestOptions->UriText();
            if (UrlScope::MayCarryBasicCredentials(target)) {
                _httpRequestOptions->AuthenticationData =
                    AuthenticationValues{credentials->UserName, credentials->Password, nullptr};
            } else {
                _httpRequestOptions->AuthenticationData.reset();
                core::Logger().LogWarning("Basic credentials are not sent over plain http: " +
                                          RedactUri(target));
            }
        }
        if (manager) {
            auto headers = std::make_shared<HeaderTable>();
            std::weak_ptr<FileDownloader> weak = self;
            // Built before the yield on purpose: g++ 12 destroys temporaries of a co_yield operand twice,
            // which would release the captured weak reference twice and free this downloader early.
            core::Routine headersRoutine = manager->GetHeaders(_authEntry, _isLogin, headers,
                                                               [weak](const std::string& text, bool error) {
                                                                   if (auto downloader = weak.lock())
                                                                       downloader->SetMessage(text, error);
                                                               });
            co_yield std::move(headersRoutine);
            for (const auto& [name, value] : *headers) {
                SetHeader(*_httpRequestOptions->AdditionalHeaders, name, value);
                // The domain's headers are its keys and tokens: they go to its own origin only.
                auto& bound = _httpRequestOptions->OriginHeaders;
                if (std::find(bound.begin(), bound.end(), name) == bound.end()) {
                    bound.push_back(name);
                }
            }
        }
    }
    std::weak_ptr<FileDownloader> weak = self;
    _requestHandler = _handlers.Create(_path, [weak](bool necessary) {
        if (auto downloader = weak.lock())
            downloader->OnBasicAuthNecessary(necessary);
    });
}

void FileDownloader::OnBasicAuthNecessary(bool necessary) {
    if (necessary) {
        core::ExecutionController::StartRoutine(PrepareRequest(true));
        return;
    }
    if (_isLogin) {
        _waitingForAuth = false;
        if (_basicAuthViewer) {
            _basicAuthViewer->Close();
            _basicAuthViewer.reset();
        }
    }
}

void FileDownloader::SetMessage(const std::string& message, bool isError) {
    if (isError) {
        _loginErrorMessage = message;
    } else if (_messageCallback) {
        _messageCallback(message, false);
    }
}

void FileDownloader::Cancel() {
    _waitingForAuth = false;
    const ILinkUrlProvider* provider = _modelFilePathProvider.get();
    _requestHandler = std::make_shared<CanceledAuthenticationHttpRequestHandler>(
        UriOrPlaceholder(_httpRequestOptions ? _httpRequestOptions->Uri : std::nullopt), provider);
}

shared::ChunkedData FileDownloader::Buffer() const {
    return _requestHandler ? _requestHandler->Buffer() : nullptr;
}

bool FileDownloader::IsDone() const {
    return _requestHandler && _requestHandler->IsDone() && !_waitingForAuth;
}

std::string FileDownloader::Text() const {
    auto buffer = Buffer();
    if (!buffer) {
        return {};
    }
    auto bytes = buffer->ToArray();
    return core::Utf8::DecodeText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> FileDownloader::ErrorMessage() const {
    return _requestHandler ? _requestHandler->ErrorMessage() : std::nullopt;
}

std::string FileDownloader::Url() const {
    return _path ? _path->Url : std::string();
}

std::int64_t FileDownloader::ResponseCode() const {
    return _requestHandler ? _requestHandler->ResponseCode() : 0;
}

FileDownloaderFactory::FileDownloaderFactory(RequestHandlerFactory handlers,
                                             std::shared_ptr<const ILinkUrlProvider> modelFilePathProvider,
                                             std::shared_ptr<CacheFileMapper> cacheFileMapper,
                                             IAuthenticationManager* authenticationManager)
    : _handlers(std::move(handlers)),
      _modelFilePathProvider(std::move(modelFilePathProvider)),
      _cacheFileMapper(std::move(cacheFileMapper)),
      _authenticationManager(authenticationManager) {}

std::shared_ptr<IFileDownloader> FileDownloaderFactory::Create() {
    return std::make_shared<FileDownloader>(_handlers, _cacheFileMapper, _modelFilePathProvider,
                                            _authenticationManager);
}

}  // namespace qzr::platform

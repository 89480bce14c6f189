#include "platform/access/RequestHandlerBase.h"

#include <algorithm>
#include <cctype>

#include "base/Ascii.h"
#include "platform/access/ErrorHandler.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

bool IsNullOrWhiteSpace(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), base::Ascii::IsSpace);
}

RequestHandlerBase::RequestHandlerBase(std::shared_ptr<const RequestServices> services,
                                       BasicAuthNeededCallback basicAuthNeeded,
                                       std::shared_ptr<RequestPath> path,
                                       std::shared_ptr<HttpRequestOptions> options)
    : _services(std::move(services)),
      _basicAuthNeeded(std::move(basicAuthNeeded)),
      _fileDownloaderOptions(std::move(path)),
      _httpRequestOptions(std::move(options)) {
    if (!_httpRequestOptions) {
        _httpRequestOptions = _fileDownloaderOptions ? _fileDownloaderOptions->HttpRequestOptions
                                                     : std::make_shared<HttpRequestOptions>();
    }
}

void RequestHandlerBase::CheckForBasicAuthentication(std::int64_t responseCode,
                                                     const HeaderValuesMap& headers) {
    if (!_basicAuthNeeded) {
        return;
    }
    bool basic = false;
    if (responseCode == 401) {
        if (const auto it = headers.find("WWW-Authenticate"); it != headers.end()) {
            basic = std::any_of(it->second.begin(), it->second.end(), [](const std::string& value) {
                return base::Ascii::StartsWithIgnoreCase(value, "basic");
            });
        }
    }
    _basicAuthNeeded(basic);
}

std::string RequestHandlerBase::DisplayUri() const {
    return RedactUri(_httpRequestOptions->UriText());
}

void RequestHandlerBase::ReportError(std::string_view uri, std::string_view errorMessage,
                                     std::int64_t responseCode) const {
    ErrorHandler::Handle(_services.get(), *_fileDownloaderOptions, uri, errorMessage, responseCode);
}

}  // namespace qzr::platform

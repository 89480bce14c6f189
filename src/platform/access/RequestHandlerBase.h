#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/access/HttpRequestOptions.h"
#include "platform/access/RequestPath.h"
#include "platform/access/RequestServices.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::platform {

// Told once per request whether the server asked for basic authentication.
using BasicAuthNeededCallback = std::function<void(bool)>;

// Carries out one request and exposes its outcome: received bytes, done flag, response code, error text.
// No outcome is ever raised as an error. Handlers are owned through std::shared_ptr. The services (null
// for none) are where failures are reported and files handed over.
class RequestHandlerBase {
public:
    RequestHandlerBase(std::shared_ptr<const RequestServices> services,
                       BasicAuthNeededCallback basicAuthNeeded, std::shared_ptr<RequestPath> path,
                       std::shared_ptr<HttpRequestOptions> options);
    virtual ~RequestHandlerBase() = default;
    RequestHandlerBase(const RequestHandlerBase&) = delete;
    RequestHandlerBase& operator=(const RequestHandlerBase&) = delete;

    const shared::ChunkedData& Buffer() const { return _buffer; }
    void SetBuffer(shared::ChunkedData buffer) { _buffer = std::move(buffer); }
    bool IsDone() const { return _isDone; }
    void SetIsDone(bool value) { _isDone = value; }
    std::int64_t ResponseCode() const { return _responseCode; }
    void SetResponseCode(std::int64_t value) { _responseCode = value; }
    // Absent or blank means success.
    const std::optional<std::string>& ErrorMessage() const { return _errorMessage; }
    void SetErrorMessage(std::optional<std::string> value) { _errorMessage = std::move(value); }
    // The address that gave the answer, after redirects; empty when the handler does not know it.
    const std::string& EffectiveUrl() const { return _effectiveUrl; }
    void SetEffectiveUrl(std::string value) { _effectiveUrl = std::move(value); }

    virtual void Dispose() {}

protected:
    // Calls the callback with true exactly for a 401 whose "WWW-Authenticate" values include one that
    // begins with "Basic" (any case), with false otherwise; nothing without a callback.
    void CheckForBasicAuthentication(std::int64_t responseCode, const HeaderValuesMap& headers);
    // The address text for messages (user info and secrets removed).
    std::string DisplayUri() const;
    // The user-visible report of a failure (see ErrorHandler) through this handler's services.
    void ReportError(std::string_view uri, std::string_view errorMessage, std::int64_t responseCode) const;

    std::shared_ptr<const RequestServices> _services;
    BasicAuthNeededCallback _basicAuthNeeded;
    std::shared_ptr<RequestPath> _fileDownloaderOptions;
    std::shared_ptr<HttpRequestOptions> _httpRequestOptions;

private:
    std::optional<std::string> _errorMessage;
    std::string _effectiveUrl;
    bool _isDone = false;
    std::int64_t _responseCode = 0;
    shared::ChunkedData _buffer;
};

// Whether the text is absent, empty or white space only.
bool IsNullOrWhiteSpace(const std::optional<std::string>& text);

}  // namespace qzr::platform

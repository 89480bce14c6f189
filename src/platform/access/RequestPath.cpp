#include "platform/access/RequestPath.h"

#include <algorithm>
#include <cctype>

#include "base/Ascii.h"
#include "platform/access/ILinkUrlProvider.h"
#include "platform/http/UriRedaction.h"
#include "shared/uri/UriFactory.h"

namespace qzr::platform {

namespace {

std::string LastSegment(std::string_view url) {
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == fileName.size()) {
        return {};
    }
    return std::string(fileName.substr(dot));
}

}  // namespace

std::string RequestPath::Resolve(std::string_view url, const ILinkUrlProvider* provider) {
    if (provider) {
        return provider->GetLinkUrl(url);
    }
    return LinkUrlProvider().GetLinkUrl(url);
}

std::optional<shared::Uri> RequestPath::MakeUri(const std::string& url) {
    try {
        return shared::UriFactory::Create(url, false);
    } catch (const std::exception&) {
        // A relative target has no address; the handler that serves it reports the failure.
        return std::nullopt;
    }
}

RequestPath::RequestPath(std::string_view url, const ILinkUrlProvider* provider)
    : Url(Resolve(url, provider)), HttpRequestOptions(std::make_shared<platform::HttpRequestOptions>()) {
    HttpRequestOptions->Uri = MakeUri(Url);
}

RequestPath::RequestPath(std::string_view url, std::shared_ptr<platform::HttpRequestOptions> options)
    : Url(Resolve(url, nullptr)), HttpRequestOptions(std::move(options)) {
    if (!HttpRequestOptions) {
        HttpRequestOptions = std::make_shared<platform::HttpRequestOptions>();
    }
    HttpRequestOptions->Uri = MakeUri(Url);
}

bool RequestPath::IsHttpScheme() const {
    if (!HttpRequestOptions || !HttpRequestOptions->Uri) {
        return false;
    }
    const std::string scheme = base::Ascii::Lower(HttpRequestOptions->Uri->Scheme());
    return scheme == "http" || scheme == "https";
}

bool RequestPath::IsFileScheme() const {
    return !IsWorkflow() && !IsWebRtcRequest && !IsHttpScheme();
}

std::optional<std::string> RequestPath::Extension() const {
    if (!IsWorkflow()) {
        return ExtensionOf(LastSegment(Url));
    }
    if (!HttpRequestOptions || !HttpRequestOptions->FormData || HttpRequestOptions->FormData->Files.empty()) {
        return std::nullopt;
    }
    return ExtensionOf(HttpRequestOptions->FormData->Files.begin()->first);
}

std::string RequestPath::FileName() const {
    return LastSegment(Url);
}

std::string RequestPath::ToString() const {
    std::string text = "[" + RedactUri(Url) + "] '" + Extension().value_or("") + "' ";
    text += IsOptionalFile ? "(opt.) " : "";
    text += " ";
    text += IsWebRtcRequest ? "(WebRTC) " : "";
    text += " ";
    text += std::string(IsHttpScheme() ? "(HTTP) " : "") + " " + (IsWorkflow() ? "(Workflow) " : "") +
            " Options: " + (HttpRequestOptions ? HttpRequestOptions->ToString() : std::string());
    return text;
}

}  // namespace qzr::platform

#include "platform/access/HttpRequestOptions.h"

#include <algorithm>
#include <cctype>

#include "base/Ascii.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

std::string_view ToString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "Get";
        case HttpMethod::Head:
            return "Head";
        case HttpMethod::Post:
            return "Post";
        case HttpMethod::Put:
            return "Put";
        case HttpMethod::Delete:
            return "Delete";
        case HttpMethod::Patch:
            return "Patch";
        case HttpMethod::Merge:
            return "Merge";
        case HttpMethod::Options:
            return "Options";
    }
    return "Get";
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return base::Ascii::LessIgnoreCase(a, b);
}

std::shared_ptr<HttpRequestOptions> HttpRequestOptions::Template_Put() {
    auto options = std::make_shared<HttpRequestOptions>();
    options->Method = HttpMethod::Put;
    options->ContentType = "application/json";
    return options;
}

std::shared_ptr<HttpRequestOptions> HttpRequestOptions::Template_Post() {
    auto options = std::make_shared<HttpRequestOptions>();
    options->Method = HttpMethod::Post;
    options->ContentType = "application/json";
    return options;
}

std::string HttpRequestOptions::UriText() const {
    return Uri ? Uri->AbsoluteUri() : std::string();
}

std::string HttpRequestOptions::ToString() const {
    std::string text(platform::ToString(Method));
    text += ' ';
    text += RedactUri(UriText());
    text += ' ';
    text += ContentType.value_or("");
    text += ' ';
    if (Data) {
        text += std::to_string(Data->size());
    }
    return text;
}

HttpRequestMessage HttpRequestOptions::ToRequestMessage() const {
    HttpRequestMessage message;
    message.Method = std::string(platform::ToString(Method));
    message.Uri = UriText();
    if (AuthenticationData) {
        message.UserName = AuthenticationData->UserName;
        message.Password = AuthenticationData->Password;
    }
    message.Data = Data;
    message.FormData = FormData;
    message.ContentType = ContentType;
    message.ChunkSize = ChunkSize;
    message.ConnectionTimeout = ConnectionTimeout;
    message.AdditionalHeaders = AdditionalHeaders;
    return message;
}

}  // namespace qzr::platform

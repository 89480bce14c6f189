#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/access/AuthenticationValues.h"
#include "shared/uri/Uri.h"

namespace qzr::platform {

enum class HttpMethod : std::uint8_t {
    Get = 0,
    Head = 1,
    Post = 2,
    Put = 3,
    Delete = 4,
    Patch = 5,
    Merge = 6,
    Options = 7
};

// "Get", "Post", ...: the enumerator's name.
std::string_view ToString(HttpMethod method);

// Header names compare ordinally, ignoring case.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using HeaderMap = std::map<std::string, std::string, CaseInsensitiveLess>;
using HeaderValuesMap = std::map<std::string, std::vector<std::string>, CaseInsensitiveLess>;

using ByteArray = std::vector<std::uint8_t>;

// A multipart body: files by name and text fields by name, in the order they were added.
struct MultipartFormDataContent {
    std::vector<std::pair<std::string, ByteArray>> Files;
    std::vector<std::pair<std::string, std::string>> Fields;
};

// The request as a hosting program's framework receives it.
struct HttpRequestMessage {
    std::string Method;
    std::string Uri;
    std::optional<std::string> UserName;
    std::optional<std::string> Password;
    int32_t ChunkSize = 0;
    int32_t ConnectionTimeout = 0;
    std::shared_ptr<const ByteArray> Data;
    std::shared_ptr<const MultipartFormDataContent> FormData;
    std::optional<std::string> ContentType;
    std::shared_ptr<const HeaderMap> AdditionalHeaders;
};

// The transfer settings of one request.
class HttpRequestOptions {
public:
    HttpMethod Method = HttpMethod::Get;
    // None while the request's target is no absolute address.
    std::optional<shared::Uri> Uri;
    std::shared_ptr<ByteArray> Data;
    std::shared_ptr<MultipartFormDataContent> FormData;
    std::optional<std::string> ContentType;
    int32_t ChunkSize = 65536;
    int32_t ConnectionTimeout = 10;
    std::shared_ptr<HeaderMap> AdditionalHeaders = std::make_shared<HeaderMap>();
    // Names among AdditionalHeaders that belong to the address's origin (its domain's keys and tokens):
    // a redirect to another origin goes on without them.
    std::vector<std::string> OriginHeaders;
    // False: a redirect is the answer, nothing is sent to where it points.
    bool FollowRedirects = true;
    // The most body bytes the request takes; 0: no limit. Counted as the bytes arrive: the first fragment
    // beyond it stops the transfer, the request ends with the error "<address> sent more than <limit>"
    // and keeps no body.
    std::int64_t MaximumBytes = 0;
    std::optional<AuthenticationValues> AuthenticationData;

    static std::shared_ptr<HttpRequestOptions> Template_Put();
    static std::shared_ptr<HttpRequestOptions> Template_Post();

    // "{0} {1} {2} {3}": method, address, content type, body length (empty without a body). The address
    // is shown without user info or secret query values.
    std::string ToString() const;
    HttpRequestMessage ToRequestMessage() const;
    // The absolute address text, empty when there is none.
    std::string UriText() const;
};

}  // namespace qzr::platform

// libFuzzer target for addresses and paths from outside (links, commands, package entries), the
// loopback test and the port registry's text. The first byte picks the reader; any input must end in
// a result or an error of ours.

#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "shared/uri/Loopback.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/PortList.h"
#include "shared/uri/Uri.h"
#include "shared/uri/UriFactory.h"
#include "testing/fuzz/FuzzSeeds.h"

using qzr::shared::PathHelper;
using qzr::shared::PathType;
using qzr::shared::Uri;
using qzr::shared::UriFactory;
using qzr::shared::UriKind;

// libFuzzer calls this once before the first input; without a seed folder it writes nothing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        // Some literals are split because a hex escape takes every hex digit that follows: "\x00"
        // joined to "file" would start with the single byte 15, and the byte that picks the reader
        // would be lost.
        const char* seeds[] = {"\x00http://user:pw@plant.example:8080/a/b%20c?x=1&y#frag",
                               "\x00"
                               "file:///home/ann/plant%20model.qzr",
                               "\x01//server/share/folder/file.txt",
                               "\x01/srv/models/../x/./y.qzr",
                               "\x02sub/dir/file.bin",
                               "\x03[::1]",
                               "\x03"
                               "127.0.0.1",
                               "\x04[\n  40123,\n  40124\n]"};
        int n = 0;
        for (const char* seed : seeds) {
            // A seed for reader 0 begins with a NUL, where strlen would stop at once, so the
            // length is measured from the second byte and the first is added back. "\x03[::1]"
            // takes the other branch and has length 6.
            const std::string_view text(seed[0] == '\0' ? std::string_view(seed, 1 + std::strlen(seed + 1))
                                                        : std::string_view(seed));
            qzr::testing::WriteSeed(*folder, "seed" + std::to_string(n++), text);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Empty input has already returned, so size - 1 cannot wrap around. The view has no
    // terminating NUL, so its length is the only bound.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Only base::Error counts as an expected outcome; any other exception leaves the function and
    // libFuzzer reports a crash.
    try {
        // The remainder gives every first byte a reader: 7 goes to case 2, 255 to case 0.
        switch (data[0] % 5) {
            case 0:
                if (const auto uri = Uri::TryParse(text)) {
                    (void)uri->AbsoluteUri();
                    (void)uri->LocalPath();
                    (void)Uri::TryParse(uri->AbsoluteUri());
                }
                (void)Uri::UnescapeDataString(text);
                break;
            case 1: {
                // Bit 3 of the first byte turns the escaping of "#" on: byte 1 leaves it off, byte
                // 11 also lands here and sets it.
                std::optional<Uri> uri;
                (void)UriFactory::TryCreate(text, UriKind::RelativeOrAbsolute, uri);
                (void)UriFactory::Create(text, (data[0] & 8) != 0);
                (void)PathHelper::AddUriProtocol(text);
                (void)PathHelper::ConvertPathToUserFriendlyPath(text, PathType::File);
                break;
            }
            case 2:
                if (PathHelper::IsSafeRelativePath(text)) {
                    (void)PathHelper::CombineSafe("/srv/models", text);
                }
                break;
            case 3:
                (void)qzr::shared::IsLoopbackHost(text);
                break;
            default:
                (void)qzr::shared::PortList::ParsePorts(text, [](const std::exception&) {});
                break;
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}

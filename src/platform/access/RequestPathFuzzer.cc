// libFuzzer target for request paths as links, packages and commands give them, and for the address
// scopes that decide where credentials may go: any text must end in a path or an error of ours.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/UrlScope.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const char* seeds[] = {"https://plant.example/Data/model/info.json?x=1#f",
                               "http://127.0.0.1:8080/Data/a%20b.qzr",
                               "file:///srv/models/Plant.qzr",
                               "webrtc://peer/stream",
                               "Data/relative/mesh.bin",
                               "//server/share/a.pdf"};
        int n = 0;
        for (const char* seed : seeds) {
            qzr::testing::WriteSeed(*folder, "seed" + std::to_string(n++), std::string_view(seed));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        qzr::platform::RequestPath path(text);
        (void)path.IsHttpScheme();
        (void)path.IsFileScheme();
        (void)path.Extension();
        (void)path.FileName();
        (void)path.ToString();
    } catch (const qzr::base::Error&) {
    }
    try {
        (void)qzr::platform::UrlScope::MayCarryBasicCredentials(text);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}

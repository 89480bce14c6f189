// libFuzzer target for isolation tables: any text is read as the table of an isolation plan, ending in
// rows or a format error, never a crash or a cost beyond what the text holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "annotations/sheets/IsolationPoints.h"
#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "testing/fuzz/FuzzSeeds.h"

using qzr::annotations::IsolationPointHelper;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Wide tables and many rows are what a few kilobytes do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const auto point = qzr::core::Guid::Parse("0a1b2c3d-0000-4000-8000-00000000000a");
        const auto valve = qzr::core::Guid::Parse("ffeeddcc-1111-4222-8333-444455556666");
        qzr::testing::WriteSeed(*folder, "ip.csv",
                                IsolationPointHelper::WriteTable(
                                    {"Point_Method", "Point_Type"},
                                    {{point, "V-12; closed", valve, {"Blind \"A\"", "Lock"}, "red", true},
                                     {point, "plain", valve, {"", "Tag"}, "", false}}));
        qzr::testing::WriteSeed(
            *folder, "crlf.csv",
            std::string_view("\xEF\xBB\xBFUID;Text;SP_ID;Color\r\n\"a\r\nb\";x;y;blue\r\n"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        IsolationPointHelper::ReadTable(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const qzr::base::FormatError&) {
    }
    return 0;
}

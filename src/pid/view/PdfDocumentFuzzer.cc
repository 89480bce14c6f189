// libFuzzer target for PDF documents through the viewer's bounded path: any bytes are opened in the
// drawing program and each of the first pages drawn small, whole and a tile of it, searched and its links
// read, ending in pictures, hits and links or an error naming the file,
// page and cause, never a crash, a hang or a cost to this process beyond what the file holds. Poppler
// itself runs in the drawing program, outside the fuzzer's coverage: what is fuzzed here is our side of
// the exchange and its limits.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>

#include "base/Errors.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfTestSupport.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace support = qzr::pid::testsupport;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "two-pages.pdf",
                                support::HostileThenPlain({support::Stream(
                                    "/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "0 0 m 1 1 l S")}));
        qzr::testing::WriteSeed(*folder, "fan-out.pdf", support::HostileThenPlain(support::FormFanOut()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        qzr::pid::PdfDocument document(std::span(data, size), "fuzz.pdf",
                                       {.MemoryBytes = 512u << 20, .Time = std::chrono::seconds(1)});
        for (std::int32_t i = 0; i < std::min(document.PageCount(), 3); ++i) {
            try {
                document.RenderPage(i, document.ScaleForSide(i, 64));
                const auto size = document.PageSize(i);
                document.RenderArea(i, {size.x / 4, size.y / 4, size.x / 2, size.y / 2}, 32, 32);
                document.FindText(i, "a");
                for (const auto& link : document.Links(i)) {
                    if (link.Uri.size() > (1U << 20)) {
                        __builtin_trap();  // beyond what the program may answer
                    }
                }
            } catch (const qzr::base::FormatError&) {
            }
        }
    } catch (const qzr::base::FormatError&) {
    }
    return 0;
}

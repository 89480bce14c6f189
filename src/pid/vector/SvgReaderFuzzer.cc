// libFuzzer target for the sheet reader: sheets and symbols come from packages and users, so any bytes must
// end in a graphic or an error of ours, and the graphic's geometry must be measurable. With
// QZR_FUZZ_SEEDS=<folder> the target first writes its seed files there: small sheets using every path
// command, style rule, text form and plant attribute the reader knows, and small forms of hostile sheets.

#include <cstdint>
#include <string>

#include "base/Errors.h"
#include "pid/vector/HostileSheets.h"
#include "pid/vector/SvgReader.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace Lintava = qzr::pid::Lintava;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Most inputs hold elements the reader passes over with a logged line.
    qzr::testing::DropLogLines();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const char* seeds[] = {
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" viewBox="0 0 200 100">
<title>P-1</title><desc>factor=1167.186</desc>
<g transform="translate(10,10) rotate(30 5 5) scale(2)" opacity="0.5">
<path id="p1" Uid="0f8fad5b-d9cb-469f-a165-70867728950e" IsPipe="1" d="M0 0 L10 0 H20 V5 C25 5 30 10 30 15 S35 20 40 20 A5 5 0 0 1 50 20 Z m1 1 l2 2 h3 v4 c1 1 2 2 3 3 s1 1 2 2 a2 3 10 1 0 4 4 z"
 style="fill:#ff0000;stroke:#000000;stroke-width:0.5;stroke-dasharray:2,1;stroke-dashoffset:1;fill-rule:evenodd"/>
</g>
<text x="10" y="90" style="fill:#0000ff;font-family:'Arial';font-size:12pt" text-anchor="middle">A<tspan x="20" y="95" font-size="2em">B</tspan>C</text>
</svg>)svg",
            R"svg(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="10in" height="5cm">
<style>.a{fill:rgb(10,20,30)}</style><g><g><path class="a" d="M1e2,1e-1l-.5.5z" style="stroke:none"/></g></g>
<image x="0" y="0" width="1" height="1" href="data:image/png;base64,iVBORw0KGgo="/>
<foreignObject width="5" height="5"><p>x</p></foreignObject></svg>)svg",
            "<svg width=\"1\" height=\"1\"><path d=\"M 0 0 Q 1 1 2 2\"/></svg>",
        };
        int n = 0;
        for (const char* seed : seeds) {
            qzr::testing::WriteSeed(*folder, "sheet" + std::to_string(n++), std::string(seed));
        }
        // Small forms of the sheets that once cost the reader far more than their size.
        namespace Hostile = Lintava::HostileSheets;
        qzr::testing::WriteSeed(*folder, "nested-span", Hostile::NestedSpanMarkup(300));
        qzr::testing::WriteSeed(*folder, "span-x-values", Hostile::SpanWithManyXValues(300));
        qzr::testing::WriteSeed(*folder, "dashed-lines", Hostile::DashedLines(20, 1000));
        qzr::testing::WriteSeed(*folder, "not-finite", Hostile::NotFiniteNumbers());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Lintava::SvgReader reader(std::span(data, size), 96.0);
        for (const auto& element : reader.Graphic->Children) {
            try {
                (void)element->SampleableBox();
                (void)element->GetEdgeSamples(1.0, 2, 64);
            } catch (const qzr::base::NotSupportedError&) {
                // Arcs have no samples; the sheet view draws them otherwise.
            }
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}

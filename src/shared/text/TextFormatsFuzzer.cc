// libFuzzer target for the text files and cell texts users give us: colour files, link files,
// conditions (attribute and command predicates) and hex colours. The first byte picks the reader; any
// input must end in a result or an error of ours.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "shared/colors/ColorHelper.h"
#include "shared/colors/TextColorFileParser.h"
#include "shared/links/DocumentLinkParser.h"
#include "shared/uri/PredicateParser.h"
#include "testing/fuzz/FuzzSeeds.h"

using namespace qzr::shared;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "colours",
                                std::string("\x00", 1) +
                                    "#FF0000;Name=P-*;Piping,Steel;Lines;1.5\n"
                                    "00FF0080;Task=Pump\n\n# note\n");
        qzr::testing::WriteSeed(
            *folder, "links", "\x01Manual|http://docs/a.pdf|Name=P-1|#00FF00\nhttp://docs/b.pdf?Name=P-2\n");
        qzr::testing::WriteSeed(*folder, "predicate", "\x02Name=P-1&Tag=%20A%26B&CMD!Select=1&flag");
        qzr::testing::WriteSeed(*folder, "colour", "\x03#12345678");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 4) {
            case 0:
                TextColorFileParser(std::string(text)).Parse();
                break;
            case 1:
                DocumentLinkParser::ParseLinks(text);
                break;
            case 2:
                PredicateParser::ParseAttributes(text);
                PredicateParser::ParseCommands(text);
                break;
            default: {
                qzr::math::types::Color32 colour;
                ColorHelper::TryGetColorFromHex(text, colour);
                qzr::math::types::Color precise;
                ColorHelper::TryGetColorFromHex(text, precise);
                break;
            }
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}

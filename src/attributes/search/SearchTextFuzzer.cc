// libFuzzer target for the search text and comparison parsers: any text the user types in the search box
// ends in search runs, a comparison or a refusal, never a crash or a cost beyond what the text holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attributes/search/CompareOperationParser.h"
#include "attributes/search/SearchRunParser.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Many terms (the limit is a thousand) are longer than a few kilobytes.
    qzr::testing::SetMaxInputLength(argc, argv, 32 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "wildcards", std::string_view("P-1?? & *pump% & _V_"));
        qzr::testing::WriteSeed(*folder, "any", std::string_view("\"Cooling water\" | P-101 | [a-z]+(x)"));
        qzr::testing::WriteSeed(*folder, "comparison", std::string_view(">= 2,5 & < 1e3 & != (12)"));
        qzr::testing::WriteSeed(*folder, "mixed", std::string_view("a & b | c"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qzr::attributes;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> attributes = {"Name", "Tag"};
    if (const auto configuration = SearchRunParser::ParseCommands(text, nullptr, attributes, nullptr)) {
        configuration->ToString();
    }
    SearchRunParser::ContainsPatterns(text);
    CompareOperationParser::ParseNumber(text);
    if (const auto predicate = CompareOperationParser::Create()->TrySetMatchFunctionFrom(text)) {
        (*predicate)(1.5F);
    }
    return 0;
}

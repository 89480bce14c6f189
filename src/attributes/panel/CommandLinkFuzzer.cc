// libFuzzer target for command links ("qzrapi:") met in package data: any text ends in a link that may
// only show objects, or a refusal with its reason, never a crash; a link is refused or accepted, never
// both.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "attributes/panel/CommandLinkHandler.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

constexpr std::string_view kLoadedModel = "C:/Models/PlantA";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzr::testing::DropLogLines();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "select",
                                std::string_view("qzrapi://?Name=P-101&CMD!Select&CMD!Fit"));
        qzr::testing::WriteSeed(
            *folder, "model",
            std::string_view("qzrapi://C:/Models/PlantA?Name=P%2D101&Type=Pump&CMD!Select!true"));
        qzr::testing::WriteSeed(
            *folder, "uids",
            std::string_view("QZRAPI:?uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Fit!false"));
        qzr::testing::WriteSeed(*folder, "clear",
                                std::string_view("qzrapi:C:\\\\Models\\\\PlantA?CMD!ClearSelection"));
        qzr::testing::WriteSeed(*folder, "other", std::string_view("qzrapi://D:/Other?Name=x&CMD!Delete"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    qzr::attributes::CommandLinkHandler::IsCommandLink(link);
    const auto parse = qzr::attributes::CommandLinkHandler::Parse(link, kLoadedModel);
    if (parse.Link.has_value() == !parse.Refusal.empty()) {
        std::abort();
    }
    return 0;
}

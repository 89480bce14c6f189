// libFuzzer target for the XML companions of drawings: any text is read into the clickable areas over a
// page as opening a drawing does, ending in areas or a format error, never a crash or a cost beyond what
// the text holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "pid/repositories/DrawingController.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;

// Every other object is in the model.
std::optional<ElementIdentifier> Resolve(const qzr::core::Guid& guid) {
    const std::string text = guid.ToString();
    if (text.empty() || (text.back() % 2) == 0) {
        return std::nullopt;
    }
    return ElementIdentifier(static_cast<std::int32_t>(text.back()), ElementSource::ThreeD);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Many objects and deep nesting are what a few kilobytes do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(
            *folder, "drawing.xml",
            std::string_view(
                "<Drawing><Width>200</Width><Height>100</Height><OffsetX>1</OffsetX><OffsetY>2</OffsetY>"
                "<SizeX>0.1</SizeX><SizeY>0.1</SizeY>"
                "<Object Id='11111111-1111-1111-1111-111111111111'>"
                "<BoundingRectangle Left='0' Right='10' Top='0' Bottom='20'/>"
                "<Line StartX='0' StartY='0' EndX='0' EndY='-5'/><Uid uid='u1'/></Object>"
                "<Object Id='22222222-2222-2222-2222-222222222222'>"
                "<BoundingRectangle Left='10' Right='20' Top='10' Bottom='30'/></Object></Drawing>"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    try {
        qzr::pid::DrawingController::HandleXMLFile(xml, {400, 200}, {200, 100}, true, Resolve);
        qzr::pid::DrawingController::HandleXMLFile(xml, {1000, 700}, {0, 0}, false, Resolve);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}

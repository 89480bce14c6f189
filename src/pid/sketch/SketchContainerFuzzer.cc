// libFuzzer target for the sketch file reader: any content text ends in drawings or an error of ours, and
// what was read is written, read and written again to the same text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Errors.h"
#include "pid/sketch/SketchPersistence.h"
#include "testing/fuzz/FuzzSeeds.h"

using namespace qzr::pid::sketch;

// libFuzzer calls this once before the first input. Seeds are written just when a seed folder is
// given; otherwise it does nothing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        DrawingSerializationModel model;
        model.Folder = "Area 1";
        model.DrawingName = "PID-100";
        model.SketchColor = "#FF000080";
        auto layer = SketchItemTypeToDescriptorBinding::Create(SketchItemType::SorviPidLayer);
        // The reader picks the descriptor class by the type number in the text, so Type has to
        // match the class that Create was asked for.
        layer->Type = SketchItemType::SorviPidLayer;
        layer->Name = "Layer";
        auto rectangle = SketchItemTypeToDescriptorBinding::Create(SketchItemType::Rectangle);
        rectangle->Type = SketchItemType::Rectangle;
        model.Items = std::vector<ItemDescriptor>{layer, rectangle};
        model.Colors = qzr::pid::DrawingState::GuidColors{{qzr::core::Guid::NewGuid(), "#00FF00FF"}};
        model.LineWidthFactors = qzr::pid::DrawingState::GuidFactors{{qzr::core::Guid::NewGuid(), 2.5F}};
        qzr::testing::WriteSeed(*folder, "sketch", WriteContent({model}));
        qzr::testing::WriteSeed(*folder, "empty", std::string_view(R"({"Drawings":[]})"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<DrawingSerializationModel> drawings;
    try {
        drawings = ReadContent(text);
    } catch (const qzr::base::Error&) {
        // An error of ours is a valid outcome for bad input. Any other exception leaves the
        // function and ends the run as a crash.
        return 0;
    }
    const std::string once = WriteContent(drawings);
    const std::string twice = WriteContent(ReadContent(once));
    // Compares the second text with the third, so a change that settles after one round trip
    // passes, and text that still changes aborts. The re-reads stand outside the try block: our
    // own output must be readable.
    if (WriteContent(ReadContent(twice)) != twice) {
        std::abort();
    }
    return 0;
}

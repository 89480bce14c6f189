// libFuzzer target for the 3D sketch file reader: any bytes, read as a sketch container or (when they
// begin with "{") as a plain JSON sketch, end in a sketch model or an error of ours; a model of a version
// the loader takes is repaired as its version asks, and what results is written, read and written again
// to the same text.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "sketches/files/SketchFile.h"
#include "testing/fuzz/FuzzSeeds.h"

using namespace qzr::sketches::files;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 1 << 16);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        SketchModel model;
        model.FileVersionMajor = 5;
        model.FileVersionMinor = 0;
        model.SketchItems.push_back(qzr::core::OrderedJson::parse(
            R"({"Type": 3002, "Position": {"X": 1, "Y": 2, "Z": 3}, "ChildItems": [{"Type": 100,
                "Position": {"X": 1, "Y": 0, "Z": 0}, "Rotation": {"X": 0, "Y": 45, "Z": 0}}]})"));
        model.SketchItems.push_back(qzr::core::OrderedJson::parse(R"({"Type": 9999, "Clone": true})"));
        model.SketchItems.push_back(
            qzr::core::OrderedJson::parse(R"({"Type": 3001, "DynamicProperties": {"Height": "2"}})"));
        model.HiddenObjects.push_back(qzr::core::Guid::NewGuid());
        model.AffectedArea.emplace_back(qzr::math::Vector3D(0, 0, 0), qzr::math::Vector3D(1, 1, 1));
        qzr::testing::WriteSeed(*folder, "plain", WriteContent(model));
        const auto container =
            CreateSketchContainer(model, std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}, "Seed",
                                  qzr::core::Guid::NewGuid(), {{"customObj_0.obj", {'v', ' ', '0', '\n'}}});
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        qzr::testing::WriteSeed(*folder, "container", bytes);
    }
    qzr::testing::DropLogLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const bool plain = size > 0 && data[0] == '{';
    SketchFileLimits limits;
    limits.Container.Zip.MaxTotalUncompressedBytes = 1 << 22;
    SketchFile file;
    try {
        file = ReadSketchFile(bytes, plain ? ".json" : ".qzrsk", limits);
    } catch (const qzr::base::Error&) {
        return 0;
    }
    if (!file.Container.Info) {
        std::abort();
    }
    if (!CheckVersion(*file.Container.Info)) {
        FixLoadedSketch(file.Model, file.Container.Info->MajorVersion, file.Container.Info->MinorVersion);
    }
    const std::string once = WriteContent(file.Model);
    const std::string twice = WriteContent(ReadContent(once));
    if (WriteContent(ReadContent(twice)) != twice) {
        std::abort();
    }
    return 0;
}

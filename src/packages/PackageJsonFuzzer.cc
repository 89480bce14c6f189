// libFuzzer target for package JSON files: any text ends in a package tree or numbered messages, never a
// crash, and a tree that was read is written in a form that reads again.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "packages/PackageFuzzSeeds.h"
#include "packages/PackageJson.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Deep groups and many packages are what a few kilobytes do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const auto tree = qzr::packages::fuzzing::SampleTree();
        qzr::testing::WriteSeed(*folder, "packages.json",
                                qzr::packages::JsonSaver().CreateJsonString(tree.RootFolder));
        qzr::testing::WriteSeed(*folder, "empty.json", std::string_view(R"({"Packages":{}})"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = qzr::packages::JsonLoader().ParseRawJson(text);
    if (!result.HasContent()) {
        return 0;
    }
    const std::string written = qzr::packages::JsonSaver().CreateJsonString(result.RootFolder);
    if (!qzr::packages::JsonLoader().ParseRawJson(written).HasContent()) {
        std::abort();
    }
    return 0;
}

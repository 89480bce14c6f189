// libFuzzer target for package workbooks: any XLSX bytes end in a package tree or numbered messages, never
// a crash or an allocation beyond what the file holds, and a tree that was read gives its rows again.

#include <cstdint>
#include <span>

#include "packages/PackageFuzzSeeds.h"
#include "packages/PackageWorkbook.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Deep groups and many rows are what a few kilobytes of a zip do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const auto tree = qzr::packages::fuzzing::SampleTree();
        const auto rows = qzr::packages::ExcelSaver().GetAllRows(*tree.RootFolder);
        qzr::testing::WriteSeed(*folder, "packages.xlsx", qzr::packages::ExcelSaver::ToBytes(rows.AllRows));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = qzr::packages::ExcelLoader().Load(std::span(data, size));
    if (result.HasContent()) {
        qzr::packages::ExcelSaver().GetAllRows(*result.RootFolder);
    }
    return 0;
}

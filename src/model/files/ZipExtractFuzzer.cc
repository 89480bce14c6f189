// libFuzzer target for extracting zip archives from packages into a folder: any archive must be
// extracted inside the folder or refused with an error of ours, never write outside it, crash or
// exhaust memory or disk.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "shared/containers/ZipArchiveWriter.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

const std::filesystem::path& Root() {
    return qzr::testing::ScratchFolder("unzip");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::shared::ZipArchiveWriter writer;
        writer.Add("readme.txt", std::string_view("plant documents"));
        writer.Add("docs/a/b.pdf", std::string_view("%PDF-1.4 tiny"));
        writer.Add("docs/c.bin", std::string(300, 'x'));
        qzr::testing::WriteSeed(*folder, "documents.zip", writer.Finish());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto target = Root() / "out";
    std::filesystem::remove_all(target);
    std::filesystem::create_directory(target);
    try {
        qzr::model::ZipUtils::UnzipZipContainer(std::span(data, size), target.string());
    } catch (const qzr::base::Error&) {
    }
    // Nothing may land beside the target folder.
    for (const auto& entry : std::filesystem::directory_iterator(Root())) {
        if (entry.path() != target) {
            __builtin_trap();
        }
    }
    return 0;
}

// libFuzzer target for the package files a project copy reads to find the rest: any bytes are taken as
// the octree, the attribute mapping and the file indexes in turn, and as the lines of an additional object,
// ending in lists of paths or an error of ours, never a crash or a cost beyond what the bytes hold.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/projects/ProjectCacheLoader.h"
#include "shared/io/ChunkedStream.h"
#include "testing/fuzz/FuzzSeeds.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using qzr::model::AttributeSource;
using qzr::model::projects::ProjectCacheLoader;

ProjectCacheLoader& Loader() {
    static ProjectCacheLoader* loader =
        new ProjectCacheLoader("/package/", qzr::testing::ScratchFolder("project_cache").string(),
                               std::make_shared<qzr::model::ModelFilePathProvider>("/package/"), nullptr);
    return *loader;
}

template <typename F>
void Try(F&& collect) {
    try {
        collect();
    } catch (const qzr::base::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    Loader();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        // Every small file of a sample package: its octree, mappings, indexes and the rest.
        const auto package = qzr::testing::ScratchFolder("project_cache") / "package";
        qzr::testing::SamplePackage::Write(qzr::testing::SamplePlant::Build(), package);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(package)) {
            if (entry.is_regular_file() && entry.file_size() <= 64 * 1024) {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
                qzr::testing::WriteSeed(*folder, entry.path().filename().string(), bytes);
            }
        }
        std::filesystem::remove_all(package);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto chain = std::make_shared<qzr::shared::ChunkedStream::Data>();
    chain->Chunks.emplace_back(data, data + size);
    chain->Length = static_cast<std::int64_t>(size);
    const qzr::shared::ChunkedData bytes = chain;
    const ProjectCacheLoader& loader = Loader();
    Try([&] { loader.CollectOctreeNodeLinks(bytes); });
    for (const AttributeSource source : {AttributeSource::Default, AttributeSource::SorviPid}) {
        Try([&] { loader.CollectAttributeSetLinks(bytes, source); });
        Try([&] { loader.CollectAttributeLookupGroupFileLinks(bytes, source); });
    }
    Try([&] { loader.CollectDrawingLinks(bytes); });
    Try([&] { loader.CollectDocumentLinks(bytes); });
    Try([&] { loader.CollectSorviPidLinks(bytes); });
    Try([&] { loader.CollectColorFileLinks(bytes); });
    Try([&] { loader.CollectTexturedPlanesConfigurationFiles(bytes); });
    Try([&] { loader.CollectTexturedPlanesPdfFiles(bytes); });
    Try([&] { loader.CollectTextureMappingLinks(bytes); });
    Try([&] { loader.CollectObjectFileLinks(bytes); });
    Try([&] { loader.CollectDrawingTemplates(bytes); });
    std::vector<std::string> lines;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ProjectCacheLoader::ObjMaterialFile(lines);
    ProjectCacheLoader::ConvertToDownloadUrl(text);
    return 0;
}

#pragma once

// For tests of the 3D view's controllers: the demo plant's element tables, read from its octree file as
// the start-up reads them. The package is written once per test process into a folder of its own.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "model/files/OctreeRepository.h"
#include "shared/io/ChunkedStream.h"
#include "testing/model/PackageWriter.h"
#include "testing/sample/SamplePackage.h"

namespace qzr::model::render::test {

class DemoPlantTables {
public:
    DemoPlantTables() {
        auto data = std::make_shared<shared::ChunkedStream::Data>();
        data->Chunks.push_back(testing::PackageWriter::ReadFile(Folder().Root / "Data/octree.bytes"));
        data->Length = static_cast<std::int64_t>(data->Chunks.back().size());
        Elements = Octree.Init(data);
    }

    OctreeRepository Octree;
    std::shared_ptr<elements::ElementStorage> Elements;

private:
    struct PackageFolder {
        PackageFolder()
            : Root(std::filesystem::temp_directory_path() /
                   ("qzr-demo-plant-tables-" + std::to_string(::getpid()))) {
            std::filesystem::remove_all(Root);
            testing::SamplePackage::Write(testing::SamplePlant::Build(), Root);
        }
        ~PackageFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(Root, ignored);
        }
        std::filesystem::path Root;
    };
    static const PackageFolder& Folder() {
        static const PackageFolder folder;
        return folder;
    }
};

}  // namespace qzr::model::render::test

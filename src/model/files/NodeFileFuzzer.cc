// libFuzzer target for the node files of a package: mesh nodes (every layout and vertex width the data
// model versions choose) and procedural nodes. The first byte picks the reader and the version; any
// input must end in parts or a logged failure, never a crash, a sanitizer report or an unbounded
// allocation. The jobs run on the fuzzer's thread: a pool thread for each input would set the pace.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ids/Guid.h"
#include "model/files/MeshNodeTestSupport.h"
#include "model/files/MeshNodeUnzipAsyncJob.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/schema/ProceduralCollection.h"
#include "testing/fuzz/FuzzSeeds.h"
#include "testing/model/MeshNodeWriter.h"
#include "testing/model/PackageWriter.h"
#include "testing/model/PackageWriterProcedural.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using namespace qzr::model;
using qzr::shared::MemoryStream;

const qzr::core::Guid kPump = qzr::core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
constexpr std::int32_t kVersions[] = {4, 5, 6, 7};

class UnitCache final : public IProceduralMeshCache {
public:
    qzr::math::types::Vector3 GetNormalizedShapeScale(const qzr::math::ShapeDefinition&) override {
        return {1, 1, 1};
    }
    std::shared_ptr<streaming::MeshStorage::Mesh> GetMesh(const qzr::math::ShapeDefinition&, int) override {
        return nullptr;
    }
};

std::shared_ptr<meshnodetest::FakeElementStorage> Elements() {
    static const auto elements = [] {
        auto storage = std::make_shared<meshnodetest::FakeElementStorage>();
        storage->Add(kPump, 3);
        return storage;
    }();
    return elements;
}

// One mesh storage for the whole run, as the viewer has: a new one per input would allocate its blocks of
// a million items each time, which sets the pace of the run.
std::shared_ptr<streaming::MeshStorage> Meshes() {
    static const auto meshes = std::make_shared<streaming::MeshStorage>();
    return meshes;
}

std::shared_ptr<const ProjectInfoRepository> Project(std::int32_t majorVersion) {
    SM::ProjectInfo info;
    info.DataModelMajorVersion = majorVersion;
    auto repository = std::make_shared<ProjectInfoRepository>();
    repository->Init(std::make_shared<MemoryStream>(qzr::testing::PackageWriter::Container(info)));
    return repository;
}

std::vector<std::uint8_t> Tagged(std::uint8_t tag, const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> bytes{tag};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzr::testing::DropLogLines();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::MeshNodePart part;
        part.PartId = 1;
        part.Uid = kPump;
        part.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        part.Indices = {0, 1, 2, 0, 2, 3};
        part.Uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const std::vector<qzr::testing::MeshNodePart> parts{part};
        for (std::uint8_t v = 0; v < 4; ++v) {
            qzr::testing::WriteSeed(*folder, "mesh-v" + std::to_string(kVersions[v]),
                                    Tagged(static_cast<std::uint8_t>(v * 2),
                                           qzr::testing::MeshNodeWriter::Write(parts, kVersions[v])));
        }
        SM::ProceduralCollection node;
        using Writer = qzr::testing::PackageWriterProcedural;
        node.ProceduralObjects = {Writer::Object(kPump, 2, {Writer::Box(1, 2, 3), Writer::Cylinder(0.5, 4)})};
        qzr::testing::WriteSeed(*folder, "procedural",
                                Tagged(1, qzr::testing::PackageWriter::Container(node)));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::shared_ptr<const ProjectInfoRepository> projects[] = {Project(4), Project(5),
                                                                            Project(6), Project(7)};
    auto file = std::make_shared<MemoryStream>(std::vector<std::uint8_t>(data + 1, data + size));
    const auto all = [](const streaming::PartIdentifier&) { return true; };
    if (data[0] % 2 == 0) {
        auto job = std::make_shared<MeshNodeUnzipAsyncJob>(file, Meshes(), Elements(),
                                                           projects[(data[0] / 2) % 4], all);
        job->RunOnThisThread();
    } else {
        auto job = std::make_shared<ProceduralNodeUnzipAsyncJob>(file, Elements(),
                                                                 std::make_shared<UnitCache>(), all);
        job->RunOnThisThread();
    }
    return 0;
}

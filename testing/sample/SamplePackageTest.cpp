// The demo plant package as the program writes it, opened file by file through the package readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "math/mesh/PseudoMesh.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/shapes/ShapeType.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/ModelInfo.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/NodeIdentifier.h"
#include "testing/CapturingLogger.h"
#include "testing/PackageWriter.h"
#include "testing/sample/OctreeElementStorage.h"
#include "testing/sample/SamplePackageFiles.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::testing {
namespace {

namespace SM = model::SerializationModel;
using model::ModelFilePathProvider;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using model::streaming::NodeIdentifier;
using model::streaming::NodeType;
using model::streaming::PartIdentifier;
using Files = SamplePackageFiles;

std::map<std::string, std::vector<std::uint8_t>> ReadTree(const std::filesystem::path& root) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), root).generic_string()] =
                PackageWriter::ReadFile(entry.path());
        }
    }
    return files;
}

class SamplePackageTest : public ::testing::Test {
protected:
    SamplePackageTest()
        : _provider(PackageWriter(Files::Root()).Prefix()),
          _model(Files::Extract<SM::ModelInfo>(_provider.GetOctreeFilePath().Url)) {}

    std::shared_ptr<model::Stream> Open(const platform::RequestPath& path) { return Files::Open(path.Url); }

    const SamplePlant _plant = SamplePlant::Build();
    ModelFilePathProvider _provider;
    SM::ModelInfo _model;
    ScopedLogCapture _log;
};

TEST_F(SamplePackageTest, WriterMakesTheSameFilesOnEveryRun) {
    const auto again = Files::TempFolder("again");
    ASSERT_TRUE(Files::RunWriter(again));
    const auto first = ReadTree(Files::Root());
    const auto second = ReadTree(again);
    std::filesystem::remove_all(again);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        ASSERT_TRUE(second.contains(path)) << path;
        EXPECT_TRUE(second.at(path) == bytes) << path << " differs between runs";
    }
}

TEST_F(SamplePackageTest, ProjectInfoIsCompatibleAndCarriesTheOctreeDigest) {
    model::ProjectInfoRepository repository;
    repository.Init(Open(_provider.GetProjectInfoFilePath()));
    ASSERT_TRUE(repository.ProjectInfo());
    const auto& info = *repository.ProjectInfo();
    EXPECT_EQ(repository.CompatibilityStatus(),
              model::ProjectInfoRepository::ProjectCompatibilityStatus::Compatible);
    EXPECT_EQ(info.TitleText, "Demo plant");
    ASSERT_EQ(info.Sessions.size(), 1U);
    EXPECT_EQ(info.Sessions[0].PathSeparator, u'/');
    EXPECT_EQ(repository.ConversionDate(), core::DateTime(2026, 1, 12, 10, 15, 0, core::DateTimeKind::Utc));

    model::MemoryStream octree(Files::Read(_provider.GetOctreeFilePath().Url));
    EXPECT_TRUE(model::ProjectInfoRepository::IsModelHashValid(info, &octree));
}

TEST_F(SamplePackageTest, OctreeHoldsAFewHundredObjectsWithConsistentParts) {
    ASSERT_GE(_model.ObjectInfos.size(), 200U);
    ASSERT_LE(_model.ObjectInfos.size(), 1000U);
    ASSERT_EQ(_model.ObjectInfos.size(), _plant.Objects.size());
    EXPECT_EQ(_model.RasterSizePerLod.size(), static_cast<std::size_t>(SamplePlant::LevelCount));
    EXPECT_EQ(_model.Aspects.size(), 3U);

    const auto& view = _model.ViewBounds;
    const auto inside = [&](const SM::BoundsD& b) {
        const double tolerance = 1e-9;
        return b.Min.X >= view.Min.X - tolerance && b.Min.Y >= view.Min.Y - tolerance &&
               b.Min.Z >= view.Min.Z - tolerance &&
               b.Min.X + b.Size.X <= view.Min.X + view.Size.X + tolerance &&
               b.Min.Y + b.Size.Y <= view.Min.Y + view.Size.Y + tolerance &&
               b.Min.Z + b.Size.Z <= view.Min.Z + view.Size.Z + tolerance;
    };
    std::unordered_set<core::Guid> uids;
    int meshObjects = 0;
    for (const auto& object : _model.ObjectInfos) {
        EXPECT_TRUE(uids.insert(object.Uid).second) << "duplicate " << object.Uid.ToString();
        bool mesh = false;
        for (std::size_t id = 0; id < object.Parts.size(); ++id) {
            const auto& part = *object.Parts[id];
            // Part ids number the parts of an object from 0: the registry stores them at that offset.
            EXPECT_EQ(part.Id, static_cast<std::int32_t>(id));
            EXPECT_TRUE(_model.Aspects.contains(part.Aspect));
            EXPECT_EQ(part.DefaultColor.Alpha, 255);
            EXPECT_TRUE(inside(part.Bounds));
            EXPECT_GT(part.Bounds.Size.X * part.Bounds.Size.Y * part.Bounds.Size.Z, 0.0);
            std::vector<std::int32_t> triangles;
            if (const auto* meshPart = dynamic_cast<const SM::MeshPartInfo*>(&part)) {
                mesh = true;
                for (const auto& lod : meshPart->LodInfos) {
                    triangles.push_back(lod.TrianglesCount);
                }
            } else {
                const auto& procedural = dynamic_cast<const SM::ProceduralPartInfo&>(part);
                for (const auto& lod : procedural.LodInfos) {
                    triangles.push_back(lod.TrianglesCount);
                }
            }
            ASSERT_EQ(triangles.size(), static_cast<std::size_t>(SamplePlant::LevelCount));
            EXPECT_GT(triangles.front(), 0);
            // Coarser levels never cost more than finer ones.
            EXPECT_TRUE(std::is_sorted(triangles.rbegin(), triangles.rend()));
        }
        meshObjects += mesh ? 1 : 0;
    }
    EXPECT_EQ(meshObjects, 1);
}

TEST_F(SamplePackageTest, ProceduralNodesBecomeShapesOfEveryPartAndMeshAsTheOctreeCounts) {
    auto storage = std::make_shared<OctreeElementStorage>(_model);
    auto cache =
        std::make_shared<model::ProceduralMeshCache>(std::make_shared<model::streaming::MeshStorage>());
    const model::ProceduralObjectToAppMeshConverter converter(_model.RasterSizePerLod, cache);

    // Node -> (element, part id) -> the part's octree entry.
    std::map<std::int32_t, std::map<std::pair<std::int32_t, std::int32_t>, const SM::ProceduralPartInfo*>>
        expected;
    for (std::size_t i = 0; i < _model.ObjectInfos.size(); ++i) {
        for (const auto& part : _model.ObjectInfos[i].Parts) {
            if (const auto* procedural = dynamic_cast<const SM::ProceduralPartInfo*>(part.get())) {
                expected[procedural->NodeId][{static_cast<std::int32_t>(i), part->Id}] = procedural;
            }
        }
    }
    ASSERT_GT(expected.size(), 1U);

    std::set<math::ShapeType> kinds;
    std::size_t parts = 0;
    for (const auto& [node, nodeParts] : expected) {
        auto job = std::make_shared<model::ProceduralNodeUnzipAsyncJob>(
            Open(_provider.GetOctreeNodeFilePath(NodeIdentifier(node, NodeType::Procedural, 0))), storage,
            cache, [](const PartIdentifier&) { return true; });
        job->Start();
        job->WaitUntilDone();
        ASSERT_EQ(job->Result().size(), nodeParts.size()) << "node " << node;
        for (const auto& object : job->Result()) {
            const std::pair key{object.PartIdentifier.ElementIdentifier.Id(), object.PartIdentifier.PartId};
            ASSERT_EQ(object.PartIdentifier.ElementIdentifier.Source, ElementSource::ThreeD);
            ASSERT_TRUE(nodeParts.contains(key)) << "node " << node;
            const auto& part = *nodeParts.at(key);
            ASSERT_FALSE(object.ShapeDefinitions.empty());
            for (const auto& shape : object.ShapeDefinitions) {
                kinds.insert(shape.ShapeDefinition->ShapeType());
                // Shapes land inside their part's scene box.
                const auto mesh = shape.ShapeDefinition->GetMesh(16);
                const auto box = mesh.GetBounds(true);
                ASSERT_TRUE(box);
                const auto min = box->Min();
                const auto max = box->Max();
                const auto& b = part.Bounds;
                const double tolerance = 1e-6;
                EXPECT_GE(min.X, b.Min.X - tolerance);
                EXPECT_GE(min.Y, b.Min.Y - tolerance);
                EXPECT_GE(min.Z, b.Min.Z - tolerance);
                EXPECT_LE(max.X, b.Min.X + b.Size.X + tolerance);
                EXPECT_LE(max.Y, b.Min.Y + b.Size.Y + tolerance);
                EXPECT_LE(max.Z, b.Min.Z + b.Size.Z + tolerance);
            }
            for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                const auto meshes = converter.ConvertPartToMeshes(level, object.ShapeDefinitions);
                std::int32_t triangles = 0;
                for (const auto& mesh : meshes) {
                    if (level == 0) {
                        EXPECT_TRUE(mesh) << "every shape is drawn at the finest level";
                    }
                    triangles += mesh ? mesh->Indices()->Count() / 3 : 0;
                }
                EXPECT_EQ(triangles, part.LodInfos[static_cast<std::size_t>(level)].TrianglesCount)
                    << "level " << level;
            }
            ++parts;
        }
    }
    EXPECT_EQ(parts + 1, [&] {
        std::size_t total = 0;
        for (const auto& object : _model.ObjectInfos)
            total += object.Parts.size();
        return total;
    }());
    for (const auto kind : {math::ShapeType::Box, math::ShapeType::Cone, math::ShapeType::Cylinder,
                            math::ShapeType::SphericalSegment, math::ShapeType::Torus}) {
        EXPECT_TRUE(kinds.contains(kind)) << static_cast<int>(kind);
    }
    EXPECT_FALSE(_log->Contains("Unexpected UID")) << "every shape belongs to an object of the octree";
}

TEST_F(SamplePackageTest, MeshNodeOfEachLevelHoldsTheMeshPartAtThatLevel) {
    const SM::ObjectInfo* owner = nullptr;
    const SM::MeshPartInfo* part = nullptr;
    for (const auto& object : _model.ObjectInfos) {
        for (const auto& candidate : object.Parts) {
            if (const auto* mesh = dynamic_cast<const SM::MeshPartInfo*>(candidate.get())) {
                owner = &object;
                part = mesh;
            }
        }
    }
    ASSERT_TRUE(part);
    std::size_t previous = SIZE_MAX;
    for (int level = 0; level < SamplePlant::LevelCount; ++level) {
        const auto& lod = part->LodInfos[static_cast<std::size_t>(level)];
        const auto node = Files::Extract<SM::MeshCollection>(
            _provider.GetOctreeNodeFilePath(NodeIdentifier(lod.NodeId, NodeType::Mesh, level)).Url);
        ASSERT_EQ(node.MeshObjects.size(), 1U) << "level " << level;
        const auto& mesh = node.MeshObjects[0];
        EXPECT_EQ(mesh.Uid, owner->Uid);
        EXPECT_EQ(mesh.PartId, part->Id);
        ASSERT_EQ(mesh.TriangleIndexes.size() % 3, 0U);
        EXPECT_EQ(static_cast<std::int32_t>(mesh.TriangleIndexes.size() / 3), lod.TrianglesCount);
        EXPECT_LT(mesh.TriangleIndexes.size(), previous) << "each level is coarser";
        previous = mesh.TriangleIndexes.size();
        EXPECT_EQ(mesh.UVs.size(), mesh.Vertices.size());
        for (const auto index : mesh.TriangleIndexes) {
            ASSERT_GE(index, 0);
            ASSERT_LT(static_cast<std::size_t>(index), mesh.Vertices.size());
        }
        const auto& b = part->Bounds;
        for (const auto& v : mesh.Vertices) {
            const double tolerance = 1e-9;
            ASSERT_TRUE(v.X >= b.Min.X - tolerance && v.X <= b.Min.X + b.Size.X + tolerance &&
                        v.Y >= b.Min.Y - tolerance && v.Y <= b.Min.Y + b.Size.Y + tolerance &&
                        v.Z >= b.Min.Z - tolerance && v.Z <= b.Min.Z + b.Size.Z + tolerance);
        }
        // Scene axes: the tank stands on the ground along y.
        EXPECT_DOUBLE_EQ(b.Min.Y, 0.0);
    }
}

}  // namespace
}  // namespace qzr::testing

// The demo plant package as the program writes it, opened file by file through the package readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "math/mesh/PseudoMesh.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/shapes/ShapeType.h"
#include "model/files/MeshNodeUnzipAsyncJob.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/ids/NodeIdentifier.h"
#include "model/schema/ModelInfo.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ShapeList.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/PackageWriter.h"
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

// Each test gets a fresh fixture, while the package on disk is shared by the whole process. The
// members initialise in the order they are declared, and that order matters: the provider must
// exist before the model asks it for the octree's address, and the repository must exist before
// LoadOctree fills it and returns the element storage.
class SamplePackageTest : public ::testing::Test {
protected:
    SamplePackageTest()
        : _provider(PackageWriter(Files::Root()).Prefix()),
          _model(Files::Extract<SM::ModelInfo>(_provider.GetOctreeFilePath().Url)),
          _elements(Files::LoadOctree(_octree)) {}

    // Looks up the storage's own identifier for an object's GUID. A failed lookup is recorded but
    // does not stop the test, and the caller then goes on with a default identifier.
    ElementIdentifier Element(const core::Guid& uid) const {
        ElementIdentifier element;
        EXPECT_TRUE(_elements->TryGetElementStorageIdentifier(uid, element)) << uid.ToString();
        return element;
    }

    std::shared_ptr<shared::Stream> Open(const platform::RequestPath& path) { return Files::Open(path.Url); }

    // First, so that it also hears what reading the octree logs.
    ScopedLogCapture _log;
    // Built in the test process, independently of the writer program, to compare the package
    // against.
    const SamplePlant _plant = SamplePlant::Build();
    ModelFilePathProvider _provider;
    // The octree file twice: through the schema serializer and through the start-up's streaming reader.
    SM::ModelInfo _model;
    model::OctreeRepository _octree;
    std::shared_ptr<model::elements::ElementStorage> _elements;
};

// Equal file counts, together with every path of the first tree being found in the second, mean
// that both runs made the same set of files; the bytes are then compared file by file.
TEST_F(SamplePackageTest, WriterMakesTheSameFilesOnEveryRun) {
    const auto again = Files::TempFolder("again");
    ASSERT_TRUE(Files::RunWriter(again));
    const auto first = SamplePackageFiles::ReadTree(Files::Root());
    const auto second = SamplePackageFiles::ReadTree(again);
    // Removed before the first assertion on the contents, since a failing ASSERT leaves the test
    // at once and would leave the folder behind.
    std::filesystem::remove_all(again);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        ASSERT_TRUE(second.contains(path)) << path;
        // Comparing inside EXPECT_TRUE makes a failure print the path rather than two long byte
        // lists.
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

    // The digest is checked against the bytes of the file as it is stored, not against the model
    // extracted from it.
    shared::MemoryStream octree(Files::Read(_provider.GetOctreeFilePath().Url));
    EXPECT_TRUE(model::ProjectInfoRepository::IsModelHashValid(info, &octree));
}

TEST_F(SamplePackageTest, OctreeHoldsAFewHundredObjectsWithConsistentParts) {
    // The builder makes 293 objects: 113 for the steel frame, 6 vessels and drums, 173 pipe
    // components and one tank. The wide range leaves room for changing the plant, while the
    // comparison with the plant's own list is exact.
    ASSERT_GE(_model.ObjectInfos.size(), 200U);
    ASSERT_LE(_model.ObjectInfos.size(), 1000U);
    ASSERT_EQ(_model.ObjectInfos.size(), _plant.Objects.size());
    EXPECT_EQ(_model.RasterSizePerLod.size(), static_cast<std::size_t>(SamplePlant::LevelCount));
    EXPECT_EQ(_model.Aspects.size(), 3U);

    // The view box must enclose each part's box. Boxes are stored as a corner and a size, so the
    // far side is a sum, and the small tolerance absorbs the rounding of that addition.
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
            // A positive product of the three sizes rules out a box that is flat in some
            // direction.
            EXPECT_GT(part.Bounds.Size.X * part.Bounds.Size.Y * part.Bounds.Size.Z, 0.0);
            // Both kinds of part keep their levels in different types, so the counts are copied
            // into one list, finest level first, and checked together.
            std::vector<std::int32_t> triangles;
            if (const auto* meshPart = dynamic_cast<const SM::MeshPartInfo*>(&part)) {
                mesh = true;
                for (const auto& lod : meshPart->LodInfos) {
                    triangles.push_back(lod.TrianglesCount);
                }
            } else {
                // The cast to a reference throws for a part that is neither a mesh nor procedural,
                // so an unknown kind fails the test instead of being skipped.
                const auto& procedural = dynamic_cast<const SM::ProceduralPartInfo&>(part);
                for (const auto& lod : procedural.LodInfos) {
                    triangles.push_back(lod.TrianglesCount);
                }
            }
            ASSERT_EQ(triangles.size(), static_cast<std::size_t>(SamplePlant::LevelCount));
            // Read in reverse, the counts must never fall. The tank has 288, 144, 72, 48, 36 and
            // 24 triangles, which is ascending from the back; equal neighbours are allowed too.
            EXPECT_GT(triangles.front(), 0);
            // Coarser levels never cost more than finer ones.
            EXPECT_TRUE(std::is_sorted(triangles.rbegin(), triangles.rend()));
        }
        meshObjects += mesh ? 1 : 0;
    }
    // The storage tank is the only object of the demo plant with a mesh; the vessels and drums are
    // procedural here.
    EXPECT_EQ(meshObjects, 1);
}

// Compares the streaming reader's storage with the model from the schema serializer: the same
// number of objects, a distinct internal id for each, and matching part counts and path
// separators.
TEST_F(SamplePackageTest, OctreeRepositoryRegistersEveryObjectWithItsParts) {
    ASSERT_TRUE(_elements);
    ASSERT_EQ(_elements->ElementsCount(), static_cast<std::int32_t>(_model.ObjectInfos.size()));
    std::set<std::int32_t> ids;
    for (const auto& object : _model.ObjectInfos) {
        const auto element = Element(object.Uid);
        EXPECT_EQ(element.Source, ElementSource::ThreeD);
        EXPECT_TRUE(ids.insert(element.Id()).second);
        EXPECT_EQ(_elements->GetPartsCount(element.Id()), static_cast<std::int32_t>(object.Parts.size()));
        EXPECT_EQ(_elements->GetPathSeparator(element.Id()), u'/');
    }
    EXPECT_EQ(_octree.RasterSizePerLod(), _model.RasterSizePerLod);
    ASSERT_TRUE(_octree.GetAspects());
    EXPECT_EQ(_octree.GetAspects()->size(), 3U);
    ASSERT_NE(_octree.Octree(), nullptr);
    const auto& view = _model.ViewBounds;
    // The file stores a corner and a full size while the repository keeps a centre and half sizes,
    // so the expected centre is the corner plus half the size and the extent is half the size
    // alone.
    EXPECT_FLOAT_EQ(_octree.ViewBounds().center.y, static_cast<float>(view.Min.Y + view.Size.Y / 2));
    EXPECT_FLOAT_EQ(_octree.ViewBounds().extents.x, static_cast<float>(view.Size.X / 2));
    // This can only catch a message from the load because the log capture is constructed before
    // the octree is read.
    EXPECT_FALSE(_log->Contains("Upgrading laserscan colors"));
}

// Decodes each procedural node file and checks it against the octree in both directions: which
// parts it holds, and how many triangles their shapes give at every level. The octree's counts
// come from the plant builder and the counts here from the converter, so the test fails when the
// two stop choosing the same mesh quality.
TEST_F(SamplePackageTest, ProceduralNodesBecomeShapesOfEveryPartAndMeshAsTheOctreeCounts) {
    auto cache =
        std::make_shared<model::ProceduralMeshCache>(std::make_shared<model::streaming::MeshStorage>());
    const model::ProceduralObjectToAppMeshConverter converter(_octree.RasterSizePerLod(), cache);

    // Node -> (element, part id) -> the part's octree entry.
    std::map<std::int32_t, std::map<std::pair<std::int32_t, std::int32_t>, const SM::ProceduralPartInfo*>>
        expected;
    // The keys use the storage's internal ids rather than GUIDs because decoded objects identify
    // themselves that way. The pointers refer into the fixture's model, which outlives the map.
    for (std::size_t i = 0; i < _model.ObjectInfos.size(); ++i) {
        for (const auto& part : _model.ObjectInfos[i].Parts) {
            if (const auto* procedural = dynamic_cast<const SM::ProceduralPartInfo*>(part.get())) {
                expected[procedural->NodeId][{Element(_model.ObjectInfos[i].Uid).Id(), part->Id}] =
                    procedural;
            }
        }
    }
    // With a single node file, a mix-up between nodes would go unnoticed.
    ASSERT_GT(expected.size(), 1U);

    std::set<math::ShapeType> kinds;
    std::size_t parts = 0;
    for (const auto& [node, nodeParts] : expected) {
        auto job = std::make_shared<model::ProceduralNodeUnzipAsyncJob>(
            Open(_provider.GetOctreeNodeFilePath(NodeIdentifier(node, NodeType::Procedural, 0))), _elements,
            cache, [](const PartIdentifier&) { return true; });
        job->Start();
        job->WaitUntilDone();
        // The count is compared before the lookups, so a part lost while decoding shows up even
        // though the remaining ones are all found.
        ASSERT_EQ(job->Result().size(), nodeParts.size()) << "node " << node;
        for (const auto& object : job->Result()) {
            const std::pair key{object.PartIdentifier.ElementIdentifier.Id(), object.PartIdentifier.PartId};
            ASSERT_EQ(object.PartIdentifier.ElementIdentifier.Source, ElementSource::ThreeD);
            ASSERT_TRUE(nodeParts.contains(key)) << "node " << node;
            const auto& part = *nodeParts.at(key);
            ASSERT_TRUE(object.ShapeDefinitions);
            ASSERT_FALSE(object.ShapeDefinitions->empty());
            for (const auto shape : *object.ShapeDefinitions) {
                kinds.insert(shape.Definition->ShapeType());
                // Shapes land inside their part's scene box.
                const auto mesh = shape.Definition->GetMesh(16);
                // Uses the same flag as the plant builder does when it computes part boxes, so
                // both boxes are in scene axes with y up.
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
            // Each level is converted from the same shape list, with the raster sizes that the
            // repository read from the octree.
            for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                const auto meshes = converter.ConvertPartToMeshes(
                    level, model::streaming::ShapeList::Shapes(object.ShapeDefinitions));
                std::int32_t triangles = 0;
                for (const auto& mesh : meshes) {
                    if (level == 0) {
                        EXPECT_TRUE(mesh) << "every shape is drawn at the finest level";
                    }
                    // A null mesh means the shape is not drawn at this level and adds nothing,
                    // just as the builder skips a shape whose quality is 0. Three indexes make one
                    // triangle.
                    triangles += mesh ? mesh->Indices()->Count() / 3 : 0;
                }
                EXPECT_EQ(triangles, part.LodInfos[static_cast<std::size_t>(level)].TrianglesCount)
                    << "level " << level;
            }
            ++parts;
        }
    }
    // The one added part is the tank's mesh, which no procedural node holds. The demo plant has
    // 299 parts: 293 objects, with a second part for each of the six vessels and drums; 298 of
    // them are counted above.
    EXPECT_EQ(parts + 1, [&] {
        std::size_t total = 0;
        for (const auto& object : _model.ObjectInfos)
            total += object.Parts.size();
        return total;
    }());
    // The plant should exercise each of these shape kinds: boxes from beams and saddles, cones
    // from flanges and reducers, cylinders from pipes, spherical segments from vessel heads and
    // tori from elbows.
    for (const auto kind : {math::ShapeType::Box, math::ShapeType::Cone, math::ShapeType::Cylinder,
                            math::ShapeType::SphericalSegment, math::ShapeType::Torus}) {
        EXPECT_TRUE(kinds.contains(kind)) << static_cast<int>(kind);
    }
    EXPECT_FALSE(_log->Contains("Unexpected UID")) << "every shape belongs to an object of the octree";
}

TEST_F(SamplePackageTest, MeshNodeOfEachLevelHoldsTheMeshPartAtThatLevel) {
    // Both pointers refer into the fixture's model and stay valid for the whole test. The search
    // does not stop at the first hit, which makes no difference while the plant has one mesh part.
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
    auto projectInfo = std::make_shared<model::ProjectInfoRepository>();
    projectInfo->Init(Open(_provider.GetProjectInfoFilePath()));
    const PartIdentifier expected(Element(owner->Uid), part->Id);

    // Starts at the largest int so that the finest level passes the strict comparison below.
    int previous = std::numeric_limits<int>::max();
    for (int level = 0; level < SamplePlant::LevelCount; ++level) {
        const auto& lod = part->LodInfos[static_cast<std::size_t>(level)];
        auto job = std::make_shared<model::MeshNodeUnzipAsyncJob>(
            Open(_provider.GetOctreeNodeFilePath(NodeIdentifier(lod.NodeId, NodeType::Mesh, level))),
            std::make_shared<model::streaming::MeshStorage>(), _elements, projectInfo,
            [](const PartIdentifier&) { return true; });
        job->Start();
        job->WaitUntilDone();
        ASSERT_EQ(job->Result().size(), 1U) << "level " << level;
        const auto& decoded = job->Result()[0];
        EXPECT_EQ(decoded.PartIdentifier, expected);
        const auto vertices = decoded.Mesh->Vertices();
        const auto indices = decoded.Mesh->Indices();
        EXPECT_EQ(indices->Count() / 3, lod.TrianglesCount) << "level " << level;
        // Stricter than the check on the octree's counts, which lets two levels be equal. For the
        // tank the index counts run 864, 432, 216, 144, 108, 72.
        EXPECT_LT(indices->Count(), previous) << "each level is coarser";
        previous = indices->Count();
        // Texture coordinates and normals must come one per vertex, since the triangle indexes
        // address all three lists alike.
        EXPECT_EQ(decoded.Mesh->Uvs()->Count(), vertices->Count());
        EXPECT_EQ(decoded.Mesh->Normals()->Count(), vertices->Count());

        // Scene axes: the tank stands on the ground along y, inside its part's box.
        const auto& b = part->Bounds;
        // The tank's base has height 0 in engineering axes, and height becomes y in the scene.
        EXPECT_DOUBLE_EQ(b.Min.Y, 0.0);
        const float tolerance = 1e-3F;
        for (int i = 0; i < vertices->Count(); ++i) {
            const auto v = (*vertices)[i];
            ASSERT_TRUE(v.x >= b.Min.X - tolerance && v.x <= b.Min.X + b.Size.X + tolerance &&
                        v.y >= b.Min.Y - tolerance && v.y <= b.Min.Y + b.Size.Y + tolerance &&
                        v.z >= b.Min.Z - tolerance && v.z <= b.Min.Z + b.Size.Z + tolerance)
                << "vertex " << i << " of level " << level;
        }
    }
}

}  // namespace
}  // namespace qzr::testing

namespace qzr::testing {
namespace {

// A plant of 2700 objects: ten areas, the last cut short, over two mesh node files per level.
class LargerSamplePackageTest : public ::testing::Test {
protected:
    static constexpr std::size_t Objects = 2700;

    // Runs after a failed assertion as well, so the large folder does not outlive its test.
    ~LargerSamplePackageTest() override { std::filesystem::remove_all(_root); }

    static std::shared_ptr<shared::ChunkedStream::Data> Chunked(const std::filesystem::path& file) {
        auto data = std::make_shared<shared::ChunkedStream::Data>();
        data->Chunks.push_back(PackageWriter::ReadFile(file));
        data->Length = static_cast<std::int64_t>(data->Chunks.front().size());
        return data;
    }

    // Only reserves a free path; the folder appears when the test runs the writer.
    const std::filesystem::path _root = SamplePackageFiles::TempFolder("larger");
};

// Checks repeatability, that the first area equals the demo plant, and that every mesh part
// decodes from the node its octree entry names. The tests' default plant has one mesh in one node
// per level, so only this one covers several meshes in a node and several nodes in a level.
TEST_F(LargerSamplePackageTest, ObjectsOptionRepeatsTheAreaWithOwnIdentifiersAndMeshEquipment) {
    ASSERT_TRUE(SamplePackageFiles::RunWriter(_root, "--objects " + std::to_string(Objects)));
    const auto again = SamplePackageFiles::TempFolder("larger-again");
    ASSERT_TRUE(SamplePackageFiles::RunWriter(again, "--objects " + std::to_string(Objects)));
    const auto first = SamplePackageFiles::ReadTree(_root);
    const auto second = SamplePackageFiles::ReadTree(again);
    std::filesystem::remove_all(again);
    // The maps compare paths and bytes at once, so one extra or missing file is enough to fail.
    EXPECT_TRUE(first == second) << "two runs write the same files";

    const ModelFilePathProvider provider(PackageWriter(_root).Prefix());
    auto project = std::make_shared<model::ProjectInfoRepository>();
    project->Init(
        std::make_shared<shared::MemoryStream>(PackageWriter::ReadFile(_root / "Data/projectInfo.bytes")));
    model::OctreeRepository octree;
    const auto elements = octree.Init(Chunked(_root / "Data/octree.bytes"), &*project->ProjectInfo());
    ASSERT_TRUE(elements);
    EXPECT_EQ(elements->ElementsCount(), static_cast<std::int32_t>(Objects));

    // The first area is the demo plant itself.
    const auto demo = SamplePlant::Build();
    const auto model = model::ZipUtils::Extract<SM::ModelInfo>(
        std::make_shared<shared::MemoryStream>(PackageWriter::ReadFile(_root / "Data/octree.bytes")));
    ASSERT_EQ(model.ObjectInfos.size(), Objects);
    // Comparing GUIDs position by position shows that the scaled plant keeps the demo plant's
    // identifiers and their order at its start.
    for (std::size_t i = 0; i < demo.Model.ObjectInfos.size(); ++i) {
        ASSERT_EQ(model.ObjectInfos[i].Uid, demo.Model.ObjectInfos[i].Uid) << i;
    }

    // Mesh parts: a tank per area and the vessels and drums of every other area; every level of each
    // decodes from the node file its octree entry names, with the triangles it counts.
    std::map<std::pair<int, std::int32_t>, std::unordered_map<PartIdentifier, std::int32_t>> meshNodes;
    std::size_t procedural = 0;
    for (const auto& object : model.ObjectInfos) {
        for (const auto& part : object.Parts) {
            if (const auto* mesh = dynamic_cast<const SM::MeshPartInfo*>(part.get())) {
                model::elements::ElementIdentifier element;
                ASSERT_TRUE(elements->TryGetElementStorageIdentifier(object.Uid, element));
                for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                    const auto& lod = mesh->LodInfos[static_cast<std::size_t>(level)];
                    // Grouped by level and node id, because the same id is used again at other
                    // levels and names a different file there.
                    meshNodes[{level, lod.NodeId}][PartIdentifier(element, part->Id)] = lod.TrianglesCount;
                }
            } else {
                ++procedural;
            }
        }
    }
    // Division rounded up: (2700 + 292) / 293 = 10 areas. Nine are full with 2637 objects
    // together, leaving 63 for the last, fewer than the 113 of the steel frame that comes first.
    const std::size_t areas = (Objects + demo.Objects.size() - 1) / demo.Objects.size();
    EXPECT_EQ(meshNodes.size(), 2U * SamplePlant::LevelCount);
    std::size_t meshParts = 0;
    for (const auto& [node, parts] : meshNodes) {
        const auto [level, id] = node;
        auto job = std::make_shared<model::MeshNodeUnzipAsyncJob>(
            SamplePackageFiles::Open(
                provider.GetOctreeNodeFilePath(NodeIdentifier(id, NodeType::Mesh, level)).Url),
            std::make_shared<model::streaming::MeshStorage>(), elements, project,
            [](const PartIdentifier&) { return true; });
        job->Start();
        job->WaitUntilDone();
        ASSERT_EQ(job->Result().size(), parts.size()) << "level " << level << " node " << id;
        for (const auto& decoded : job->Result()) {
            ASSERT_TRUE(parts.contains(decoded.PartIdentifier));
            EXPECT_EQ(decoded.Mesh->Indices()->Count() / 3, parts.at(decoded.PartIdentifier));
        }
        // Each mesh part appears once per level, so only the finest level is counted.
        meshParts += level == 0 ? parts.size() : 0;
    }
    // Nine full areas and a tenth cut short before its equipment; four of them bring 12 equipment meshes.
    EXPECT_EQ(areas, 10U);
    // Nine tanks and, in four areas, two parts for each of six vessels and drums: 9 + 48 = 57.
    EXPECT_EQ(meshParts, 9U + 4U * 12U);
    // Of the 2754 parts in all, 57 are meshes, which leaves 2697 procedural ones against a bound
    // of 40 * 57 = 2280.
    EXPECT_GT(procedural, 40 * meshParts);
    EXPECT_GT(std::distance(std::filesystem::directory_iterator(_root / "Data/proceduralNodes"),
                            std::filesystem::directory_iterator()),
              50);
}

TEST(SampleWriterProgram, RefusesAnObjectCountThatIsNotAWholeNumberAboveZero) {
    // The list covers zero, a negative number, digits followed by a letter, a repeated option and
    // an unknown one. In the bare "--objects" case the folder appended below stands where the
    // count is expected. Comparing with 2 exactly keeps a refusal apart from a crash or a program
    // the shell could not start.
    for (const std::string arguments : {"--objects 0", "--objects -5", "--objects 12x", "--objects",
                                        "--objects 5 --objects 6", "--frames 5"}) {
        EXPECT_EQ(SamplePackageFiles::RunWriterStatus(arguments + " /nonexistent/never"), 2) << arguments;
    }
}

}  // namespace
}  // namespace qzr::testing

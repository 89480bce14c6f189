/*
 * Runs the node job on files built in memory and checks the placed shapes together with the log.
 * The fixture registers two guids, and its Run helper starts a job, waits for it and copies the
 * parts out. Most tests use a stub cache that answers only scales; those that compare or draw
 * meshes pass the shapes on to a converter with a real cache. The log capture lasts for a whole
 * test, so tests that check several files one by one clear it in between.
 */
#include "model/files/ProceduralNodeUnzipAsyncJob.h"

#include <gtest/gtest.h>

#include <numbers>
#include <unordered_map>

#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProceduralObjectToAppMeshConverter.h"
#include "model/files/ProceduralQualityCalculator.h"
#include "model/schema/MeshSerializer.h"
#include "shared/io/ChunkedStream.h"
#include "testing/core/CapturingLogger.h"
#include "testing/model/GuidElements.h"
#include "testing/model/PackageWriterProcedural.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
namespace PGS = SerializationModel::ProceduralGeometryShapes;
using elements::ElementIdentifier;
using elements::ElementSource;
using streaming::PartIdentifier;
using testing::GuidElements;
using testing::PackageWriter;
using testing::PackageWriterProcedural;

// Scales chosen per shape class, so the test sees that each transform carries the cache's answer.
class ScaleOnlyCache final : public IProceduralMeshCache {
public:
    // A box gets 2 and every other shape 3, so a transform that carried the scale of its neighbour
    // would be noticed.
    math::types::Vector3 GetNormalizedShapeScale(const math::ShapeDefinition& shape) override {
        const float s = shape.ShapeType() == math::ShapeType::Box ? 2.0F : 3.0F;
        return {s, s, s};
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a null mesh is still returned.
    std::shared_ptr<streaming::MeshStorage::Mesh> GetMesh(const math::ShapeDefinition&, int) override {
        ADD_FAILURE() << "the node job must not mesh";
        return nullptr;
    }
};

const core::Guid kPump = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
const core::Guid kValve = core::Guid::Parse("10000000-0000-0000-0000-000000000002");
// Left out of the storage on purpose of the tests below: its objects are the ones that cannot be
// resolved.
const core::Guid kStranger = core::Guid::Parse("abcdef01-2345-6789-abcd-ef0123456789");

class ProceduralNodeUnzipAsyncJobTest : public ::testing::Test {
protected:
    // The storage is created by its member initializer, so it exists before this body runs.
    ProceduralNodeUnzipAsyncJobTest() {
        _storage->Add(kPump, 4);
        _storage->Add(kValve, 9);
    }

    // A part of the result with its shapes as shared definitions, which keep the part's list alive.
    struct Part {
        streaming::PartIdentifier PartIdentifier;
        std::vector<streaming::ShapeWithTransform> ShapeDefinitions;
    };

    std::vector<Part> Run(
        const std::vector<std::uint8_t>& file,
        ProceduralNodeUnzipAsyncJob::PartFilter filter = [](const PartIdentifier&) { return true; },
        std::shared_ptr<IProceduralMeshCache> cache = std::make_shared<ScaleOnlyCache>()) {
        // The job lives only as long as this call, so its result is copied into parts that own
        // their shapes.
        auto job = std::make_shared<ProceduralNodeUnzipAsyncJob>(std::make_shared<shared::MemoryStream>(file),
                                                                 _storage, std::move(cache), filter);
        job->Start();
        // The result is written on the worker; reading it before this wait would race with that.
        job->WaitUntilDone();
        EXPECT_TRUE(job->IsDone());
        std::vector<Part> parts;
        for (const auto& part : job->Result()) {
            parts.push_back({part.PartIdentifier, streaming::ShapeList::Shapes(part.ShapeDefinitions)});
        }
        return parts;
    }

    static std::vector<std::uint8_t> File(std::vector<SM::ProceduralObject> objects) {
        SM::ProceduralCollection node;
        node.ProceduralObjects = std::move(objects);
        return PackageWriter::Container(node);
    }

    std::shared_ptr<GuidElements> _storage = std::make_shared<GuidElements>();
    testing::ScopedLogCapture _log;
};

TEST_F(ProceduralNodeUnzipAsyncJobTest, RequestedPartsBecomePlacedDefinitionsInFileOrder) {
    // The valve comes first in the file although it was registered second and has the higher id,
    // so the expected order can only come from the file. The third object belongs to a known
    // element and is dropped by the filter alone.
    const auto file = File({
        PackageWriterProcedural::Object(kValve, 1, {PackageWriterProcedural::Box(1, 2, 3, {}, {5, 6, 7})}),
        PackageWriterProcedural::Object(kPump, 0,
                                        {PackageWriterProcedural::Cylinder(0.2, 4, {}, {1, 2, 3}),
                                         PackageWriterProcedural::Box(1, 1, 1)}),
        PackageWriterProcedural::Object(kPump, 2, {PackageWriterProcedural::Box(1, 1, 1)}),
    });
    const auto result = Run(file, [](const PartIdentifier& part) { return part.PartId != 2; });

    ASSERT_EQ(result.size(), 2U);
    // Equality covers the element id, its source and the part id, so all three have to be right.
    EXPECT_EQ(result[0].PartIdentifier, PartIdentifier(ElementIdentifier(9, ElementSource::ThreeD), 1));
    EXPECT_EQ(result[1].PartIdentifier, PartIdentifier(ElementIdentifier(4, ElementSource::ThreeD), 0));
    ASSERT_EQ(result[1].ShapeDefinitions.size(), 2U);

    const auto& cylinder = result[1].ShapeDefinitions[0];
    const auto* definition =
        dynamic_cast<const math::CylinderShapeDefinition*>(cylinder.ShapeDefinition.get());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Diameter, 0.2);
    // y and z exchanged, nothing added.
    EXPECT_EQ(cylinder.Transform.Translation, math::types::Vector3(1, 3, 2));
    // The cylinder carries the stub's 3 and the box beside it 2, which ties each scale to its own
    // definition.
    EXPECT_EQ(cylinder.Transform.Scale, math::types::Vector3(3, 3, 3));
    EXPECT_EQ(result[1].ShapeDefinitions[1].Transform.Scale, math::types::Vector3(2, 2, 2));
    // The box was written at (5, 6, 7) and stands at (5, 7, 6).
    EXPECT_EQ(result[0].ShapeDefinitions[0].Transform.Translation, math::types::Vector3(5, 7, 6));
    EXPECT_TRUE(_log->Texts(core::LogLevel::Warning).empty());
    EXPECT_TRUE(_log->Texts(core::LogLevel::Error).empty());
}

TEST_F(ProceduralNodeUnzipAsyncJobTest, RotationUsesTheSinglePrecisionDegreeFactor) {
    const double quarter = std::numbers::pi / 2;
    const auto file = File({PackageWriterProcedural::Object(
        kPump, 0, {PackageWriterProcedural::Cylinder(0.2, 4, {0, 0, quarter}, {1, 2, 3})})});
    const auto result = Run(file);
    ASSERT_EQ(result.size(), 1U);
    const auto& transform = result[0].ShapeDefinitions.at(0).Transform;

    // The factor is 180/pi rounded to single precision and widened again; in double precision it
    // would be 57.29577951308232. The product therefore ends about 0.000001 above 90 degrees.
    EXPECT_EQ(quarter * 57.295780181884766, 90.00000105055241);
    const auto expected =
        math::types::Quaternion::Euler(math::Extensions::ToSceneRotation(0, 0, 90.00000105055241));
    // The four components are compared exactly, so a change in the order or precision of the job's
    // arithmetic can show up here.
    EXPECT_EQ(transform.Rotation.x, expected.x);
    EXPECT_EQ(transform.Rotation.y, expected.y);
    EXPECT_EQ(transform.Rotation.z, expected.z);
    EXPECT_EQ(transform.Rotation.w, expected.w);
    // A quarter turn about the engineering Z axis (the scene's up) takes engineering X to engineering Y,
    // which is the scene's forward.
    const auto turned = transform.Rotation * math::types::Vector3(1, 0, 0);
    // Here a tolerance is needed, because the rotated vector carries single-precision rounding.
    EXPECT_NEAR(turned.x, 0, 1e-5);
    EXPECT_NEAR(turned.y, 0, 1e-5);
    EXPECT_NEAR(turned.z, 1, 1e-5);
}

TEST_F(ProceduralNodeUnzipAsyncJobTest, UnknownObjectsAreSkippedWithOneWarningEach) {
    // The unknown objects stand on both sides of a known one, which shows that skipping one does
    // not end the loop. Both have the same guid and still give two warnings, as repeats are not
    // merged.
    const auto file = File({
        PackageWriterProcedural::Object(kStranger, 0, {PackageWriterProcedural::Box(1, 1, 1)}),
        PackageWriterProcedural::Object(kPump, 0, {PackageWriterProcedural::Box(1, 1, 1)}),
        PackageWriterProcedural::Object(kStranger, 1, {PackageWriterProcedural::Box(1, 1, 1)}),
    });
    const auto result = Run(file);
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(result[0].PartIdentifier.ElementIdentifier.Id(), 4);
    const auto warnings = _log->Texts(core::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_EQ(warnings[0], "Unexpected UID for shape:abcdef01-2345-6789-abcd-ef0123456789");
}

TEST_F(ProceduralNodeUnzipAsyncJobTest, FileOfStrangersOrOfNothingGivesAnEmptyResult) {
    EXPECT_TRUE(Run(File({PackageWriterProcedural::Object(kStranger, 0, {}),
                          PackageWriterProcedural::Object(kStranger, 3, {})}))
                    .empty());
    // The two objects differ only in their part id, and each has its own warning. An empty node,
    // read next, is valid and adds no part.
    EXPECT_EQ(_log->Count(core::LogLevel::Warning, "Unexpected UID for shape:"), 2);
    EXPECT_TRUE(Run(File({})).empty());

    // An object written without shape records is a part with nothing to draw.
    const auto result = Run(File({PackageWriterProcedural::Object(kPump, 0, {})}));
    // The part is still reported, with an empty shape list, because a requested part gets an entry
    // whatever the number of its records.
    ASSERT_EQ(result.size(), 1U);
    EXPECT_TRUE(result[0].ShapeDefinitions.empty());
}

TEST_F(ProceduralNodeUnzipAsyncJobTest, DamagedFilesEndTheWorkWithALoggedError) {
    const auto good =
        File({PackageWriterProcedural::Object(kPump, 0, {PackageWriterProcedural::Box(1, 1, 1)})});
    auto truncated = good;
    // Cutting the last three bytes leaves a file that starts well and ends too early.
    truncated.resize(truncated.size() - 3);
    // A container whose message holds a shape without its subtype field.
    const std::vector<std::uint8_t> aspectOnly{0x0a, 0x04, 0x1a, 0x02, 0x08, 0x01};

    // Four kinds of damage: a file cut short, bytes that are no container, a container with a
    // different message, and a shape whose type cannot be told.
    const std::vector<std::vector<std::uint8_t>> files{truncated,
                                                       {0xff, 0xff, 0xff},
                                                       PackageWriter::Container(SM::Vector3D{1, 2, 3}),
                                                       model::ZipUtils::Zip(aspectOnly)};
    for (const auto& file : files) {
        // Without clearing, the errors of earlier files would add up and the count of one would
        // hold only for the first.
        _log->Clear();
        // Nothing is left in the result, since the whole message is parsed before the first part
        // is added.
        EXPECT_TRUE(Run(file).empty());
        EXPECT_EQ(_log->Texts(core::LogLevel::Error).size(), 1U);
    }
}

TEST_F(ProceduralNodeUnzipAsyncJobTest, NodeLongerThanTheLimitFailsBeforeItIsParsed) {
    // One byte over the limit, 67,108,865 zeros, which zip to a small file.
    const std::vector<std::uint8_t> plain(ProceduralNodeUnzipAsyncJob::MaxNodeFileLength + 1, 0);
    EXPECT_TRUE(Run(model::ZipUtils::Zip(plain)).empty());
    const auto errors = _log->Texts(core::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1U);
    // The text matters: zero is not a valid protobuf tag, so parsing these bytes would fail as
    // well, and only the message shows that the length check came first.
    EXPECT_NE(errors[0].find("longer than"), std::string::npos) << errors[0];
}

// The scene rule end to end: a shape's local mesh placed by the transform the node job gives it lies
// exactly where the definition's own placed mesh lies in the scene, so part bounds written in the same
// frame enclose it.
TEST_F(ProceduralNodeUnzipAsyncJobTest, TransformedLocalMeshesMatchTheShapesPlacedMeshes) {
    // Turned about all three axes and moved off the origin, so a mistake in the order of rotations
    // or in the exchange of axes cannot cancel out.
    auto torus = PackageWriterProcedural::Record<PGS::ProceduralTorus>({1.0, 0.5, -0.2}, {-4, 8, 0.5});
    torus->Angle = 1.5;
    torus->Diameter = 0.2;
    torus->Radius = 0.9;
    const auto file = File({PackageWriterProcedural::Object(
        kPump, 0,
        {PackageWriterProcedural::Cylinder(0.4, 3, {0.3, -0.7, 1.2}, {1, 2, 3}),
         PackageWriterProcedural::Box(1, 2, 3, {0, 0, std::numbers::pi / 2}, {5, 6, 7}), torus})});
    // Scale and mesh must come from the same real cache, because the transform's scale is what
    // brings the cached mesh to the size of the shape.
    auto cache = std::make_shared<ProceduralMeshCache>(std::make_shared<streaming::MeshStorage>());
    const auto result = Run(
        file, [](const PartIdentifier&) { return true; }, cache);
    ASSERT_EQ(result.size(), 1U);
    const auto& shapes = result[0].ShapeDefinitions;
    ASSERT_EQ(shapes.size(), 3U);

    const ProceduralObjectToAppMeshConverter converter(std::vector<float>{0.01F}, cache);
    const auto meshes = converter.ConvertPartToMeshes(0, shapes);
    ASSERT_EQ(meshes.size(), 3U);
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        ASSERT_TRUE(meshes[s]) << s;
        // This must give the quality that the converter worked out from its own raster size, or
        // the vertex counts would differ.
        const auto quality = ProceduralQualityCalculator::CalculateQuality(0.01, *shapes[s].ShapeDefinition);
        // The definition's own mesh already includes rotation and translation, which makes it an
        // independent target for the transform.
        const auto placed = shapes[s].ShapeDefinition->GetMesh(quality);
        const auto expected = placed.GetSceneVertices(true);
        const auto matrix = shapes[s].Transform.CreateMatrix();
        const auto& vertices = *meshes[s]->Vertices();
        // A fatal check, as the loop below reads both vertex lists with one index.
        ASSERT_EQ(vertices.Count(), expected.Count()) << s;
        for (int i = 0; i < vertices.Count(); ++i) {
            const auto moved = matrix.MultiplyPoint3x4(vertices[i]);
            const auto target = expected[i];
            // The allowance of 0.0001 covers single-precision rounding, which grows with the
            // coordinates; the torus lies up to about 8 units from the origin.
            EXPECT_NEAR(moved.x, target.x, 1e-4) << s << " vertex " << i;
            EXPECT_NEAR(moved.y, target.y, 1e-4) << s << " vertex " << i;
            EXPECT_NEAR(moved.z, target.z, 1e-4) << s << " vertex " << i;
        }
    }
}

// The road the loader takes: the octree file names the procedural parts and their node and gives the
// raster sizes; its element storage resolves the node's objects.
TEST_F(ProceduralNodeUnzipAsyncJobTest, NodeOfALoadedOctreeMeshesPerItsRasterSizes) {
    SM::ModelInfo model;
    // Two levels of detail, fine at index 0 and coarse at index 1.
    model.RasterSizePerLod = {0.01F, 1.0F};
    // Both elements are known to the octree, but the node below holds only the pump, so one part
    // is expected.
    for (const auto& uid : {kValve, kPump}) {
        auto& object = model.ObjectInfos.emplace_back();
        object.Uid = uid;
        auto part = std::make_shared<SM::ProceduralPartInfo>();
        part->NodeId = 3;
        part->LodInfos = {{120}, {12}};
        part->Bounds = {{0, 0, 0}, {2, 2, 2}};
        object.Parts.push_back(part);
    }
    shared::ChunkedStream octreeFile;
    octreeFile.AddChunk(PackageWriter::Container(model));
    OctreeRepository octree;
    // Init returns the storage that resolves uids for the job, taking the place of the fixture's
    // stand-alone one.
    const auto elements = octree.Init(octreeFile.GetData());

    const auto node =
        File({PackageWriterProcedural::Object(kPump, 0,
                                              {PackageWriterProcedural::Cylinder(0.1, 1, {}, {1, 1, 1}),
                                               PackageWriterProcedural::Box(1.5, 1.5, 1.5)}),
              PackageWriterProcedural::Object(kStranger, 0, {PackageWriterProcedural::Box(1, 1, 1)})});
    auto cache = std::make_shared<ProceduralMeshCache>(std::make_shared<streaming::MeshStorage>());
    auto job =
        std::make_shared<ProceduralNodeUnzipAsyncJob>(std::make_shared<shared::MemoryStream>(node), elements,
                                                      cache, [](const PartIdentifier&) { return true; });
    job->Start();
    job->WaitUntilDone();
    ASSERT_EQ(job->Result().size(), 1U);
    const auto& part = job->Result()[0];
    const auto shapes = streaming::ShapeList::Shapes(part.ShapeDefinitions);
    EXPECT_EQ(part.PartIdentifier.PartId, 0);
    EXPECT_EQ(_log->Count(core::LogLevel::Warning, "Unexpected UID for shape:"), 1);

    // The constructor copies the raster sizes, so the octree has to be loaded before the converter
    // is made.
    const ProceduralObjectToAppMeshConverter converter(octree, cache);
    const auto fine = converter.ConvertPartToMeshes(0, shapes);
    ASSERT_EQ(fine.size(), 2U);
    EXPECT_TRUE(fine[0]);
    EXPECT_TRUE(fine[1]);
    const auto coarse = converter.ConvertPartToMeshes(1, shapes);
    ASSERT_EQ(coarse.size(), 2U);
    // At raster size 1 the cylinder of diameter 0.1 is too small to draw, while the box of side
    // 1.5 still is. The dropped shape leaves a null at its index, so the box stays at index 1.
    EXPECT_FALSE(coarse[0]);
    EXPECT_TRUE(coarse[1]);
    // Two raster sizes allow levels 0 and 1, and level 2 is the first one past the end.
    EXPECT_THROW(converter.ConvertPartToMeshes(2, shapes), base::ArgumentOutOfRangeError);
}

// Damaged nodes of every kind: each one either reads and meshes, or fails with one logged error.
TEST_F(ProceduralNodeUnzipAsyncJobTest, MutatedNodesReadAndMeshOrFailCleanly) {
    auto torus = PackageWriterProcedural::Record<PGS::ProceduralTorus>({1.0, 0.5, -0.2}, {-4, 8, 0.5});
    torus->Angle = 1.5, torus->Diameter = 0.2, torus->Radius = 0.9;
    auto cone = PackageWriterProcedural::Record<PGS::ProceduralEccentricCircularCone>({}, {1, 1, 1});
    cone->Diameter1 = 0.5, cone->Diameter2 = 0.25, cone->Length1 = 1, cone->Length2 = 0.2;
    auto segment = PackageWriterProcedural::Record<PGS::ProceduralSphericalSegment>({}, {0, 0, 2});
    segment->Angle1 = 1.2, segment->Diameter = 1, segment->Radius = 0.8;
    auto line = PackageWriterProcedural::Record<PGS::ProceduralLine>();
    line->Vertices = {{0, 0, 0}, {1, 1, 1}};
    SM::ProceduralCollection node;
    node.ProceduralObjects.push_back(PackageWriterProcedural::Object(
        kPump, 0,
        {PackageWriterProcedural::Cylinder(0.4, 3, {0.3, -0.7, 1.2}, {1, 2, 3}),
         PackageWriterProcedural::Box(1, 2, 3, {}, {5, 6, 7}), torus, cone, segment, line}));
    // Damage is done to the plain message and zipped afterwards, so it gets past decompression and
    // reaches the parser and the shape code.
    const auto plain = MeshSerializer::SerializeToBytes(node);

    auto cache = std::make_shared<ProceduralMeshCache>(std::make_shared<streaming::MeshStorage>());
    // The raster size 0 is included as the edge case for the quality calculation.
    const ProceduralObjectToAppMeshConverter converter(std::vector<float>{0.0F, 0.01F, 0.5F}, cache);
    // A fixed seed repeats the same thousand files on each run, so a failing round can be
    // reproduced. The unsigned arithmetic wraps at 2^32.
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525U + 1013904223U; };
    int read = 0;
    for (int round = 0; round < 1000; ++round) {
        // Each round starts from the intact bytes, so damage does not pile up from one round to
        // the next.
        auto bytes = plain;
        // One to four bytes are overwritten. The first draw is 87628868, whose remainder by 4 is
        // 0, so the first round changes one byte.
        for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
            // The new value is drawn before the position, since an assignment evaluates its right
            // side first. It takes the top byte because the low bits of such a generator repeat
            // after a short cycle.
            bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next() >> 24);
        }
        _log->Clear();
        // The job gets the stub cache here, which is enough because the converter below uses the
        // definitions and not the scales.
        const auto result = Run(model::ZipUtils::Zip(bytes));
        if (!_log->Texts(core::LogLevel::Error).empty()) {
            EXPECT_EQ(_log->Texts(core::LogLevel::Error).size(), 1U);
            continue;
        }
        ++read;
        for (const auto& part : result) {
            for (std::int32_t lod = 0; lod < 3; ++lod) {
                // The count must match even for shapes that give no mesh, and no level may throw
                // on a definition that was read.
                EXPECT_EQ(converter.ConvertPartToMeshes(lod, part.ShapeDefinitions).size(),
                          part.ShapeDefinitions.size());
            }
        }
    }
    // If every round failed to read, the meshing checks above would never have run and the test
    // would prove nothing about them.
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace qzr::model

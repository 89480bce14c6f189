#include "model/files/ProceduralObjectToAppMeshConverter.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "model/files/ProceduralQualityCalculator.h"

namespace qzr::model {
namespace {

using streaming::MeshStorage;
using streaming::ShapeWithTransform;
const math::Vector3D kZero;

// Remembers the qualities asked for; hands out meshes from the stand-in cache, or an empty mesh when
// told to.
class RecordingCache final : public IProceduralMeshCache {
public:
    math::types::Vector3 GetNormalizedShapeScale(const math::ShapeDefinition&) override { return {1, 1, 1}; }
    std::shared_ptr<MeshStorage::Mesh> GetMesh(const math::ShapeDefinition& shape, int quality) override {
        Qualities.push_back(quality);
        if (GiveNothing) {
            return nullptr;
        }
        if (GiveEmpty) {
            return MeshStorage::Mesh::Create(*_storage);
        }
        return _inner.GetMesh(shape, quality);
    }

    std::vector<int> Qualities;
    bool GiveNothing = false;
    bool GiveEmpty = false;

private:
    std::shared_ptr<MeshStorage> _storage = std::make_shared<MeshStorage>();
    ProceduralMeshCache _inner{_storage};
};

// A box that carries no mesh, as detection circles do.
class MeshlessShape final : public math::BoxShapeDefinition {
public:
    MeshlessShape() : BoxShapeDefinition(0, 1, 1, 1, kZero, kZero) {}
    bool SupportsMeshGeneration() const override { return false; }
};

std::vector<ShapeWithTransform> Shapes(
    std::vector<std::shared_ptr<const math::ShapeDefinition>> definitions) {
    std::vector<ShapeWithTransform> shapes;
    for (auto& definition : definitions) {
        shapes.emplace_back(std::move(definition), streaming::MeshTransform::Identity);
    }
    return shapes;
}

std::shared_ptr<const math::ShapeDefinition> Cylinder(double diameter) {
    return std::make_shared<math::CylinderShapeDefinition>(0, diameter, 1.0, kZero, kZero);
}

std::shared_ptr<const math::ShapeDefinition> Box(double length) {
    return std::make_shared<math::BoxShapeDefinition>(0, length, length, length, kZero, kZero);
}

TEST(ProceduralObjectToAppMeshConverterTest, EachShapeIsMeshedAtItsLevelsQuality) {
    auto cache = std::make_shared<RecordingCache>();
    const ProceduralObjectToAppMeshConverter converter(std::vector<float>{0.01F, 0.1F, 1.0F}, cache);
    const auto shapes = Shapes({Cylinder(0.1), Box(1.0), Cylinder(0.5)});

    const auto fine = converter.ConvertPartToMeshes(0, shapes);
    ASSERT_EQ(fine.size(), 3U);
    const double raster = 0.01F;
    EXPECT_EQ(cache->Qualities,
              (std::vector<int>{ProceduralQualityCalculator::CalculateCylinderQuality(raster, 0.1), 16,
                                ProceduralQualityCalculator::CalculateCylinderQuality(raster, 0.5)}));
    for (const auto& mesh : fine) {
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->Indices()->Count(), 0);
    }
    // More edges around the thicker pipe.
    EXPECT_GT(fine[2]->Vertices()->Count(), fine[0]->Vertices()->Count());

    // At the coarsest level only the box is large enough.
    cache->Qualities.clear();
    const auto coarse = converter.ConvertPartToMeshes(2, shapes);
    ASSERT_EQ(coarse.size(), 3U);
    EXPECT_FALSE(coarse[0]);
    EXPECT_TRUE(coarse[1]);
    EXPECT_FALSE(coarse[2]);
    EXPECT_EQ(cache->Qualities, (std::vector<int>{16}));
}

TEST(ProceduralObjectToAppMeshConverterTest, ShapesNotDrawnAtALevelKeepTheirPlaceAsNull) {
    auto cache = std::make_shared<RecordingCache>();
    const ProceduralObjectToAppMeshConverter converter(std::vector<float>{0.5F, 1000.0F}, cache);

    const auto mixed =
        converter.ConvertPartToMeshes(0, Shapes({std::make_shared<MeshlessShape>(), Box(1.0)}));
    ASSERT_EQ(mixed.size(), 2U);
    EXPECT_FALSE(mixed[0]);
    EXPECT_TRUE(mixed[1]);

    const auto none = converter.ConvertPartToMeshes(1, Shapes({Cylinder(0.1), Box(1.0), Cylinder(3.0)}));
    EXPECT_EQ(none.size(), 3U);
    for (const auto& mesh : none) {
        EXPECT_FALSE(mesh);
    }

    cache->GiveEmpty = true;
    EXPECT_FALSE(converter.ConvertPartToMeshes(0, Shapes({Box(1.0)})).at(0));
    cache->GiveEmpty = false;
    cache->GiveNothing = true;
    EXPECT_FALSE(converter.ConvertPartToMeshes(0, Shapes({Box(1.0)})).at(0));
    EXPECT_TRUE(converter.ConvertPartToMeshes(0, {}).empty());
}

TEST(ProceduralObjectToAppMeshConverterTest, LevelsWithoutARasterSizeFailTheConversion) {
    auto cache = std::make_shared<RecordingCache>();
    const auto shapes = Shapes({Box(1.0)});
    const ProceduralObjectToAppMeshConverter noTable(std::nullopt, cache);
    EXPECT_THROW(noTable.ConvertPartToMeshes(0, shapes), base::InvalidOperationError);

    const ProceduralObjectToAppMeshConverter twoLevels(std::vector<float>{0.1F, 0.2F}, cache);
    EXPECT_THROW(twoLevels.ConvertPartToMeshes(2, shapes), base::ArgumentOutOfRangeError);
    EXPECT_THROW(twoLevels.ConvertPartToMeshes(-1, shapes), base::ArgumentOutOfRangeError);
    EXPECT_NO_THROW(twoLevels.ConvertPartToMeshes(1, shapes));

    std::vector<ShapeWithTransform> withoutDefinition(1);
    EXPECT_THROW(twoLevels.ConvertPartToMeshes(0, withoutDefinition), base::ArgumentNullError);
    EXPECT_TRUE(cache->Qualities.size() == 1U);
}

TEST(ProceduralObjectToAppMeshConverterTest, StandInCacheMeshesTheLocalFrameInSceneAxes) {
    auto storage = std::make_shared<MeshStorage>();
    ProceduralMeshCache cache(storage);
    // Placed away from the origin and turned: the cached mesh ignores both.
    const math::BoxShapeDefinition placed(0, 2, 4, 6, {0.3, 0.2, 0.1}, {100, 200, 300});
    const math::BoxShapeDefinition local(0, 2, 4, 6, kZero, kZero);
    EXPECT_EQ(cache.GetNormalizedShapeScale(placed), math::types::Vector3(1, 1, 1));

    const auto mesh = cache.GetMesh(placed, 16);
    const auto expected = local.GetMesh(16);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->Vertices()->Count(), expected.GetVertices(false).Count());
    ASSERT_EQ(mesh->Indices()->Count(), static_cast<int>(expected.Triangles.size()));
    EXPECT_EQ(mesh->Normals()->Count(), mesh->Vertices()->Count());
    for (int i = 0; i < mesh->Vertices()->Count(); ++i) {
        const auto engineering = expected.GetVertices(false)[i];
        const auto scene = (*mesh->Vertices())[i];
        EXPECT_FLOAT_EQ(scene.x, static_cast<float>(engineering.X));
        EXPECT_FLOAT_EQ(scene.y, static_cast<float>(engineering.Z));
        EXPECT_FLOAT_EQ(scene.z, static_cast<float>(engineering.Y));
    }
    // x from 0 to Length1, z (scene y) centred over Length2, y (scene z) centred over Length3.
    ASSERT_TRUE(mesh->Bounds());
    EXPECT_NEAR(mesh->Bounds()->center.x, 1.0F, 1e-5);
    EXPECT_NEAR(mesh->Bounds()->size().y, 4.0F, 1e-5);
    EXPECT_NEAR(mesh->Bounds()->size().z, 6.0F, 1e-5);
}

}  // namespace
}  // namespace qzr::model

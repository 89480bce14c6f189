/*
 * Checks picking from the single collider up to the merged result of several raycasters. The
 * collider tests cast rays and spheres at small hand-made shapes whose hits can be worked out on
 * paper, including meshes large enough to get a triangle octree. Further tests count the polylines
 * and corners found on known meshes, and follow collider lists through caching, expiry, deletion
 * and eviction under a test clock. The last ones merge scripted raycasters and compare object
 * identities. The helpers at the top build meshes and drain the generators that casts return, so
 * that hits can be counted and indexed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/MeshControllerRaycaster.h"
#include "interaction/picking/MeshEdgeAndPointDetection.h"
#include "interaction/picking/RaycastColliders.h"
#include "interaction/picking/RaycastManager.h"
#include "model/render/MeshController.h"
#include "model/streaming/MeshStorage.h"
#include "testing/core/TestClock.h"

namespace qzr::interaction {
namespace {

using math::types::Matrix4x4;
using math::types::Ray;
using math::types::Vector3;
using model::streaming::MeshStorage;

// Element 7, part 2: the identity handed to the colliders here, which mesh hits are expected to
// carry back.
const ObjectInfo kPart(model::streaming::PartIdentifier({7, model::elements::ElementSource::ThreeD}, 2));

// A tolerance that stays the same at any distance along the ray.
RadiusFunction Constant(float radius) {
    return [radius](float) { return radius; };
}

std::shared_ptr<MeshStorage::Mesh> MakeMesh(const std::shared_ptr<MeshStorage>& storage,
                                            std::vector<Vector3> vertices,
                                            std::vector<std::int32_t> indices) {
    auto mesh = MeshStorage::Mesh::Create(*storage);
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    return mesh;
}

// The unit cube from 0 to 1, 12 triangles over 8 shared corners.
std::shared_ptr<MeshStorage::Mesh> Cube(const std::shared_ptr<MeshStorage>& storage) {
    // Two triangles per face, in the order z=0, z=1, y=0, y=1, x=0, x=1. They are wound alike: the
    // right-hand cross product of each points into the cube. Keep this when editing the list.
    return MakeMesh(storage,
                    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                    {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                     3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2});
}

// Runs the generator to its end, so a test sees the full list of hits and not just the first.
std::vector<RayHitInfo> All(base::Generator<RayHitInfo> hits) {
    return hits.ToVector();
}

// Points, polylines and circles have no surface, so a plain ray finds nothing and a sphere cast
// finds them when they lie within its radius. Expected distances are straight lines from the ray
// origin to the hit: the point at (0.3, 0, 10) is at sqrt(0.09 + 100), about 10.0045.
TEST(RayCollidersTest, SphereCastsMeetPointsEdgesAndCirclesWithinTheToleranceAndRaysNever) {
    const Ray ray({0, 0, 0}, {0, 0, 1});
    auto point = std::make_shared<PointRaycastCollider>(Vector3(0.3F, 0, 10), kPart, 3);
    auto behind = std::make_shared<PointRaycastCollider>(Vector3(0, 0, -1), kPart, 3);
    auto atOrigin = std::make_shared<PointRaycastCollider>(Vector3(0, 0, 0), kPart, 3);
    auto onRay = std::make_shared<PointRaycastCollider>(Vector3(0, 0, 4), kPart, 3);
    // Four points make an open polyline of three segments: one across at z=5, one along the ray at
    // x=1, one back at z=7. The two crossing ones pass 0.2 above the ray, at distances sqrt(25.04)
    // = 5.004 and sqrt(49.04) = 7.003.
    auto edge = std::make_shared<EdgeRaycastCollider>(
        std::vector<Vector3>{{-1, 0.2F, 5}, {1, 0.2F, 5}, {1, 0.2F, 7}, {-1, 0.2F, 7}}, kPart,
        math::DetectionEdgeType::Default, 1);
    auto circle = std::make_shared<CircleRaycastCollider>(Vector3(0, 0, 8), Vector3(0, 0, 1), 0.1F, kPart, 2);

    // Shifted by 0.08, this ray passes inside the circle of radius 0.1, which separates the rim
    // (0.02 away) from the centre (0.08 away).
    const Ray offset({0.08F, 0, 0}, {0, 0, 1});
    // One row of the table: `types` and `distances` run in parallel and list the expected hits in
    // the order they must come out.
    struct Case {
        std::shared_ptr<IRaycastCollider> collider;
        RadiusFunction radius;
        std::vector<RayHitType> types;
        std::vector<float> distances;
        Ray ray;
    } cases[] = {
        {point, Constant(0.3F), {RayHitType::Point}, {std::sqrt(100.09F)}, ray},
        {point, Constant(0.29F), {}, {}, ray},
        // The tolerance grows with the distance: 0.03 per unit reaches the point at 10.
        {point, [](float d) { return 0.03F * d; }, {RayHitType::Point}, {std::sqrt(100.09F)}, ray},
        {behind, Constant(100.0F), {}, {}, ray},
        {atOrigin, Constant(100.0F), {}, {}, ray},
        {onRay, Constant(0.0F), {RayHitType::Point}, {4.0F}, ray},
        // The two segments across the ray, 0.2 beside it; the one in between runs 1 away.
        {edge, Constant(0.25F), {RayHitType::Edge, RayHitType::Edge}, {5.004F, 7.003F}, ray},
        {edge, Constant(0.1F), {}, {}, ray},
        // The rim 0.02 and the centre 0.08 from the ray: the rim first.
        {circle, Constant(0.2F), {RayHitType::Edge, RayHitType::Point}, {8.0F, 8.0F}, offset},
        {circle, Constant(0.05F), {RayHitType::Edge}, {8.0F}, offset},
        {circle, Constant(0.01F), {}, {}, offset},
    };
    // The first row puts the point right at the tolerance of 0.3, and `onRay` is found with a
    // tolerance of 0, so the limit itself counts as a hit. `behind` and `atOrigin` give nothing
    // even at 100, because a hit has to lie in front of the origin.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto hits = All(cases[i].collider->Spherecast(cases[i].ray, cases[i].radius));
        // Has to be an ASSERT: the loop below indexes the expected lists by hit, and would run
        // past their end if there were more hits than expected.
        ASSERT_EQ(hits.size(), cases[i].types.size()) << "case " << i;
        for (std::size_t h = 0; h < hits.size(); ++h) {
            EXPECT_EQ(hits[h].HitType, cases[i].types[h]) << "case " << i;
            EXPECT_NEAR(hits[h].Distance, cases[i].distances[h], 0.01F) << "case " << i;
            EXPECT_EQ(hits[h].Collider, cases[i].collider);
            EXPECT_FALSE(hits[h].SurfaceNormal.has_value());
        }
        EXPECT_TRUE(All(cases[i].collider->Raycast(ray)).empty()) << "case " << i;
    }
    // One point makes no segment, so the constructor refuses it.
    EXPECT_THROW(EdgeRaycastCollider({{0, 0, 0}}, kPart, math::DetectionEdgeType::Default, 0),
                 base::ArgumentError);
}

// A disc with unit normal n reaches radius * sqrt(1 - n²) along an axis, with n taken on that
// axis. For the normal (0, 1, 0) and radius 2 this gives 2, 0 and 2, so the box is flat in y.
TEST(RayCollidersTest, ACircleBoxFollowsItsNormal) {
    const CircleRaycastCollider circle(Vector3(1, 2, 3), Vector3(0, 1, 0), 2.0F, kPart, 0);
    EXPECT_NEAR(circle.Bounds().extents.x, 2.0F, 1e-5F);
    EXPECT_NEAR(circle.Bounds().extents.y, 0.0F, 1e-5F);
    EXPECT_NEAR(circle.Bounds().extents.z, 2.0F, 1e-5F);
}

TEST(RayCollidersTest, AMeshRayHitsFrontAndBackFacesNearestFirstInSceneCoordinates) {
    auto storage = std::make_shared<MeshStorage>();
    // The cube scaled by 2 and moved to x 10.
    const Matrix4x4 matrix =
        Matrix4x4::TRS(Vector3(10, 0, 0), math::types::Quaternion::identity, Vector3(2, 2, 2));
    auto mesh = std::make_shared<MeshRaycastCollider>(Cube(storage), kPart, matrix, 5);
    // The scaled cube spans x 10 to 12 and y and z 0 to 2, hence the centre at x 11.
    EXPECT_NEAR(mesh->Bounds().center.x, 11.0F, 1e-5F);
    // In mesh coordinates the ray runs at (0.3, 0.7), off the x=y diagonal that splits both z
    // faces, so it meets one triangle per face. It enters at z=0 after 5 units and leaves at z=2
    // after 7.
    const Ray ray({10.6F, 1.4F, -5}, {0, 0, 1});
    const auto hits = All(mesh->Raycast(ray));
    ASSERT_EQ(hits.size(), 2U);
    EXPECT_NEAR(hits[0].Distance, 5.0F, 1e-4F);
    EXPECT_NEAR(hits[1].Distance, 7.0F, 1e-4F);
    EXPECT_NEAR(hits[0].Location.z, 0.0F, 1e-4F);
    for (const auto& hit : hits) {
        ASSERT_TRUE(hit.SurfaceNormal.has_value());
        // Holds for the far face too: the normal is turned towards the ray origin whichever side
        // of the triangle was hit.
        EXPECT_LT(hit.SurfaceNormal->z, 0.0F) << "faces the ray origin";
        EXPECT_EQ(hit.Priority, 5U);
        EXPECT_EQ(hit.ObjectInfo, kPart);
        ASSERT_TRUE(hit.HitTriangleIndex.has_value());
        // The index is the position of the triangle's first entry in the index list, not the
        // triangle's number, so it is a multiple of 3.
        EXPECT_EQ(*hit.HitTriangleIndex % 3, 0);
    }
    EXPECT_TRUE(All(mesh->Raycast(Ray({20, 1, -5}, {0, 0, 1}))).empty());

    // A sphere cast passing 0.5 beside the cube snaps to its nearest point, in scene units.
    const Ray beside({12.5F, 1, -5}, {0, 0, 1});
    // The gap is 0.5 in the scene but 0.25 in mesh units. A tolerance used in mesh space without
    // conversion would already hit at 0.4, so this miss proves the scaling.
    EXPECT_TRUE(All(mesh->Spherecast(beside, Constant(0.4F))).empty());
    const auto snapped = All(mesh->Spherecast(beside, Constant(0.6F)));
    ASSERT_EQ(snapped.size(), 1U);
    EXPECT_NEAR(snapped[0].Location.x, 12.0F, 1e-4F);
    // Distance runs from the ray origin to the snapped point, not along the ray to the spot beside
    // it.
    EXPECT_NEAR(snapped[0].Distance, (snapped[0].Location - beside.origin()).magnitude(), 1e-4F);
    // A cube wholly behind the origin gives nothing.
    EXPECT_TRUE(All(mesh->Spherecast(Ray({11, 1, 5}, {0, 0, 1}), Constant(10.0F))).empty());
}

// The limit is tested from both sides: 250 triangles never start a build, 252 do. Rays must give
// the same single hit before, during and after the build.
TEST(RayCollidersTest, AMeshOfMoreThan250TrianglesBuildsItsTriangleOctreeOnAWorkerStepByStep) {
    auto storage = std::make_shared<MeshStorage>();
    // A strip of n quads in the plane z = 0.
    auto strip = [&](int triangles) {
        // Vertices come in pairs, 2q at y=0 and 2q+1 at y=1 for column q. Quad q is split into an
        // even triangle (2q, 2q+1, 2q+2) and an odd one (2q+1, 2q+3, 2q+2), which share an edge
        // and don't overlap, so a ray inside one gets one hit.
        std::vector<Vector3> vertices;
        std::vector<std::int32_t> indices;
        for (int i = 0; i <= triangles / 2; ++i) {
            vertices.emplace_back(static_cast<float>(i), 0.0F, 0.0F);
            vertices.emplace_back(static_cast<float>(i), 1.0F, 0.0F);
        }
        for (int t = 0; t < triangles; ++t) {
            const int q = t / 2;
            if (t % 2 == 0) {
                indices.insert(indices.end(), {2 * q, 2 * q + 1, 2 * q + 2});
            } else {
                indices.insert(indices.end(), {2 * q + 1, 2 * q + 3, 2 * q + 2});
            }
        }
        return MakeMesh(storage, vertices, indices);
    };
    // Falls in quad 100 with 0.2 + 0.3 < 1, so it meets the even triangle, number 200 of 250.
    const Ray ray({100.2F, 0.3F, -1}, {0, 0, 1});
    auto small = std::make_shared<MeshRaycastCollider>(strip(250), kPart, Matrix4x4::identity, 0);
    EXPECT_EQ(All(small->Raycast(ray)).size(), 1U);
    EXPECT_FALSE(small->IsOctreeBuildRunning());

    auto large = std::make_shared<MeshRaycastCollider>(strip(252), kPart, Matrix4x4::identity, 0);
    const Ray onStrip({120.2F, 0.3F, -1}, {0, 0, 1});
    EXPECT_EQ(All(large->Raycast(onStrip)).size(), 1U);
    // The build moves on with the rays. After the first one it is running but not yet started, and
    // after the second it is started; both rays are answered without the octree.
    EXPECT_TRUE(large->IsOctreeBuildRunning());
    EXPECT_FALSE(large->IsOctreeBuildStarted());
    EXPECT_EQ(All(large->Raycast(onStrip)).size(), 1U);
    EXPECT_TRUE(large->IsOctreeBuildStarted());
    // The worker may wait for a busy machine's pool: rays keep being answered until its octree is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!large->HasOctree() && std::chrono::steady_clock::now() < deadline) {
        // Casting while waiting also checks the moment when the search changes over to the octree;
        // the yield below leaves the processor to the worker.
        EXPECT_EQ(All(large->Raycast(onStrip)).size(), 1U);
        std::this_thread::yield();
    }
    // The loop also ends at the deadline, so this tells a finished build from a timeout.
    EXPECT_TRUE(large->HasOctree());
    EXPECT_EQ(All(large->Raycast(onStrip)).size(), 1U) << "the octree finds the same hit";
}

// One bad index must cost its own triangle and nothing more: the others stay pickable, the build
// succeeds, and it isn't repeated on later casts.
TEST(RayCollidersTest, ATriangleThatNamesAMissingVertexIsSkippedAndTheOctreeIsBuiltOnce) {
    auto storage = std::make_shared<MeshStorage>();
    // 300 triangles along x, each over its own three vertices; triangle 5 names vertex 100000.
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    for (int t = 0; t < 300; ++t) {
        const auto x = static_cast<float>(t);
        vertices.insert(vertices.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        // There are 900 vertices, so 100000 is out of range. The other triangles keep their own
        // three, triangle t covering x from t to t+1.
        indices.insert(indices.end(), {3 * t, 3 * t + 1, t == 5 ? 100000 : 3 * t + 2});
    }
    auto mesh = std::make_shared<MeshRaycastCollider>(MakeMesh(storage, vertices, indices), kPart,
                                                      Matrix4x4::identity, 0);
    const Ray through({100.2F, 0.3F, -1}, {0, 0, 1});
    // Would hit triangle 5 if its third vertex were there; triangles 4 and 6 don't reach x 5.2, so
    // an empty result means that the bad one was skipped.
    const Ray atBad({5.2F, 0.3F, -1}, {0, 0, 1});
    for (int i = 0; i < 2000 && !mesh->HasOctree(); ++i) {
        // Both rays are cast in each round, which covers the search without the octree as well as
        // the rounds in which it is being built.
        ASSERT_EQ(All(mesh->Raycast(through)).size(), 1U);
        ASSERT_TRUE(All(mesh->Raycast(atBad)).empty());
    }
    EXPECT_TRUE(mesh->HasOctree());
    // An index out of range is left out of the build and doesn't count as a failed one.
    EXPECT_FALSE(mesh->OctreeBuildFailed());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(All(mesh->Raycast(through)).size(), 1U);
        // The nearest remaining geometry is the corner of triangle 4 at (5, 0), about 0.36 away,
        // far outside the radius of 0.01.
        EXPECT_EQ(All(mesh->Spherecast(atBad, Constant(0.01F))).size(), 0U);
        EXPECT_FALSE(mesh->IsOctreeBuildRunning()) << "the build never starts again";
    }
}

// What a detection run found. A closed polyline repeats its first point at the end, so n edges
// give a count of n + 1, while an open one of a single edge gives 2.
struct Detected {
    std::vector<std::size_t> polylines;  // point counts
    int points = 0;
};

// Runs the detection with the identity matrix and sorts the colliders by their dynamic type; a
// collider of another type would go uncounted.
Detected Detect(std::vector<Vector3> vertices, std::vector<std::int32_t> indices) {
    Detected found;
    MeshEdgeAndPointDetection::DetectEdgesAndPoints(
        indices, vertices, Matrix4x4::identity, kPart, 0, [&](std::shared_ptr<IRaycastCollider> collider) {
            if (auto* edge = dynamic_cast<EdgeRaycastCollider*>(collider.get())) {
                // Tests the order promised by the detection: once a point has arrived, no further
                // polyline may follow.
                EXPECT_EQ(found.points, 0) << "edges come first";
                found.polylines.push_back(edge->Points.size());
            } else if (dynamic_cast<PointRaycastCollider*>(collider.get()) != nullptr) {
                ++found.points;
            }
        });
    return found;
}

TEST(MeshEdgeAndPointDetectionTest, FindsBordersCreasesAndCorners) {
    const float h = std::sqrt(3.0F) / 2.0F;
    // Equilateral: three 2-point lines meeting at 60 degrees and three corners.
    Detected d = Detect({{0, 0, 0}, {1, 0, 0}, {0.5F, h, 0}}, {0, 1, 2});
    // 60 degrees is above the limit of 40, so the chain breaks at each corner, leaving single
    // edges and a point at every break.
    EXPECT_EQ(d.polylines, (std::vector<std::size_t>{2, 2, 2}));
    EXPECT_EQ(d.points, 3);
    // Angles 20, 10 and 150 degrees (lines meeting at 20, 10 and 30): one closed polyline of 4 points.
    const float rad = 3.14159265F / 180.0F;
    // Law of sines with AB = 1: AC = sin(10) / sin(150) = 0.174 / 0.5 = 0.347. The 150 degree
    // corner is a bend of 30, so all three corners stay below 40 and the chain runs round without
    // a break.
    const float sideAC = std::sin(10 * rad) / std::sin(150 * rad);
    d = Detect({{0, 0, 0}, {1, 0, 0}, {sideAC * std::cos(20 * rad), sideAC * std::sin(20 * rad), 0}},
               {0, 1, 2});
    EXPECT_EQ(d.polylines, (std::vector<std::size_t>{4}));
    EXPECT_EQ(d.points, 0);
    // A flat quad: four borders and four corners; its diagonal is neither border nor crease.
    d = Detect({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
    // The borders meet at 90 degrees, so none of them are chained together.
    EXPECT_EQ(d.polylines, (std::vector<std::size_t>{2, 2, 2, 2}));
    EXPECT_EQ(d.points, 4);
    // A box: its 12 outer edges and 8 corners.
    auto storage = std::make_shared<MeshStorage>();
    auto cube = Cube(storage);
    const auto vertices = cube->Vertices()->Synchronized();
    const auto indices = cube->Indices()->Synchronized();
    d = Detect({vertices.begin(), vertices.end()}, {indices.begin(), indices.end()});
    // The 12 triangles have 36 / 2 = 18 distinct edges. Six are face diagonals between coplanar
    // triangles and drop out, leaving the 12 outer ones.
    EXPECT_EQ(d.polylines, std::vector<std::size_t>(12, 2));
    EXPECT_EQ(d.points, 8);
    // A fan of 16 triangles round a centre: its circular border is one closed polyline, no corners on it.
    std::vector<Vector3> fan{{0, 0, 0}};
    std::vector<std::int32_t> fanIndices;
    for (int i = 0; i < 16; ++i) {
        // Rim edges turn by 22.5 degrees from one to the next, below the limit of 40, which is
        // what keeps the border in one piece.
        fan.emplace_back(std::cos(i * 22.5F * rad), std::sin(i * 22.5F * rad), 0.0F);
        // The modulo closes the fan: the last triangle, i = 15, uses vertices 0, 16 and 1. Each
        // spoke is thereby shared by two coplanar triangles and is no border.
        fanIndices.insert(fanIndices.end(), {0, 1 + i, 1 + (i + 1) % 16});
    }
    d = Detect(fan, fanIndices);
    // 16 rim edges plus the repeated first point.
    EXPECT_EQ(d.polylines, (std::vector<std::size_t>{17}));
    EXPECT_EQ(d.points, 0);
}

// The mesh collider and the detected edges and points sit in two caches under the same group, so
// that the costly detection can wait until a sphere cast asks for it. Time is moved by hand
// through the test clock.
TEST(MeshColliderRepositoryTest, CachesByMeshGroupRaysBuildMeshCollidersOnlyAndIdleEntriesExpire) {
    testing::TestClock clock;
    auto storage = std::make_shared<MeshStorage>();
    auto group = std::make_shared<model::streaming::MeshGroup>(
        std::vector<std::shared_ptr<MeshStorage::Mesh>>{Cube(storage)});
    MeshColliderRepository repository;
    const RaycastMeshData data(group, std::nullopt);
    auto colliders = repository.GetPartColliders(kPart, data, 0, ColliderFilter::RaycastOnly).ToVector();
    EXPECT_EQ(colliders.size(), 1U);
    EXPECT_EQ(repository.MeshCache().Count(), 1U);
    EXPECT_EQ(repository.PrimitivesCache().Count(), 0U) << "a plain ray never pays for edge detection";

    // A sphere cast adds the detected edges and corners; a later ray reuses the stored lists.
    colliders = repository.GetPartColliders(kPart, data, 0, ColliderFilter::All).ToVector();
    // 12 edges, 8 corners and the mesh collider itself.
    EXPECT_EQ(colliders.size(), 12U + 8U + 1U);
    const auto again = repository.GetPartColliders(kPart, data, 0, ColliderFilter::RaycastOnly).ToVector();
    // RaycastOnly keeps the detection from being run; it doesn't strip edges and points that are
    // already stored, so the list has 21 entries again. The mesh collider comes last in it.
    ASSERT_EQ(again.size(), colliders.size());
    EXPECT_EQ(again.back(), colliders.back()) << "the same mesh collider";

    // Timeline in seconds: stored at 0, used again at 59, still there at 118 after 59 idle, and
    // gone at 119 after 60 idle. Without the use at 59 the entry would have expired before the
    // check at 118.
    clock.Advance(59.0);
    repository.GetPartColliders(kPart, data, 0, ColliderFilter::All).ToVector();
    clock.Advance(59.0);
    EXPECT_EQ(repository.MeshCache().Count(), 1U) << "refreshed 59 s ago";
    clock.Advance(1.0);
    repository.RemoveFromCollidersCache(core::CacheEntry());  // any operation cleans up
    EXPECT_EQ(repository.MeshCache().Count(), 0U);
    EXPECT_EQ(repository.PrimitivesCache().Count(), 0U);
}

TEST(MeshColliderRepositoryTest, ADeletedPartMeshTakesItsCollidersWithIt) {
    auto storage = std::make_shared<MeshStorage>();
    auto group = std::make_shared<model::streaming::MeshGroup>(
        std::vector<std::shared_ptr<MeshStorage::Mesh>>{Cube(storage)});
    auto repository = std::make_shared<MeshColliderRepository>();
    // No ray goes through this raycaster. It shares the repository and must stay alive while the
    // deletion event is raised below.
    MeshControllerRaycaster raycaster(nullptr, repository, LoadedModelServices(), {});
    repository->GetPartColliders(kPart, RaycastMeshData(group, std::nullopt), 0, ColliderFilter::All)
        .ToVector();
    ASSERT_EQ(repository->MeshCache().Count(), 1U);
    // A default entry belongs to no stored group, so the event must leave the cache as it is.
    model::render::MeshController::OnPartMeshDeleted().Invoke(core::CacheEntry());
    EXPECT_EQ(repository->MeshCache().Count(), 1U) << "another group";
    // The event carries the group's own cache key, and both caches have to drop what they hold
    // under it.
    model::render::MeshController::OnPartMeshDeleted().Invoke(group->CacheEntry());
    EXPECT_EQ(repository->MeshCache().Count(), 0U);
    EXPECT_EQ(repository->PrimitivesCache().Count(), 0U);
}

// Fills the cache to its limit, touches the oldest entry and adds one more. The clock is never
// advanced, so it is the order of use that decides which entry goes. One empty list serves all
// keys, since the content plays no part.
TEST(ColliderCacheTest, The10001stGroupPushesOutTheLeastRecentlyUsed) {
    testing::TestClock clock;
    ColliderCache cache;
    auto empty = std::make_shared<const std::vector<std::shared_ptr<IRaycastCollider>>>();
    std::vector<core::CacheEntry> entries;
    for (std::size_t i = 0; i < ColliderCache::_collidersCacheSize; ++i) {
        entries.push_back(core::CacheEntry::Generate());
        cache.AddCollidersToCache(entries.back(), empty);
    }
    // Reading counts as use: entry 0 moves to the front and entry 1 becomes the oldest, the one
    // that `extra` pushes out.
    EXPECT_NE(cache.GetCollidersFromCache(entries[0]), nullptr);  // now the most recently used
    const core::CacheEntry extra = core::CacheEntry::Generate();
    cache.AddCollidersToCache(extra, empty);
    EXPECT_EQ(cache.Count(), ColliderCache::_collidersCacheSize);
    EXPECT_EQ(cache.GetCollidersFromCache(entries[1]), nullptr);
    EXPECT_NE(cache.GetCollidersFromCache(entries[0]), nullptr);
    EXPECT_NE(cache.GetCollidersFromCache(extra), nullptr);
}

// A raycaster that yields fixed hits and counts how far it was advanced.
class ScriptedRaycaster final : public ICustomRaycaster {
public:
    // The hits are yielded in the order given, so list them as a real raycaster would: highest
    // priority first, then nearest first.
    explicit ScriptedRaycaster(std::vector<std::pair<std::uint32_t, float>> hits) : _hits(std::move(hits)) {}
    int advanced = 0;
    base::Generator<RayHitInfo> Raycast(Ray) override { return Hits(); }
    base::Generator<RayHitInfo> Raycast(Ray, ObjectInfo) override { return Hits(); }
    base::Generator<RayHitInfo> Spherecast(Ray, RadiusFunction) override { return Hits(); }
    base::Generator<RayHitInfo> Spherecast(Ray, RadiusFunction, ObjectInfo) override { return Hits(); }

private:
    // A coroutine, so its body runs as far as the reader pulls. Counting before the yield makes
    // `advanced` the number of hits that were asked for, not the number available.
    base::Generator<RayHitInfo> Hits() {
        for (const auto& [priority, distance] : _hits) {
            ++advanced;
            co_yield RayHitInfo(distance, {}, std::nullopt, RayHitType::Surface, nullptr,
                                ObjectInfo(this_object()), priority, std::nullopt);
        }
    }
    // Derives an element number from the low 16 bits of the address, so that the hits of one
    // raycaster name the same object and those of different raycasters normally differ.
    model::elements::ElementIdentifier this_object() const {
        return {static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(this) & 0xffff),
                model::elements::ElementSource::ThreeD};
    }
    std::vector<std::pair<std::uint32_t, float>> _hits;
};

// The manager compares the next hit of each raycaster and yields the best one, so a caller who
// stops early pays for few hits.
TEST(RaycastManagerTest, MergesTheRaycastersLazilyByPriorityThenDistance) {
    RaycastManager manager;
    const Ray ray({0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(manager.Raycast(ray).ToVector().empty());
    ScriptedRaycaster model({{0, 1.0F}, {0, 4.0F}, {0, 6.0F}});
    ScriptedRaycaster handles({{5, 9.0F}, {0, 5.0F}});
    ScriptedRaycaster empty({});
    manager.AddRaycaster(&model);
    manager.AddRaycaster(&model);
    manager.AddRaycaster(&handles);
    manager.AddRaycaster(&empty);
    // `model` was added twice but counts once; otherwise its hits would appear twice in the merged
    // order below.
    EXPECT_EQ(manager.RaycasterCount(), 3U);

    // Only the first hit: each raycaster advanced once.
    for (const RayHitInfo& hit : manager.Raycast(ray)) {
        EXPECT_EQ(hit.Priority, 5U) << "higher priority first, though farther";
        // Leaving the loop abandons the generator with the remaining hits unread, which the
        // counters below make visible.
        break;
    }
    // One hit from each raycaster is needed to choose the first; a second would mean that the
    // merge reads ahead.
    EXPECT_EQ(model.advanced, 1);
    EXPECT_EQ(handles.advanced, 1);

    std::vector<float> order;
    for (const RayHitInfo& hit : manager.Spherecast(ray, Constant(1.0F))) {
        order.push_back(hit.Distance);
    }
    // Priority 5 puts 9 first. The rest share priority 0 and come by distance, with 5 from
    // `handles` falling between 4 and 6 from `model`.
    EXPECT_EQ(order, (std::vector<float>{9.0F, 1.0F, 4.0F, 5.0F, 6.0F}));
    // The view raycaster returns the first hit of the merged order, here at 9 although one at 1 is
    // nearer. Once `handles` is removed, that nearer one is first.
    EXPECT_EQ(manager.ViewRaycaster().Raycast(ray)->distance, 9.0F);
    manager.RemoveRaycaster(&handles);
    EXPECT_EQ(manager.ViewRaycaster().Raycast(ray)->distance, 1.0F);
}

TEST(ObjectInfoTest, EqualityHashAndTextByType) {
    const model::elements::ElementIdentifier element(3, model::elements::ElementSource::ThreeD);
    const ObjectInfo part0(model::streaming::PartIdentifier(element, 0));
    const ObjectInfo part1(model::streaming::PartIdentifier(element, 1));
    const ObjectInfo whole(element);
    EXPECT_FALSE(part0 == part1);
    // Both name element 3, but a part and a whole element are different kinds of object.
    EXPECT_FALSE(part0 == whole);
    EXPECT_TRUE(part0 == ObjectInfo(model::streaming::PartIdentifier(element, 0)));
    // 397 is the constant that GetHashCode mixes in for whole elements.
    EXPECT_EQ(whole.GetHashCode(), element.GetHashCode() ^ 397);
    EXPECT_EQ(part1.ToString(nullptr), element.ToString() + ":1");
    // The empty info has well-defined answers.
    EXPECT_TRUE(ObjectInfo() == ObjectInfo());
    EXPECT_EQ(ObjectInfo().GetHashCode(), 0);
    EXPECT_EQ(ObjectInfo().ToString(nullptr), "Unknown");
    // Unlike a null scene object, the empty info refers to nothing that could be gone, so it is
    // valid.
    EXPECT_TRUE(ObjectInfo().IsValid());
    // The cast is needed: a bare nullptr would fit the sketch item constructor just as well and be
    // ambiguous.
    EXPECT_FALSE(ObjectInfo(static_cast<engine::SceneObject*>(nullptr)).IsValid());
    EXPECT_EQ(ObjectInfo(static_cast<engine::SceneObject*>(nullptr)).ToString(nullptr), "null");
}

}  // namespace
}  // namespace qzr::interaction

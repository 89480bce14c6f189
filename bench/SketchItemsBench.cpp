// The render information of sketch items: 1 000 mixed items (cubes, lying and standing equipment,
// spheres, columns and braces of every HEB profile, at sizes that differ from item to item) made in a new
// view, once with an empty mesh cache and once with the cache holding their shapes, and one 10 × 10 platform
// (100 columns and 81 slabs). The baseline asks the mesh cache for the same 1 000 shapes without items.
// The medians are printed in ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "MedianTime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemKit.h"

namespace {

using namespace qzr::sketches::items;
using qzr::math::types::Color;
using qzr::math::types::Vector3;

constexpr int kItems = 1000;

// The helper reports microseconds and main prints milliseconds, hence the division: a median of
// 2500 becomes 2.5.
double MedianMilliseconds(const std::function<void()>& prepare, const std::function<void()>& run, int runs) {
    return qzr::benchsupport::MedianMicroseconds(prepare, run, runs) / 1000.0;
}

// Everything about an item follows from its index, with no random input, so each call makes the
// same 1,000 items. The figure for a filled cache rests on this: a second call asks for the same
// shapes as the first.
void MakeMixedItems(const SketchItemKit& kit, qzr::engine::SceneObject* view) {
    const Color colour(0.4F, 0.5F, 0.6F, 1);
    for (int i = 0; i < kItems; ++i) {
        // Seventeen sizes from 0.5 to 4.5 in steps of 0.25; item 18 gets 0.75. As 17 and the 6
        // kinds share no factor, every kind meets every size, and the pairs repeat after 102
        // items.
        const float size = 0.5F + static_cast<float>(i % 17) * 0.25F;
        // Rows of 40 items, 25 rows in all, turned in steps of 45. Item 85 stands at x 5 and z 2
        // with a turn of 225.
        const ItemPlacement at{{static_cast<float>(i % 40), 0, static_cast<float>(i / 40)},
                               {0, float(i % 8) * 45, 0}};
        switch (i % 6) {
            case 0:
                kit.CreateBox(view, SketchItemType::Cube, {size, size * 0.5F, size * 2}, at, colour);
                break;
            case 1:
                kit.CreateEquipment(view, SketchItemType::EquipmentHorizontal, size * 0.5F, size * 3, at,
                                    colour);
                break;
            case 2:
                kit.CreateEquipment(view, SketchItemType::EquipmentVertical, size * 0.5F, size * 2, at,
                                    colour);
                break;
            case 3:
                kit.CreateSphere(view, size, at, colour);
                break;
            case 4:
                // Indices that reach this case are even, so i % 10 gives 0, 2, 4, 6 and 8 here,
                // while the braces below get 1, 3, 5, 7 and 9. The two cases together cover the
                // ten values.
                kit.CreateSteel(view, SketchItemType::Column, size * 2, static_cast<SteelProfiles>(i % 10),
                                at, colour);
                break;
            default:
                kit.CreateSteel(view, SketchItemType::Brace, size * 3, static_cast<SteelProfiles>(i % 10), at,
                                colour);
                break;
        }
    }
}

}  // namespace

int main() {
    std::unique_ptr<qzr::engine::Scene> scene;
    std::shared_ptr<qzr::model::streaming::MeshStorage> storage;
    std::unique_ptr<qzr::model::meshes::MeshCache> cache;
    qzr::engine::SceneObject* view = nullptr;
    const auto freshView = [&](bool freshCache) {
        // The old scene goes before the new one is made and before the cache may be replaced,
        // because its items were made by a kit that holds a plain pointer to that cache.
        scene.reset();
        scene = std::make_unique<qzr::engine::Scene>();
        if (freshCache || !cache) {
            cache.reset();
            storage = std::make_shared<qzr::model::streaming::MeshStorage>();
            cache = std::make_unique<qzr::model::meshes::MeshCache>(storage);
        }
        view = scene->CreateObject("View");
    };
    // The kit is built anew for each use, since it takes the cache's address and freshView(true)
    // puts another cache in its place. A kit kept from before would point to the destroyed one.
    const auto kit = [&] { return SketchItemKit(SketchRenderServices{cache.get(), nullptr}); };

    const double cold =
        MedianMilliseconds([&] { freshView(true); }, [&] { MakeMixedItems(kit(), view); }, 15);
    // Fills a new cache once. The runs below call freshView(false), which replaces the scene
    // alone, so they find the shapes made here.
    freshView(true);
    MakeMixedItems(kit(), view);
    const double warm =
        MedianMilliseconds([&] { freshView(false); }, [&] { MakeMixedItems(kit(), view); }, 15);

    // The same number of cache requests for shapes of these sizes, without items or scene objects.
    std::vector<qzr::math::BoxShapeDefinition> boxes;
    // The same proportions as the cube case above, but only 17 different boxes among the 1,000, so
    // most requests repeat an earlier one.
    for (int i = 0; i < kItems; ++i) {
        const double size = 0.5 + (i % 17) * 0.25;
        boxes.emplace_back(0, size, size * 0.5, size * 2, qzr::math::Vector3D(), qzr::math::Vector3D());
    }
    const double baseline = MedianMilliseconds([] {},
                                               [&] {
                                                   for (const auto& box : boxes) {
                                                       (void)cache->GetSceneMeshResult(box, 16);
                                                   }
                                               },
                                               15);

    std::size_t platformItems = 0;
    // The cache is kept between these runs, so shapes the first platform adds are there for the
    // later ones.
    const double platform =
        MedianMilliseconds([&] { freshView(false); },
                           [&] {
                               auto* made = kit().CreatePlatform(view, 10, 10, SteelProfiles::HEB200, {});
                               platformItems = made->GetContainedItems().size();
                           },
                           15);
    std::printf(
        "render information of %d mixed sketch items: %.1f ms with an empty mesh cache, %.1f ms with the "
        "shapes "
        "cached (%.1f ms for the same number of cache requests alone); one 10 x 10 platform (%zu items): "
        "%.1f ms\n",
        kItems, cold, warm, baseline, platformItems, platform);
    // Locals are destroyed in reverse order, which would take the cache before the scene. Ending
    // the scene here lets its items go while the cache they were made with still exists.
    scene.reset();
    return 0;
}

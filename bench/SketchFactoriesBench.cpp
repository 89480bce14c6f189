// Sketch items made from their records: 1 000 mixed records (cubes, lying and standing equipment,
// spheres, columns and braces of every HEB profile, at sizes that differ from record to record) built in a
// new view through the item factories, with the mesh cache already holding their shapes, and the same
// records read from their JSON text first. The baseline makes the same 1 000 items with the item kit,
// which builds the same scene objects and solids without the creation road. Medians in ms per item.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/meshes/MeshCache.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/factories/SimpleItemFactories.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"

namespace {

using namespace qzr::sketches;
using items::SketchItemType;
using qzr::math::types::Vector3;

// Divides the medians in main as well as setting the number of records, so the figures stay per
// item when it changes.
constexpr int kItems = 1000;

// Holds only plain pointers and owns nothing. The cache is set once in main, while the view and
// the controller are replaced by freshView with each new scene; a factory must not be used with
// this host before all three are set.
struct Host final : factories::ISketchFactoryHost {
    qzr::engine::SceneObject* view = nullptr;
    items::SketchItemsController* controller = nullptr;
    qzr::model::meshes::MeshCache* cache = nullptr;
    std::int32_t counter = 1;
    items::SketchEditMode mode = items::SketchEditMode::None;

    qzr::engine::SceneObject* CurrentViewObject() override { return view; }
    items::SketchItemsController* CurrentItems() override { return controller; }
    std::int32_t NextCreateCounter() override { return counter++; }
    items::SketchEditMode EditMode() const override { return mode; }
    void SetEditMode(items::SketchEditMode value) override { mode = value; }
    void SelectExclusive(items::SketchItem&) override {}
    void SaveCreated(items::SketchItem&) override {}
    items::SketchRenderServices RenderServices() const override { return {cache, nullptr}; }
};

// Makes the same records at each call, so the measured roads get equal input. The kinds rotate
// with i % 6, which over 1,000 records gives 167 cubes, 334 pieces of equipment, 167 spheres, 166
// columns and 166 braces.
std::vector<std::shared_ptr<descriptors::BaseDescriptor>> MixedRecords() {
    std::vector<std::shared_ptr<descriptors::BaseDescriptor>> records;
    const qzr::math::types::Color colour(0.4F, 0.5F, 0.6F, 1);
    for (int i = 0; i < kItems; ++i) {
        // Runs from 0.5 to 4.5 in 17 steps. As 17 and 6 share no factor, each kind meets all the
        // sizes: record 8 has size 2.5 and becomes standing equipment of diameter 1.25 and length
        // 7.5.
        const double size = 0.5 + (i % 17) * 0.25;
        std::shared_ptr<descriptors::BaseDescriptor> record;
        switch (i % 6) {
            case 0: {
                auto box = std::make_shared<descriptors::BoxDescriptor>();
                box->Type = SketchItemType::Cube;
                box->LengthX = size;
                box->LengthY = size * 0.5;
                box->LengthZ = size * 2;
                record = box;
                break;
            }
            case 1:
            case 2: {
                auto cylinder = std::make_shared<descriptors::CylinderDescriptor>();
                cylinder->Type =
                    i % 6 == 1 ? SketchItemType::EquipmentHorizontal : SketchItemType::EquipmentVertical;
                cylinder->Diameter = size * 0.5;
                cylinder->Length = size * 3;
                record = cylinder;
                break;
            }
            case 3: {
                auto sphere = std::make_shared<descriptors::SphereDescriptor>();
                sphere->Type = SketchItemType::Sphere;
                sphere->Diameter = size;
                record = sphere;
                break;
            }
            default: {
                auto steel = std::make_shared<descriptors::SteelDescriptor>();
                steel->Type = i % 6 == 4 ? SketchItemType::Column : SketchItemType::Brace;
                // Columns fall on even i and braces on odd i, so columns take the even profile
                // values from 0 to 8 and braces the odd ones from 1 to 9. Together they cover all
                // ten.
                steel->Profile = static_cast<items::SteelProfiles>(i % 10);
                steel->Length = size * 2;
                record = steel;
                break;
            }
        }
        record->Name = "Item " + std::to_string(i);
        // Integer division lays the records out in 25 rows of 40: record 85 stands at X 5 and Z 2,
        // turned by 225 degrees about Y.
        record->Position = qzr::math::Vector3D(i % 40, 0, i / 40);
        record->Rotation = qzr::math::Vector3D(0, (i % 8) * 45, 0);
        record->Color = colour;
        records.push_back(record);
    }
    return records;
}

// Repeats the factories' result through direct kit calls. The casts choose the call by the
// record's class, and a record of some other class would be passed over in silence, so a new kind
// in MixedRecords needs a branch here or the baseline makes fewer items.
void KitItems(const items::SketchItemKit& kit, qzr::engine::SceneObject* view,
              const std::vector<std::shared_ptr<descriptors::BaseDescriptor>>& records) {
    for (const auto& record : records) {
        const items::ItemPlacement at{record->Position.ToVector3(), record->Rotation.ToVector3()};
        if (const auto* box = dynamic_cast<const descriptors::BoxDescriptor*>(record.get())) {
            kit.CreateBox(view, box->Type, Vector3(box->LengthX, box->LengthY, box->LengthZ), at, box->Color);
        } else if (const auto* c = dynamic_cast<const descriptors::CylinderDescriptor*>(record.get())) {
            // The records hold sizes as double, while the kit takes float, hence the casts.
            kit.CreateEquipment(view, c->Type, static_cast<float>(c->Diameter), static_cast<float>(c->Length),
                                at, c->Color);
        } else if (const auto* s = dynamic_cast<const descriptors::SphereDescriptor*>(record.get())) {
            kit.CreateSphere(view, static_cast<float>(s->Diameter), at, s->Color);
        } else if (const auto* steel = dynamic_cast<const descriptors::SteelDescriptor*>(record.get())) {
            kit.CreateSteel(view, steel->Type, static_cast<float>(steel->Length), steel->Profile, at,
                            steel->Color);
        }
    }
}

}  // namespace

int main() {
    auto storage = std::make_shared<qzr::model::streaming::MeshStorage>();
    qzr::model::meshes::MeshCache cache(storage);
    // Declared after the cache so that the scene, whose items use meshes from it, is gone first on
    // the way out.
    std::unique_ptr<qzr::engine::Scene> scene;
    Host host;
    host.cache = &cache;
    // Drops the old scene before making the next, so two never exist together. The host's pointers
    // lead into the old scene until they are set again here, so nothing may use the host between
    // the reset and the last line.
    const auto freshView = [&] {
        scene.reset();
        scene = std::make_unique<qzr::engine::Scene>();
        host.view = scene->CreateObject("View");
        host.controller = host.view->AddComponent<items::SketchItemsController>();
    };
    const auto records = MixedRecords();
    // Written once before any timing, so the second measurement pays for reading the JSON but not
    // for writing it.
    std::vector<std::string> texts;
    for (const auto& record : records) {
        texts.push_back(descriptors::SerializeDescriptor(*record));
    }
    const auto fromRecords = [&] {
        // A new factory for each run, as in the JSON measurement, so both figures carry the same
        // cost of setting it up.
        factories::SketchItemFactory registry(host);
        for (const auto& record : records) {
            registry.CreateSketchItem(*record);
        }
    };
    // Fills the mesh cache with the shapes.
    freshView();
    // This first pass is not timed. Without it the first measurement would also pay for making the
    // shapes, and the later ones would look faster than they are beside it.
    fromRecords();

    // Takes the median of a whole run: 250,000 microseconds are 250 ms, or 0.25 ms for each of the
    // 1,000 items.
    const auto perItem = [](double microseconds) { return microseconds / 1000.0 / kItems; };
    // freshView goes in as the step before the work, so items are built into an empty view and
    // don't pile up from run to run.
    const double made = perItem(qzr::benchsupport::MedianMicroseconds(freshView, fromRecords, 15));
    const double read = perItem(qzr::benchsupport::MedianMicroseconds(
        freshView,
        [&] {
            factories::SketchItemFactory registry(host);
            for (const auto& text : texts) {
                // The record read from the text is a temporary that lives until this statement
                // ends, which is long enough for the factory call.
                registry.CreateSketchItem(*descriptors::DeserializeDescriptor(text));
            }
        },
        15));
    const double baseline = perItem(qzr::benchsupport::MedianMicroseconds(
        freshView,
        [&] {
            // Uses the same mesh cache as the factories, so neither road gains from shapes the
            // other has to make. The controller is fetched inside the run because freshView
            // replaces it.
            const items::SketchItemKit kit(items::SketchRenderServices{&cache, nullptr}, host.controller);
            KitItems(kit, host.view, records);
        },
        15));
    std::printf(
        "%d mixed sketch items from their records through the item factories: %.4f ms per item (%.4f ms "
        "per item read from their JSON first); the item kit making the same items: %.4f ms per item\n",
        kItems, made, read, baseline);
    scene.reset();
    return 0;
}

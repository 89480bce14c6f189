// The 3D sketch file: the save and the load of a sketch of 1 000 items through the persistence manager
// (items to records, the file written; the file read, its records built into items by the item factories),
// in ms per item; the file layer alone (container, content and the repairs an older file gets) beside the
// JSON text of the same records written and read alone; and the import of an OBJ file of 10^6 triangles,
// in ms, beside splitting the same bytes into lines and fields.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <filesystem>
#include <memory>

#include "MedianTime.h"
#include "core/json/OrderedJson.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/meshes/MeshCache.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/files/SketchFile.h"
#include "sketches/files/SketchPersistenceManager.h"
#include "sketches/importing/ObjImporter.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemsController.h"

namespace {

using namespace qzr::sketches;
using qzr::core::OrderedJson;

// Sets the number of records and divides the medians of the sketch measurements. The OBJ import
// has its own size.
constexpr int kItems = 1000;

// Writes the records as JSON directly, in the form the file holds them, with no items or scene
// behind them. The same model feeds the file layer measurement and, through DescriptorFromJson,
// the full road.
files::SketchModel ThousandItems() {
    files::SketchModel model;
    model.ApplicationVersion = "bench";
    for (int i = 0; i < kItems; ++i) {
        OrderedJson record = OrderedJson::object();
        record["Type"] = 100;
        // Adding i to a twelve-digit number keeps the last group at twelve digits, as a GUID
        // needs, with no zero padding: record 42 ends in 100000000042. The identifiers are
        // distinct and the same at each start.
        record["ObjectId"] = "6f1c2d3e-4a5b-4c6d-8e7f-" + std::to_string(100000000000 + i);
        record["Name"] = "Box of the pump platform " + std::to_string(i);
        record["Position"] = {{"X", i * 0.5}, {"Y", 1.0}, {"Z", 2.0}};
        record["Rotation"] = {{"X", 0.0}, {"Y", 90.0}, {"Z", 0.0}};
        record["Color"] = "#808080FF";
        record["Deactivated"] = false;
        record["DynamicProperties"] = {
            {"Height", "1.25"}, {"Material", "Steel S355"}, {"Tag", "P-" + std::to_string(i)}};
        record["LaserscanClippingMode"] = 0;
        record["LengthX"] = 1.0;
        record["LengthY"] = 2.0;
        record["LengthZ"] = 0.5;
        model.SketchItems.push_back(std::move(record));
    }
    return model;
}

// A grid of 501 × 1001 vertices: 10^6 triangles, as an exporter of another program writes them.
std::string MillionTriangles() {
    constexpr int kRows = 501;
    constexpr int kColumns = 1001;
    std::ostringstream out;
    out << "o Grid\n";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // The small height pattern repeats with 11 and stays between 0 and 0.01, so the grid
            // is not quite flat and the Z numbers vary in length.
            out << "v " << c * 0.01 << ' ' << r * 0.01 << ' ' << ((r * 7 + c * 3) % 11) * 0.001 << '\n';
        }
    }
    out << "vn 0 0 1\n";
    // Stops one short of the last row and column, as each cell needs a neighbour on both sides:
    // 500 by 1,000 cells with two triangles each make the million.
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int c = 0; c + 1 < kColumns; ++c) {
            // OBJ counts vertices from 1, hence the added one. The cell at row 1, column 2 has a =
            // 1004, b = 1005, d = 2005 and e = 2006.
            const int a = r * kColumns + c + 1;
            const int b = a + 1;
            const int d = a + kColumns;
            const int e = d + 1;
            // The two triangles share the diagonal from a to e and run in the same direction, so
            // they face the same side. "//1" leaves out the texture index and names the one normal
            // written above.
            out << "f " << a << "//1 " << b << "//1 " << e << "//1\n";
            out << "f " << a << "//1 " << e << "//1 " << d << "//1\n";
        }
    }
    return out.str();
}

// One sketch on a scene object of its own, its items made by the item factories.
struct BenchSketch final : files::ISketchDocument, factories::ISketchFactoryHost {
    BenchSketch(qzr::engine::Scene& scene, qzr::model::meshes::MeshCache& cache) : cache(cache) {
        view = scene.CreateObject("Sketch");
        controller = view->AddComponent<items::SketchItemsController>();
        // Comes after the view and the controller are set, since the factory builds into them
        // through this host.
        registry = std::make_unique<factories::SketchItemFactory>(*this);
    }
    qzr::core::Guid SketchIdentifier() const override { return identifier; }
    void SetSketchIdentifier(const qzr::core::Guid& value) override { identifier = value; }
    std::string SketchName() const override { return "Bench"; }
    items::SketchItemsController* SketchItems() const override { return controller; }
    std::int32_t CreateCounter() const override { return counter; }
    void SetCreateCounter(std::int32_t value) override { counter = value; }
    std::vector<qzr::core::Guid> HiddenObjectUids() const override { return {}; }
    void HideObjects(const std::vector<qzr::core::Guid>&) override {}
    // No picture is offered, so the full save runs without one, unlike the file layer measurement,
    // which passes a block of 20,000 bytes.
    std::optional<std::vector<std::uint8_t>> Screenshot() override { return std::nullopt; }
    void ClearDirty() override {}
    items::SketchItem* CreateSketchItem(const descriptors::BaseDescriptor& descriptor) override {
        return registry->CreateSketchItem(descriptor);
    }
    void DeleteInternal(items::SketchItem& item) override { item.DeleteItem(); }
    void RecordLoadedItems(const std::vector<items::SketchItem*>&) override {}

    qzr::engine::SceneObject* CurrentViewObject() override { return view; }
    items::SketchItemsController* CurrentItems() override { return controller; }
    // Shares its number with CreateCounter and SetCreateCounter: from 1 it returns 1 and leaves 2
    // to be saved, and a load that sets the counter decides the next number given out.
    std::int32_t NextCreateCounter() override { return counter++; }
    items::SketchEditMode EditMode() const override { return items::SketchEditMode::None; }
    void SetEditMode(items::SketchEditMode) override {}
    void SelectExclusive(items::SketchItem&) override {}
    void SaveCreated(items::SketchItem&) override {}
    items::SketchRenderServices RenderServices() const override { return {&cache, nullptr}; }

    qzr::model::meshes::MeshCache& cache;
    qzr::engine::SceneObject* view = nullptr;
    items::SketchItemsController* controller = nullptr;
    std::unique_ptr<factories::SketchItemFactory> registry;
    qzr::core::Guid identifier = qzr::core::Guid::NewGuid();
    std::int32_t counter = 1;
};

// Owns the sketches and treats the newest as the current one. The scene and the cache are only
// referred to and must outlive it.
struct BenchWorkspace final : files::ISketchWorkspace {
    qzr::engine::Scene& scene;
    qzr::model::meshes::MeshCache& cache;
    std::vector<std::unique_ptr<BenchSketch>> sketches;
    BenchWorkspace(qzr::engine::Scene& s, qzr::model::meshes::MeshCache& c) : scene(s), cache(c) {}
    files::ISketchDocument* CurrentSketch() override {
        return sketches.empty() ? nullptr : sketches.back().get();
    }
    files::ISketchDocument& CreateNewSketch(const std::string&, const qzr::core::Guid&) override {
        // The name and the identifier asked for are ignored. Each sketch has its own allocation,
        // so references handed out earlier stay valid when the vector grows. Sketches are never
        // removed here, so they add up in the scene.
        sketches.push_back(std::make_unique<BenchSketch>(scene, cache));
        return *sketches.back();
    }
    files::SketchCamera Camera() const override { return {}; }
    void SetCamera(const files::SketchCamera&, bool) override {}
};

double MedianMs(const std::function<void()>& run, int runs) {
    return qzr::benchsupport::MedianMicroseconds([] {}, run, runs) / 1000.0;
}

}  // namespace

int main() {
    // The bench loads no model: conversions without its translation are expected here.
    qzr::math::Extensions::SetWarningSink([](std::string_view) {});
    const auto model = ThousandItems();
    std::vector<std::uint8_t> bytes;
    const double save = MedianMs(
        [&] {
            // Empties the result of the run before but keeps its memory. The container of the last
            // run stays in bytes, which the load measurement below reads, so the save has to come
            // first.
            bytes.clear();
            files::CreateSketchContainer(model, std::vector<std::uint8_t>(20000, 7), "Bench",
                                         qzr::core::Guid::NewGuid())
                .Serialize(bytes);
        },
        21);
    std::size_t loaded = 0;
    const double load = MedianMs(
        [&] {
            auto file = files::ReadSketchFile(bytes, ".qzrsk");
            files::FixLoadedSketch(file.Model, 5, 0);
            loaded = file.Model.SketchItems.size();
        },
        21);
    std::string text;
    // Includes turning the model into JSON as well as writing the text. The text it leaves behind
    // is the input of the next measurement.
    const double jsonWrite = MedianMs([&] { text = model.ToJson().dump(2); }, 21);
    // Adds to the count from the container load, so the parsed result is used. Only whether the
    // sum is zero matters, for the exit code at the end.
    const double jsonRead = MedianMs([&] { loaded += OrderedJson::parse(text)["SketchItems"].size(); }, 21);
    std::printf(
        "sketch file layer, %d item records (%zu bytes): save %.4f ms per item, load %.4f ms per item "
        "(JSON text alone: write %.4f, read %.4f ms per item)\n",
        kItems, bytes.size(), save / kItems, load / kItems, jsonWrite / kItems, jsonRead / kItems);

    {
        // The whole road: 1 000 items made by the factories from the model's records, saved to a file and
        // loaded from it into a new sketch.
        auto storage = std::make_shared<qzr::model::streaming::MeshStorage>();
        qzr::model::meshes::MeshCache cache(storage);
        qzr::engine::Scene scene;
        BenchWorkspace workspace(scene, cache);
        // Runs with three null collaborators and a translation that returns each term unchanged.
        files::SketchPersistenceManager manager(workspace, nullptr, nullptr, nullptr,
                                                [](std::string_view term) { return std::string(term); });
        // The cast holds because this workspace makes no other kind of sketch. The reference stays
        // good while later loads add sketches.
        auto& sketch = static_cast<BenchSketch&>(workspace.CreateNewSketch("", {}));
        for (const auto& json : model.SketchItems) {
            auto record = descriptors::DescriptorFromJson(json);
            // The records are in the file's form, so they are changed to the scene's system before
            // the factory builds from them.
            record->ChangeToSceneSystem();
            sketch.CreateSketchItem(*record);
        }
        const auto file = std::filesystem::temp_directory_path() / "qzr-bench-sketch.qzrsk";
        bool saved = false;
        // Each run writes over the same file, and the last one is what the load below reads. A
        // failed last save is marked in the printed line.
        const double fullSave = MedianMs([&] { saved = manager.SaveSketch(sketch, file.string()); }, 11);
        std::size_t made = 0;
        const double fullLoad = MedianMs(
            [&] {
                manager.LoadSketch(file);
                // Counts the items of the newest sketch in the workspace, so the printed number
                // shows whether the load built all of them.
                made = workspace.sketches.back()->controller->Items().size();
            },
            11);
        std::filesystem::remove(file);
        std::printf(
            "sketch of %zu items through the persistence manager: save %.4f ms per item%s, load %.4f ms "
            "per item (%zu items built)\n",
            sketch.controller->Items().size(), fullSave / kItems, saved ? "" : " (failed)", fullLoad / kItems,
            made);
    }

    const auto obj = MillionTriangles();
    std::size_t triangles = 0;
    const double import = MedianMs(
        [&] {
            const auto meshes = importing::ObjImporter::Import(obj, "grid.obj");
            // Triangles holds three entries for each triangle, so 3,000,000 entries are 1,000,000
            // triangles. The text names a single object, so the first mesh is the one counted; an
            // import without meshes gives 0.
            triangles = meshes.empty() ? 0 : meshes[0].Triangles.size() / 3;
        },
        5);
    std::size_t fields = 0;
    const double split = MedianMs(
        [&] {
            fields = 0;
            std::string_view rest(obj);
            bool inField = false;
            for (const char c : rest) {
                const bool space = c == ' ' || c == '\n';
                // Counts a field at its first character, when the one before was a separator: "f
                // 1//1 2//1 3//1" gives 4. Space and newline are enough, as the generator writes
                // no other separators. The whole text comes to 6,006,010 fields.
                fields += (!space && !inField) ? 1 : 0;
                inField = !space;
            }
        },
        5);
    std::printf(
        "OBJ import of %zu triangles (%zu bytes): %.1f ms (splitting the same bytes into %zu fields: %.1f "
        "ms)\n",
        triangles, obj.size(), import, fields, split);
    // Fails the run only if neither the container load nor the JSON parse found any records.
    return loaded == 0 ? 1 : 0;
}

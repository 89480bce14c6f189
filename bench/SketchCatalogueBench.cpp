// The sketch item catalogue: loading a catalogue of 1 000 OBJ items, each with its picture beside it,
// through the catalogue panel (the index read and parsed, the folder tree built, each item's picture
// looked for under its names, decoded and scaled, the list filled), in ms, beside reading the same index
// and decoding the same pictures alone; and placing one parametric symbol (a create click through the item
// factories: the variant's values into the symbol, its shapes rendered and meshed as the item's solids),
// in ms, beside rendering and meshing the same shapes alone.

#include <unistd.h>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "MedianTime.h"
#include "OffscreenApplication.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/meshes/MeshCache.h"
#include "model/streaming/MeshStorage.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/ui/SketchCatalogueView.h"

namespace {

using namespace qzr::sketches;
namespace fs = std::filesystem;

// Fixes both the number of index lines written and the number of picture files drawn. At 50 items
// to a folder it gives 20 folders, lib0 to lib19.
constexpr int kItems = 1000;

// Reads in binary mode so that picture and workbook bytes arrive unchanged. A file that can't be
// opened gives an empty string, not an error, so callers that care check for the file first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Package files read from the folder at once, as a package on this computer is read.
qzr::model::SketchCatalogueFetch LocalFetch(const fs::path& root) {
    // The root is captured by value because the returned function outlives this call. It answers
    // before it returns: done is called exactly once, on the caller's thread, with either the
    // bytes and an empty problem or no bytes and "404".
    return [root](const qzr::platform::RequestPath& path,
                  std::function<void(std::optional<std::string>, std::string)> done) {
        const std::string prefix = "file://" + root.string() + "/";
        const fs::path file =
            path.Url.starts_with(prefix) ? root / path.Url.substr(prefix.size()) : fs::path(path.Url);
        std::error_code error;
        // The error_code overload doesn't throw, so a path that can't be examined ends as "404"
        // like one that isn't there. The catalogue asks for pictures under several names, so
        // misses are part of the normal load.
        if (!fs::is_regular_file(file, error)) {
            done(std::nullopt, "404");
            return;
        }
        done(ReadFile(file), {});
    };
}

// A cube of edge L1 in two variants.
constexpr const char* kSymbolScript = R"(
import sys, openpyxl
def p(name, value):
    return '<node Name="%s" Type="Parameter" Value="%s" Quantity="length" Visible="-1"/>' % (name, value)
def g(name, kind, children, value=''):
    return '<node Name="%s" Type="%s" Value="%s" Visible="-1">%s</node>' % (name, kind, value, children)
box = g('Box', 'Box', g('Geometry', 'Geometry', p('L1', 'L1') + p('L2', 'L1 / 2') + p('L3', 'L1')), '1')
cyl = g('Cylinder', 'Cylinder', g('Geometry', 'Geometry', p('L1', 'L1 * 2') + p('D1', 'L1 / 3')), '1')
xml = g('Project', 'Project', g('Symbol', 'Symbol', g('Parameters', 'Parameters', p('L1', '0')) +
        g('Geometry', 'Geometry', box + cyl)))
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Code'
ws['A1'] = 'Version'; ws['A2'] = 17; ws['A3'] = xml
ws = wb.create_sheet('Symbol')
ws['A1'] = 'Start'
ws.append([None, 'Name', 'L1']); ws.append([None, 'Small', 0.5]); ws.append([None, 'Large', 1.0])
ws.append(['Mapping', 'SmartPlant 3D', 'x']); ws.append(['End'])
wb.save(sys.argv[1])
)";

// Stands in for the user's selection in the panel with fixed answers: one workbook path, one
// variant and the definition main puts into Symbol. Symbol must be filled before the first create
// click, because Definition hands out whatever it holds, null included.
struct Choice final : catalogue::ISketchCatalogueChoice {
    std::shared_ptr<catalogue::SymbolDesignerDefinition> Symbol;
    std::string CustomItemToLoadPath() const override { return "Data/Valves.xlsx"; }
    std::string LocalFile(const std::string&, std::string& problem) const override {
        problem = "none";
        return {};
    }
    std::shared_ptr<catalogue::SymbolDesignerDefinition> Definition(const std::string&) const override {
        return Symbol;
    }
    // Must match a row name in the workbook the script writes. Large is the last of its two
    // variants, which is why the baseline in main takes Variants.back() to work with the same
    // values.
    std::string SelectedSymbolVariantName() const override { return "Large"; }
    void DeselectFiles() override {}
};

// Gives the item factory one sketch to build into. It keeps references to the mesh cache and the
// choice and a plain pointer to an object of the scene, so all three must outlive it; main
// declares them before the host for that reason.
struct Host final : factories::ISketchFactoryHost {
    Host(qzr::engine::Scene& scene, qzr::model::meshes::MeshCache& cache, Choice& choice)
        : cache(cache), choice(choice) {
        view = scene.CreateObject("Sketch");
        controller = view->AddComponent<items::SketchItemsController>();
        // Made last: the factory receives this host, whose view and controller are set by then.
        registry = std::make_unique<factories::SketchItemFactory>(*this);
    }
    qzr::engine::SceneObject* CurrentViewObject() override { return view; }
    items::SketchItemsController* CurrentItems() override { return controller; }
    // Returns the number before raising it, so the first item gets 1, the second 2. Nothing resets
    // it between the timed runs.
    std::int32_t NextCreateCounter() override { return counter++; }
    items::SketchEditMode EditMode() const override { return items::SketchEditMode::None; }
    void SetEditMode(items::SketchEditMode) override {}
    void SelectExclusive(items::SketchItem&) override {}
    void SaveCreated(items::SketchItem&) override {}
    items::SketchRenderServices RenderServices() const override { return {&cache, nullptr}; }
    catalogue::ISketchCatalogueChoice* Catalogue() const override { return &choice; }

    qzr::model::meshes::MeshCache& cache;
    Choice& choice;
    qzr::engine::SceneObject* view = nullptr;
    items::SketchItemsController* controller = nullptr;
    std::unique_ptr<factories::SketchItemFactory> registry;
    std::int32_t counter = 1;
};

// Hands over an empty first step, so whatever the run needs has to be done inside it or before the
// measurement. The median comes in microseconds: 2500 becomes 2.5 ms.
double MedianMs(const std::function<void()>& run, int runs) {
    return qzr::benchsupport::MedianMicroseconds([] {}, run, runs) / 1000.0;
}

}  // namespace

int main() {
    qzr::bench::OffscreenApplication("bench_sketchcatalogue");
    // An empty sink swallows the conversion warnings, which would otherwise mix with the printed
    // results.
    qzr::math::Extensions::SetWarningSink([](std::string_view) {});
    // The process number in the folder name keeps two benches running at the same time out of each
    // other's files.
    const fs::path root = fs::temp_directory_path() / ("qzr_bench_catalogue_" + std::to_string(::getpid()));
    fs::create_directories(root / "Data");
    {
        // The block around this stream matters: leaving it closes the index and writes out its
        // buffered lines before the first load reads the file.
        std::ofstream index(root / "Data" / "qzrsketchitemindex.txt");
        QImage picture(64, 64, QImage::Format_RGB32);
        for (int i = 0; i < kItems; ++i) {
            // Integer division puts 50 items in a row into one folder: item 73 goes to
            // Data/lib1/Item73.obj, with Item73.png beside it.
            const std::string folder = "Data/lib" + std::to_string(i / 50);
            fs::create_directories(root / folder);
            const std::string item = folder + "/Item" + std::to_string(i) + ".obj";
            index << item << '\n';
            std::ofstream(root / item) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
            // The colour shifts from item to item and repeats after 256: item 300 gets red 44,
            // green 128 and blue 211.
            picture.fill(QColor(i % 256, 128, 255 - i % 256));
            picture.save(
                QString::fromStdString((root / (folder + "/Item" + std::to_string(i) + ".png")).string()));
        }
    }
    const auto paths = std::make_shared<qzr::model::ModelFilePathProvider>("file://" + root.string() + "/");
    std::size_t shown = 0;
    const double load = MedianMs(
        [&] {
            // The view is built and destroyed inside the timed run, so each run loads into an
            // empty catalogue and its cost includes both.
            SketchCatalogueView view({}, {});
            view.Load(paths, LocalFetch(root));
            // Counts folders as well as items, so the printed number is not simply kItems. The
            // value of the last run is the one printed.
            shown = view.Catalogue().EntryCount();
        },
        5);
    // The same index read and the same pictures decoded and scaled, without the catalogue.
    const double baseline = MedianMs(
        [&] {
            const std::string text = ReadFile(root / "Data" / "qzrsketchitemindex.txt");
            std::size_t start = 0;
            while (start < text.size()) {
                // Relies on the newline that ends each index line, the last one included: the
                // search then finds one every time, and start reaches the text's size and ends the
                // loop.
                const std::size_t end = text.find('\n', start);
                const std::string line = text.substr(start, end - start);
                start = end + 1;
                // Only PNG files were written, so each item costs two failed lookups and one hit.
                // Cutting four characters removes ".obj": "Data/lib1/Item73.obj" is tried as
                // "Data/lib1/Item73.jpg", then with ".jpeg", then with ".png".
                for (const char* extension : {".jpg", ".jpeg", ".png"}) {
                    const fs::path picture = root / (line.substr(0, line.size() - 4) + extension);
                    std::error_code error;
                    if (fs::is_regular_file(picture, error)) {
                        const std::string bytes = ReadFile(picture);
                        QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                                        static_cast<int>(bytes.size()));
                        image = image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    }
                }
            }
        },
        5);
    std::printf(
        "catalogue of %d items with pictures (%zu entries with folders): loaded in %.1f ms "
        "(reading the index and decoding the same pictures alone: %.1f ms)\n",
        kItems, shown, load, baseline);

    // One symbol placed by a create click.
    const fs::path workbook = root / "Valves.xlsx";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python starts.
    std::ofstream(root / "script.py") << kSymbolScript;
    const std::string command =
        "/usr/bin/python3 '" + (root / "script.py").string() + "' '" + workbook.string() + "'";
    // A missing interpreter, a missing openpyxl and a failed script all end here. The catalogue
    // figures are already printed, so the bench cleans up its folder and still reports success.
    if (std::system(command.c_str()) != 0) {
        std::printf("placing one symbol: openpyxl is not there, not measured\n");
        fs::remove_all(root);
        return 0;
    }
    const std::string bytes = ReadFile(workbook);
    Choice choice;
    catalogue::SketchParametricSymbolExcelCache cache({});
    choice.Symbol =
        cache.Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "Valves");
    auto storage = std::make_shared<qzr::model::streaming::MeshStorage>();
    qzr::model::meshes::MeshCache meshes(storage);
    qzr::engine::Scene scene;
    Host host(scene, meshes, choice);
    std::size_t solids = 0;
    const double place = MedianMs(
        [&] {
            // The items aren't removed between runs, so the sketch grows by one symbol a run, and
            // the runs share one mesh cache.
            items::SketchItem* item = host.registry->CreateSketchItemFromMenu(
                items::SketchItemType::ParametricSymbol, {1.0F, 0.0F, 2.0F});
            // The solids are the children of the placed item's scene object. A click that made no
            // item shows up as 0 in the printed line.
            solids = item != nullptr ? item->sceneObject().children().size() : 0;
        },
        21);
    std::size_t meshed = 0;
    const double shapesAlone = MedianMs(
        [&] {
            // Large sets L1 to 1.0, for which the script's formulas come to 1, 0.5 and 1 for the
            // box and to a length of 2 and a diameter of a third for the cylinder.
            const auto values = catalogue::SymbolDesignerDefinition::RemovePrefix(
                choice.Symbol->Variants.back().PredefinedParameterValues);
            // Set back in each run, so the printed number is the shapes of one symbol and not the
            // sum over the runs. Counting the triangles also makes use of each mesh.
            meshed = 0;
            for (const auto& shape : choice.Symbol->GetShapes(values)) {
                meshed += shape->GetMesh(12).Triangles.size() > 0 ? 1 : 0;
            }
        },
        21);
    std::printf(
        "placing one parametric symbol (%zu solids): %.3f ms (its %zu shapes rendered and meshed alone: "
        "%.3f ms)\n",
        solids, place, meshed, shapesAlone);
    fs::remove_all(root);
    return 0;
}

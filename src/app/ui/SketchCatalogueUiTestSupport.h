/*
 * Builds a small sketch catalogue on disk, opens a sample window over it and drives that window
 * with synthesised mouse events, so that tests go through the widgets as a user does. The fixture
 * hands WriteCatalogue to its window run; Python scripts save the workbooks, and the plain texts
 * and pictures are written directly. The helpers press catalogue rows, point into the 3D view and
 * read the outcome back from SketchViewsController and its current view. Loading, picking and
 * commands finish some frames after the event that starts them, so the helpers pump frames until a
 * condition holds instead of looking at once. The helpers that use ASSERT return void and give
 * their results through reference parameters; a failure in them leaves the helper, not the calling
 * test.
 */
#pragma once

// The sample window with a sketch catalogue in its package (an OBJ model with its picture, symbol
// workbooks written by openpyxl, an unreadable workbook), as the catalogue's window tests open it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "interaction/camera/MainCameraController.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/MediaPlayerDialog.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/files/SketchPersistenceManager.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchParametricSymbolModifier.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchCatalogueView.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::app::sketch_catalogue_test {

// The interpreter's configuration: metres and millimetres, and the valve length attribute in millimetres.
inline constexpr const char* kConfigurationScript = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Units'
for r in range(1, 4): ws.cell(r, 1, 'header'); ws.cell(r, 2, 'header')
for i, (sym, name, fac, std) in enumerate([('m', 'metre', 1, 1), ('mm', 'millimetre', 0.001, 0)]):
    r = 4 + i
    ws.cell(r, 2, 'length'); ws.cell(r, 4, ' '); ws.cell(r, 5, sym); ws.cell(r, 6, name); ws.cell(r, 8, 0)
    ws.cell(r, 9, fac); ws.cell(r, 13, std)
ws = wb.create_sheet('ReservedWords'); ws['A1'] = 'Word'; ws['A2'] = 'sin'
ws = wb.create_sheet('Attributes')
ws.append(['Path', 'Interface', 'Category', 'Attribute', 'User', 'Type', 'UnitsType', 'Primary'])
ws.append(['', 'IJUAValve', 'Dimensions', 'LenM', 'Length', 'Double', 'Distance', 'mm'])
ws = wb.create_sheet('AspectCode'); ws.append(['Marker', 'Name', '', 'Bit']); ws.append(['start']); ws.append(['END'])
ws = wb.create_sheet('AspectViewStyle'); ws.append(['Bit', 'Pattern', 'A', 'R', 'G', 'B'])
wb.save(sys.argv[1])
)";

// A cube of edge L1, in two variants given in millimetres; a workbook named "Pipe…" is a pipe fitting.
inline constexpr const char* kSymbolScript = R"(
import sys, openpyxl
def p(name, value, kind='Parameter', quantity='length'):
    return '<node Name="%s" Type="%s" Value="%s" Quantity="%s" Visible="-1"/>' % (name, kind, value, quantity)
def g(name, kind, children, value=''):
    return '<node Name="%s" Type="%s" Value="%s" Visible="-1">%s</node>' % (name, kind, value, children)
box = g('Box', 'Box', g('Geometry', 'Geometry', p('L1', 'L1') + p('L2', 'L1') + p('L3', 'L1')), '1')
# The edge's own handle: a length along x from 0.1 m to 2 m.
handle = g('Edge', 'LinearHandle', g('Length', 'Length', p('Minimum', '0.1') + p('Maximum', '2') +
                                       p('UsesParameter', 'L1')), '1')
xml = g('Project', 'Project', g('Settings', 'Settings', g('Description', 'Description', p('Name', "'x", 'Text', ''))) +
        g('Symbol', 'Symbol', g('Parameters', 'Parameters', p('L1', '0') + p('Twice', 'L1*2', 'WritebackParameter')) +
          g('Geometry', 'Geometry', box + handle)))
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Code'
ws['A1'] = 'Version'; ws['A2'] = 17; ws['A3'] = xml
ws = wb.create_sheet('Symbol')
ws['A1'] = 'Start'
if 'Pipe' in sys.argv[1]:
    # A fitting of a pipe: two ports, a face-to-face length and variants named by their sizes.
    ws.append([None, 'Name', 'L1', 'PipingPort1', 'PipingPort2', 'parFacetoFace'])
    ws.append([None, '50', 100, 'port', 'port', '150mm'])
    ws.append([None, '100', 100, 'port', 'port', '150mm'])
else:
    ws.append([None, 'Name', 'L1'])
    ws.append([None, 'Small', 400])
    ws.append([None, 'Large', 1000])
ws.append(['Mapping', 'SmartPlant 3D', 'LenM:L1'])
ws.append(['End'])
wb.save(sys.argv[1])
)";

// A symbol of one variant "Only" whose geometry the script's end writes: `write(geometry, parameters)` saves
// the workbook; p, t and g make parameter, text and group nodes, `at(x, y, z)` a translation.
inline constexpr const char* kOneVariantSymbolScript = R"(
import sys, openpyxl
def p(name, value, quantity='length'):
    return '<node Name="%s" Type="Parameter" Value="%s" Quantity="%s" Visible="-1"/>' % (name, value, quantity)
def t(name, value):
    return '<node Name="%s" Type="Text" Value="%s" Visible="-1"/>' % (name, value)
def g(name, kind, children, value=''):
    return '<node Name="%s" Type="%s" Value="%s" Visible="-1">%s</node>' % (name, kind, value, children)
def at(x, y, z):
    return g('Translation', 'Translation', p('X', x) + p('Y', y) + p('Z', z))
def write(geometry, parameters=''):
    xml = g('Project', 'Project', g('Settings', 'Settings', g('Description', 'Description', '')) +
            g('Symbol', 'Symbol', g('Parameters', 'Parameters', p('L1', '0') + parameters) +
              g('Geometry', 'Geometry', geometry)))
    wb = openpyxl.Workbook()
    ws = wb.active; ws.title = 'Code'
    ws['A1'] = 'Version'; ws['A2'] = 17; ws['A3'] = xml
    ws = wb.create_sheet('Symbol')
    ws['A1'] = 'Start'
    ws.append([None, 'Name', 'L1'])
    ws.append([None, 'Only', 1000])
    ws.append(['End'])
    wb.save(sys.argv[1])
)";

// A vessel's dished head of 1 m and, above it, the operator of its valve (a red handwheel).
inline constexpr const char* kVesselShapes = R"(
head = g('Head', 'VesselEnd', g('Geometry', 'Geometry', p('D1', '1') + p('L1', '0.05') + p('EndType', '1', '')), '1')
wheel = g('Wheel', 'Operator', g('Geometry', 'Geometry', p('L1', '0.3') + p('D1', '0.2')) + at('0', '0', '0.7'), '1')
write(head + wheel)
)";

// Lettering "QZR" of 0.6 m and, beside it, the rectangular end of a duct (an HVAC connector with its flange).
inline constexpr const char* kLetteringShapes = R"(
text = g('Label', 'ExtrudedText', g('Geometry', 'Geometry', p('L1', '0.3') + p('L2', '0.6') + t('Text', "'QZR")) +
         at('0', '-1.5', '0'), '1')
end = g('Duct', 'HVACConnector', g('Geometry', 'Geometry', p('L1', '0.6')) + t('UsesHVACPort', "'Port1") +
        at('0', '1.5', '0'), '1')
# The duct's port: a rectangle of 0.6 m by 0.6 m with a flange of 0.05 m, 0.3 m thick.
port = g('Port1', 'HVACPort', p('CornerRadius', '0') + p('CptOffset', '0') + p('CrossSectionShape', '1', '') +
         p('Depth', '0.6') + p('DimensionBaseOuter', '0') + p('EndPrep', '0', '') + p('FlangeWidth', '0.05') +
         p('FlowDirection', '0', '') + p('ID', '1', '') + p('PortDepth', '0') + p('PortIndex', '1', '') +
         p('PortStatus', '0', '') + p('SymbolDefinition', '0', '') + p('Thickness', '0.3') + p('Width', '0.6'))
write(text + end, port)
)";

// A unit cube standing on y = 0: x and z run from -0.5 to 0.5 and y from 0 to 1. OBJ counts
// vertices from 1, so "f 1 2 3 4" is the side at z = -0.5. The six faces are wound in the same
// sense, so a change to the vertex order has to be carried through each of them.
inline constexpr const char* kCubeObj = R"(v -0.5 0 -0.5
v 0.5 0 -0.5
v 0.5 1 -0.5
v -0.5 1 -0.5
v -0.5 0 0.5
v 0.5 0 0.5
v 0.5 1 0.5
v -0.5 1 0.5
f 1 2 3 4
f 5 8 7 6
f 1 5 6 2
f 2 6 7 3
f 3 7 8 4
f 5 1 4 8
)";

// Fills the package's Data folder. Crate, Valves, Broken and PipeValves are reachable from the
// index, the last three through the included list. Vessel.xlsx and Lettering.xlsx are written
// beside them but listed nowhere, so a test that wants them has to name them itself, for example
// in a sketch file.
inline void WriteCatalogue(const std::filesystem::path& root) {
    const auto data = root / "Data";
    const auto folder = data / "catalogue";
    std::filesystem::create_directories(folder);
    // One index holds a starred line, a plain path, an include and a path that climbs out of the
    // folder, so a single load meets each kind of line. Nothing here creates outside.obj. The
    // stream is a temporary: it is flushed and closed at the end of the statement, before anything
    // can read the file.
    std::ofstream(data / "qzrsketchitemindex.txt") << "* the test's catalogue\n"
                                                      "Data/catalogue/Crate.obj\n"
                                                      "-include Data/more.txt\n"
                                                      "../outside.obj\n";
    // The unreadable workbook stands between two good ones. A reader that gave up at Broken.xlsx
    // would never list PipeValves, which PlaceAFittingOnAPipe presses.
    std::ofstream(data / "more.txt")
        << "Data/catalogue/Valves.xlsx\nData/catalogue/Broken.xlsx\nData/catalogue/PipeValves.xlsx\n";
    std::ofstream(folder / "Crate.obj") << kCubeObj;
    // The icon is plain red and the larger picture plain blue, so a test can tell by colour which
    // of the two is shown. Both share the stem "Crate" with the model.
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 0));
    icon.save(QString::fromStdString((folder / "Crate.png").string()));
    QImage help(32, 32, QImage::Format_RGB32);
    help.fill(QColor(0, 0, 255));
    // JPEG is lossy, so the blue read back may differ slightly from (0, 0, 255); compare it with a
    // tolerance.
    help.save(QString::fromStdString((folder / "Crate_media.jpg").string()));
    // An .xlsx file is a zip archive, so this text already fails when the container is opened,
    // before any sheet is looked for.
    std::ofstream(folder / "Broken.xlsx") << "this is no workbook";
    // The same script writes both workbooks and looks for "Pipe" in the path it is given. It
    // searches the whole path and not just the file name, so the package's folder must not contain
    // that word, or Valves.xlsx would become a fitting as well.
    test::Python(folder, kSymbolScript, (folder / "Valves.xlsx").string());
    test::Python(folder, kSymbolScript, (folder / "PipeValves.xlsx").string());
    // The shared part has to come first, as it defines write() and the node helpers that the
    // shapes call at their end. The std::string makes the + possible, since two character pointers
    // cannot be added.
    test::Python(folder, std::string(kOneVariantSymbolScript) + kVesselShapes,
                 (folder / "Vessel.xlsx").string());
    test::Python(folder, std::string(kOneVariantSymbolScript) + kLetteringShapes,
                 (folder / "Lettering.xlsx").string());
    test::Python(folder, kConfigurationScript, (data / "symbolinterpreterconfig.xlsx").string());
    // The catalogue folder should hold catalogue files alone, so the script goes once the last
    // workbook is saved. Removing a file that is absent is no error.
    std::filesystem::remove(folder / "script.py");
}

// GoogleTest makes a new fixture object for each test, so every test has a window run of its own
// and cannot see rows or sketches left by another.
class SketchCatalogueUiTest : public ::testing::Test {
protected:
    // Looked up anew at each call and null while the window has no such list, which is why Row
    // checks for it.
    QListWidget* List() { return run.Window().findChild<QListWidget*>("SketchCatalogueList"); }
    // Takes the first row whose text starts with `name`, so anything after the name does not
    // matter. "Valves" does not match "PipeValves", but "50" would also match a row "500". The
    // list owns the row it returns; ask again after running frames instead of keeping the pointer.
    QListWidgetItem* Row(const QString& name) {
        QListWidget* list = List();
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(name)) {
                return list->item(i);
            }
        }
        return nullptr;
    }
    // Presses a row of the catalogue as a user does.
    void Press(const QString& name) {
        ASSERT_TRUE(run.RunUntil([&] { return Row(name) != nullptr; })) << name.toStdString();
        QListWidget* list = List();
        // visualItemRect answers in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list. The row must be scrolled into sight, as its centre is
        // otherwise outside the viewport.
        const QPoint at = list->visualItemRect(Row(name)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        run.Frames(2);
    }
    // Points of the view as shares of its width and height, the nearest to its middle first, leaving out
    // those within `apart` of the middle (whatever the view's shape, some of them lie on the plant).
    static std::vector<QPointF> PointsFromTheMiddle(double apart) {
        std::vector<QPointF> points;
        // Each axis takes the seven shares 0.2, 0.3 and so on to 0.8, which makes 49 points. The
        // bound lies half a step beyond 0.8, so rounding in the repeated additions can neither
        // drop the last value nor add an eighth.
        for (double x = 0.2; x < 0.85; x += 0.1) {
            for (double y = 0.2; y < 0.85; y += 0.1) {
                // The larger of the two offsets counts, so a square is left out and not a circle.
                // With apart = 0.15 the nine points at most 0.1 off on both axes go and 40 remain;
                // with 0 all 49 stay.
                if (std::max(std::abs(x - 0.5), std::abs(y - 0.5)) >= apart) {
                    points.emplace_back(x, y);
                }
            }
        }
        // Here the straight distance counts: with apart = 0.15 the first points are those 0.2 from
        // the middle along one axis. The stable sort keeps equal distances in grid order, so each
        // run tries the points in the same order.
        std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
            return std::hypot(a.x() - 0.5, a.y() - 0.5) < std::hypot(b.x() - 0.5, b.y() - 0.5);
        });
        return points;
    }
    // Moves the mouse over the view, at the first of the points where the cursor's mark shows and comes to
    // rest (the create kind may be made there), and clicks: the cursor's place.
    math::types::Vector3 ClickIntoView(sketches::SketchViewsController& views,
                                       const std::vector<QPointF>& points) {
        run.Window().activateWindow();
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        for (const QPointF& share : points) {
            const QPoint at(static_cast<int>(run.View().width() * share.x()),
                            static_cast<int>(run.View().height() * share.y()));
            QTest::mouseMove(&run.View(), at);
            math::types::Vector3 place = views.CursorController()->CursorPosition();
            int still = 0;
            // A point gets at least 200 frames and 15 s: on a busy machine the picks that place the mark
            // come frames late.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            for (int frame = 0; (frame < 200 || std::chrono::steady_clock::now() < until) && still < 5;
                 ++frame) {
                run.Frames(1);
                const math::types::Vector3 now = views.CursorController()->CursorPosition();
                // Counts frames in a row in which the mark is visible and has moved less than 1e-4
                // since the frame before. A hidden mark or a jump sets the count back to 0, so
                // four quiet frames and a jump start again from nothing; five in a row count as
                // rest.
                still = views.CursorController()->CursorVisible() && (now - place).magnitude() < 1e-4F
                            ? still + 1
                            : 0;
                place = now;
            }
            if (still >= 5) {
                // The click goes to the very pixel where the mark came to rest. The returned place
                // was read before the click, so whatever the click does to the cursor cannot
                // change it.
                QTest::mouseClick(&run.View(), Qt::LeftButton, {}, at);
                return place;
            }
        }
        // The test is marked as failed but goes on, and the vector returned then is no clicked
        // place. The create type in the message tells which mode found no spot.
        ADD_FAILURE() << "the mark shows nowhere; create type "
                      << static_cast<int>(views.Controller().CursorType());
        return {};
    }
    template <typename Item>
    Item* Placed(sketches::SketchView& view) {
        // The first live item in the list's order that is an Item or derived from it, null when
        // there is none. Items marked as deleted can still be in the list, so they have to be
        // passed over.
        for (auto* item : view.ItemsController()->Items()) {
            if (auto* found = dynamic_cast<Item*>(item); found != nullptr && !item->Deleted()) {
                return found;
            }
        }
        return nullptr;
    }

    // A world point as a point of the view widget.
    QPoint OnView(const math::types::Vector3& world) {
        // The camera counts y upwards from the lower edge and the widget downwards from the upper
        // one. In a view 600 high, a screen y of 149.6 rounds to 150 and becomes 600 - 1 - 150 =
        // 449. The result holds for the camera's present position, so frame the scene first and
        // convert afterwards.
        const auto screen = run.MainCamera().CameraComponent()->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(screen.x)),
                run.View().height() - 1 - static_cast<int>(std::lround(screen.y))};
    }

    // Sets the camera onto `box` and waits until it rests there.
    void Frame(const math::types::Bounds& box) { ASSERT_TRUE(run.FrameAndWaitForRest(box)); }

    // Opens a sketch file of these items (their JSON) as a user opens one, and gives its parametric symbol.
    void LoadSymbolSketch(const std::string& items, sketches::items::SketchParametricSymbol*& symbol) {
        run.WaitUntilLoaded();
        sketches::SketchViewsController* views = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        ASSERT_NE(views->Persistence(), nullptr);
        // The process id keeps test programs that run side by side from writing over each other's
        // file.
        const auto file =
            std::filesystem::temp_directory_path() /
            ("qzr-catalogue-symbols-" + std::to_string(QCoreApplication::applicationPid()) + ".json");
        // `items` is pasted between the brackets of an array, so it has to be one JSON object, or
        // several separated by commas, without brackets of its own. When it holds several symbols,
        // the first live one is returned.
        std::ofstream(file) << R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" << items
                            << "]}";
        // Empty means that loading has not ended, false that it ended badly. The wait below
        // therefore stops on either outcome, and the check after it tells them apart.
        std::optional<bool> loaded;
        core::ExecutionController::StartRoutine(views->Persistence()->LoadSketchSteps(
            file, std::string("Symbols"), [&](bool ok) { loaded = ok; }));
        ASSERT_TRUE(run.RunUntil([&] { return loaded.has_value(); }));
        // Removed before the result is checked, so a sketch that fails to load does not leave its
        // file behind.
        std::filesystem::remove(file);
        ASSERT_EQ(loaded, true);
        ASSERT_NE(views->Current(), nullptr);
        symbol = Placed<sketches::items::SketchParametricSymbol>(*views->Current());
        ASSERT_NE(symbol, nullptr);
    }

    // What PlaceAFittingOnAPipe made, once it is made.
    struct PlacedFitting {
        // The struct owns nothing it points to. It is filled step by step, so after a failed
        // assertion the later fields still have their defaults; check for a fatal failure before
        // using `fitting`.
        sketches::SketchViewsController* views = nullptr;
        sketches::SketchView* view = nullptr;
        sketches::sketchrouting::SketchPipingNode* fitting = nullptr;
        math::types::Vector3 middle;  // where the pipe was clicked
        int steps = 0;                // the undo steps before the fitting
    };
    // Starts a pipe with the Pipe command and clicks the catalogue's pipe fitting of size 100 onto its
    // middle, as a user does.
    void PlaceAFittingOnAPipe(PlacedFitting& placed) {
        namespace sr = sketches::sketchrouting;
        run.WaitUntilLoaded();
        // A reference to the caller's field, so the assignment inside the wait below fills
        // `placed` as well.
        sketches::SketchViewsController*& views = placed.views;
        ASSERT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        views->CreateView();
        ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
        placed.view = views->Current();
        sketches::SketchView& view = *placed.view;
        ASSERT_NE(view.Routing(), nullptr);
        auto* catalogue = run.Window().findChild<sketches::SketchCatalogueView*>("SketchCatalogue");
        ASSERT_NE(catalogue, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return catalogue->IsLoaded(); }));

        auto* pipeButton = run.Window().findChild<QAbstractButton*>("SketchCreatePipingNode");
        ASSERT_NE(pipeButton, nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return pipeButton->isVisible() && pipeButton->isEnabled(); }));
        QTest::mouseClick(pipeButton, Qt::LeftButton);
        auto& piping = view.Routing()->Piping();
        // An empty system counts as no nodes, and its container is asked for only when there is
        // something in it.
        const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
        ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2; })) << "the Pipe command starts a pipe";
        auto* pipe = piping.Container().Sections().front().get();
        // Half of Direction() leads to the middle because it is taken as the whole way from one
        // node to the other: from x = 0 to x = 4 this gives x = 2. A unit vector would not do
        // here.
        const math::types::Vector3 middle = pipe->FromNode()->Position() + pipe->Direction() * 0.5F;
        placed.middle = middle;
        // The box starts as a point at one end and grows to the other, so the origin is not drawn
        // in. A straight pipe along an axis has no extent across it; Expand gives the box some.
        math::types::Bounds box(pipe->FromNode()->Position(), {});
        box.Encapsulate(pipe->ToNode()->Position());
        box.Expand(3.0F);
        // The camera must be at rest before OnView turns the middle into a pixel. Frame's own
        // ASSERT would only leave Frame, hence the check around the call.
        ASSERT_NO_FATAL_FAILURE(Frame(box));
        // Counted after the pipe exists and before the catalogue is touched, so the difference
        // from a later count is what placing the fitting recorded.
        placed.steps = view.ViewSnapshotManager.ChangeSetCount();

        // Pressing the workbook brings up its variants as further rows. Both sizes are waited for,
        // and then 100 is pressed, which makes the fitting the thing to be placed.
        Press("PipeValves");
        ASSERT_TRUE(run.RunUntil([&] { return Row("100") != nullptr && Row("50") != nullptr; }));
        Press("100");
        EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::PipingParametricSymbol)
            << "the workbook's variants are pipe fittings";
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        QTest::mouseMove(&run.View(), OnView(middle));
        // Picking takes some frames after the mouse has moved. Clicking before the pipe is the
        // hovered item could place the fitting without cutting the pipe.
        ASSERT_TRUE(run.RunUntil([&] {
            return dynamic_cast<sr::SketchPipingSection*>(views->CursorController()->HoveredItem()) !=
                   nullptr;
        })) << "the pointer rests on the pipe";
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(middle));
        // The pipe had two end nodes and one section. The fitting becomes a third node between
        // them, which leaves two sections.
        ASSERT_TRUE(run.RunUntil([&] { return nodes() == 3; })) << "the fitting splits the pipe";
        EXPECT_EQ(piping.Container().Sections().size(), 2U);
        // The pipe's ends are nodes too, so the fitting is told apart by its item's type. A node
        // may have no such sketch item, hence the null check.
        for (const auto& node : piping.Container().Nodes()) {
            auto* item = sr::ItemOf<sr::SketchPipingNode>(node.get());
            if (item != nullptr && item->Type == sketches::items::SketchItemType::PipingParametricSymbol) {
                placed.fitting = item;
            }
        }
        ASSERT_NE(placed.fitting, nullptr);
    }

    // WriteCatalogue is passed and not called here; the run calls it with the folder to fill.
    test::SampleWindowRun run{"qzr-sketch-catalogue-ui", WriteCatalogue};
};

}  // namespace qzr::app::sketch_catalogue_test

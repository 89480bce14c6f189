// The sketch panel's catalogue as a user meets it: in a sketch tab the panel lists the package's OBJ model
// with its picture, its symbol workbook and a workbook that cannot be read; a click on the model and then
// into the view places the model at the cursor; a symbol workbook opens to its variants, and a variant
// picked and placed is drawn from the workbook in the sizes of the package's configuration.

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

namespace qzr::app {
namespace {

// The interpreter's configuration: metres and millimetres, and the valve length attribute in millimetres.
constexpr const char* kConfigurationScript = R"(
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
constexpr const char* kSymbolScript = R"(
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

// A vessel's dished head of 1 m and, above it, the operator of its valve (a red handwheel).
constexpr const char* kVesselScript = R"(
import sys, openpyxl
def p(name, value, quantity='length'):
    return '<node Name="%s" Type="Parameter" Value="%s" Quantity="%s" Visible="-1"/>' % (name, value, quantity)
def g(name, kind, children, value=''):
    return '<node Name="%s" Type="%s" Value="%s" Visible="-1">%s</node>' % (name, kind, value, children)
head = g('Head', 'VesselEnd', g('Geometry', 'Geometry', p('D1', '1') + p('L1', '0.05') + p('EndType', '1', '')), '1')
wheel = g('Wheel', 'Operator', g('Geometry', 'Geometry', p('L1', '0.3') + p('D1', '0.2')) +
          g('Translation', 'Translation', p('X', '0') + p('Y', '0') + p('Z', '0.7')), '1')
xml = g('Project', 'Project', g('Settings', 'Settings', g('Description', 'Description', '')) +
        g('Symbol', 'Symbol', g('Parameters', 'Parameters', p('L1', '0')) + g('Geometry', 'Geometry', head + wheel)))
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

constexpr const char* kCubeObj = R"(v -0.5 0 -0.5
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

void WriteCatalogue(const std::filesystem::path& root) {
    const auto data = root / "Data";
    const auto folder = data / "catalogue";
    std::filesystem::create_directories(folder);
    std::ofstream(data / "qzrsketchitemindex.txt") << "* the test's catalogue\n"
                                                      "Data/catalogue/Crate.obj\n"
                                                      "-include Data/more.txt\n"
                                                      "../outside.obj\n";
    std::ofstream(data / "more.txt")
        << "Data/catalogue/Valves.xlsx\nData/catalogue/Broken.xlsx\nData/catalogue/PipeValves.xlsx\n";
    std::ofstream(folder / "Crate.obj") << kCubeObj;
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 0));
    icon.save(QString::fromStdString((folder / "Crate.png").string()));
    QImage help(32, 32, QImage::Format_RGB32);
    help.fill(QColor(0, 0, 255));
    help.save(QString::fromStdString((folder / "Crate_media.jpg").string()));
    std::ofstream(folder / "Broken.xlsx") << "this is no workbook";
    test::Python(folder, kSymbolScript, (folder / "Valves.xlsx").string());
    test::Python(folder, kSymbolScript, (folder / "PipeValves.xlsx").string());
    test::Python(folder, kVesselScript, (folder / "Vessel.xlsx").string());
    test::Python(folder, kConfigurationScript, (data / "symbolinterpreterconfig.xlsx").string());
    std::filesystem::remove(folder / "script.py");
}

class SketchCatalogueUiTest : public ::testing::Test {
protected:
    QListWidget* List() { return run.Window().findChild<QListWidget*>("SketchCatalogueList"); }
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
        const QPoint at = list->visualItemRect(Row(name)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        run.Frames(2);
    }
    // Points of the view as shares of its width and height, the nearest to its middle first, leaving out
    // those within `apart` of the middle (whatever the view's shape, some of them lie on the plant).
    static std::vector<QPointF> PointsFromTheMiddle(double apart) {
        std::vector<QPointF> points;
        for (double x = 0.2; x < 0.85; x += 0.1) {
            for (double y = 0.2; y < 0.85; y += 0.1) {
                if (std::max(std::abs(x - 0.5), std::abs(y - 0.5)) >= apart) {
                    points.emplace_back(x, y);
                }
            }
        }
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
                still = views.CursorController()->CursorVisible() && (now - place).magnitude() < 1e-4F
                            ? still + 1
                            : 0;
                place = now;
            }
            if (still >= 5) {
                QTest::mouseClick(&run.View(), Qt::LeftButton, {}, at);
                return place;
            }
        }
        ADD_FAILURE() << "the mark shows nowhere; create type "
                      << static_cast<int>(views.Controller().CursorType());
        return {};
    }
    template <typename Item>
    Item* Placed(sketches::SketchView& view) {
        for (auto* item : view.ItemsController()->Items()) {
            if (auto* found = dynamic_cast<Item*>(item); found != nullptr && !item->Deleted()) {
                return found;
            }
        }
        return nullptr;
    }

    // A world point as a point of the view widget.
    QPoint OnView(const math::types::Vector3& world) {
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
        const auto file =
            std::filesystem::temp_directory_path() /
            ("qzr-catalogue-symbols-" + std::to_string(QCoreApplication::applicationPid()) + ".json");
        std::ofstream(file) << R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" << items
                            << "]}";
        std::optional<bool> loaded;
        core::ExecutionController::StartRoutine(views->Persistence()->LoadSketchSteps(
            file, std::string("Symbols"), [&](bool ok) { loaded = ok; }));
        ASSERT_TRUE(run.RunUntil([&] { return loaded.has_value(); }));
        std::filesystem::remove(file);
        ASSERT_EQ(loaded, true);
        ASSERT_NE(views->Current(), nullptr);
        symbol = Placed<sketches::items::SketchParametricSymbol>(*views->Current());
        ASSERT_NE(symbol, nullptr);
    }

    // What PlaceAFittingOnAPipe made, once it is made.
    struct PlacedFitting {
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
        const auto nodes = [&] { return piping.IsEmpty() ? 0U : piping.Container().Nodes().size(); };
        ASSERT_TRUE(run.RunUntil([&] { return nodes() == 2; })) << "the Pipe command starts a pipe";
        auto* pipe = piping.Container().Sections().front().get();
        const math::types::Vector3 middle = pipe->FromNode()->Position() + pipe->Direction() * 0.5F;
        placed.middle = middle;
        math::types::Bounds box(pipe->FromNode()->Position(), {});
        box.Encapsulate(pipe->ToNode()->Position());
        box.Expand(3.0F);
        ASSERT_NO_FATAL_FAILURE(Frame(box));
        placed.steps = view.ViewSnapshotManager.ChangeSetCount();

        Press("PipeValves");
        ASSERT_TRUE(run.RunUntil([&] { return Row("100") != nullptr && Row("50") != nullptr; }));
        Press("100");
        EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::PipingParametricSymbol)
            << "the workbook's variants are pipe fittings";
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        QTest::mouseMove(&run.View(), OnView(middle));
        ASSERT_TRUE(run.RunUntil([&] {
            return dynamic_cast<sr::SketchPipingSection*>(views->CursorController()->HoveredItem()) !=
                   nullptr;
        })) << "the pointer rests on the pipe";
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(middle));
        ASSERT_TRUE(run.RunUntil([&] { return nodes() == 3; })) << "the fitting splits the pipe";
        EXPECT_EQ(piping.Container().Sections().size(), 2U);
        for (const auto& node : piping.Container().Nodes()) {
            auto* item = sr::ItemOf<sr::SketchPipingNode>(node.get());
            if (item != nullptr && item->Type == sketches::items::SketchItemType::PipingParametricSymbol) {
                placed.fitting = item;
            }
        }
        ASSERT_NE(placed.fitting, nullptr);
    }

    test::SampleWindowRun run{"qzr-sketch-catalogue-ui", WriteCatalogue};
};

// A sketch file with a parametric symbol whose workbook no one has opened yet (nothing was picked in the
// catalogue): the load reads the workbook first, so the symbol is drawn from it.
TEST_F(SketchCatalogueUiTest, ALoadedSketchsSymbolIsDrawnFromItsWorkbookThatTheLoadReadsFirst) {
    sketches::items::SketchParametricSymbol* symbol = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadSymbolSketch(
        R"({"Type": 3001, "Name": "Valve", "ExcelPath": "Data/catalogue/Valves.xlsx", "UsedVariant": "Large",
            "DynamicProperties": {"Symbol Attributes/L1": "1000"}})",
        symbol));
    ASSERT_EQ(symbol->RenderInformations().size(), 1u) << "drawn from its workbook";
    EXPECT_NEAR(symbol->ItemBounds().extents.x, 0.5F, 0.01F) << "a cube of 1000 mm";
}

// A symbol with a vessel's head and the operator of its valve, placed high above the plant: both are in the
// picture, the operator as its red handwheel; hidden, the symbol leaves neither.
TEST_F(SketchCatalogueUiTest, AVesselHeadAndAnOperatorOfASymbolAreInThePicture) {
    sketches::items::SketchParametricSymbol* symbol = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadSymbolSketch(
        R"({"Type": 3001, "Name": "Vessel", "ExcelPath": "Data/catalogue/Vessel.xlsx", "UsedVariant": "Only",
            "Color": "#3366CCFF", "Position": {"X": 0, "Y": 100, "Z": 100}})",
        symbol));
    ASSERT_EQ(symbol->RenderInformations().size(), 2U) << "the head and the operator";
    auto* head = symbol->RenderInformations()[0];
    const math::types::Bounds headBox = head->GetComponent<engine::MeshRenderer>()->bounds();
    EXPECT_NEAR(headBox.extents.z, 0.5F, 0.02F) << "a head of 1 m across";
    math::types::Bounds box = symbol->ItemBounds();
    box.Expand(0.5F);
    ASSERT_NO_FATAL_FAILURE(Frame(box));

    const auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    const QPoint centre = OnView(headBox.center);
    const QRect middle(centre - QPoint(10, 10), QSize(21, 21));
    // The picture without the symbol first, then with it until the handwheel and the head have come.
    symbol->SetState(false);
    QImage hidden;
    ASSERT_TRUE(run.RunUntil([&] {
        hidden = run.ViewPicture();
        return test::SampleWindowRun::CountPixels(hidden, red) == 0;
    })) << "the hidden symbol leaves no red";
    symbol->SetState(true);
    QImage shown;
    EXPECT_TRUE(run.RunUntil([&] {
        shown = run.ViewPicture();
        return test::SampleWindowRun::CountPixels(shown, red) > 20 &&
               test::MeanDifference(shown.copy(middle), hidden.copy(middle)) > 10.0;
    })) << "the red handwheel shows and the head covers the middle";
}

// A piping symbol picked in the catalogue and clicked onto a sketch pipe becomes a fitting of that pipe: the
// pipe is split where it was clicked, the fitting is drawn from the workbook's variant of the pipe's size,
// and the placing is one undo step; the pick is let go.
TEST_F(SketchCatalogueUiTest, APipingSymbolClickedOntoAPipeBecomesAFittingOfIt) {
    namespace sr = sketches::sketchrouting;
    PlacedFitting placed;
    ASSERT_NO_FATAL_FAILURE(PlaceAFittingOnAPipe(placed));
    sketches::SketchView& view = *placed.view;
    sr::SketchPipingNode* fitting = placed.fitting;
    const math::types::Vector3 middle = placed.middle;
    const int steps = placed.steps;
    ASSERT_NE(fitting, nullptr);
    auto* node = dynamic_cast<sketches::piping::PipingNode*>(fitting->Data());
    ASSERT_NE(node, nullptr);
    EXPECT_LT((node->Position() - middle).magnitude(), 0.1F) << "where the pipe was clicked";
    auto* symbol = dynamic_cast<sketches::piping::ParametricSymbolNodeProperties*>(&node->Properties());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->ExcelPath, "Data/catalogue/PipeValves.xlsx");
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* object : fitting->sceneObject().children()) {
            if (object->name() == "Symbol shape") {
                return true;
            }
        }
        return false;
    })) << "the fitting's body is drawn from the workbook";
    EXPECT_LT(symbol->FaceToFace, 0.15F + 1e-4F) << "150 mm face to face, less the flange faces";
    EXPECT_GT(symbol->FaceToFace, 0.1F);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
    ASSERT_TRUE(run.RunUntil([&] { return Row("100") != nullptr && !Row("100")->isSelected(); }))
        << "the pick is let go once its fitting is made";
}

// A fitting's end preparation as a user meets it in German: selected with a click in the view, its drop-down
// lists the ends by their German names; the one picked is stored by its own name, which files and commands
// use, and the fitting takes it. A change of language names the choices anew at once and keeps the choice.
TEST_F(SketchCatalogueUiTest, AFittingsEndChoicesShowInTheLanguageChosenAndStoreTheirOwnNames) {
    struct English {
        ~English() { shell::TranslationManager::SetLanguage("en"); }
    } english;
    shell::TranslationManager::SetLanguage("de");
    PlacedFitting placed;
    ASSERT_NO_FATAL_FAILURE(PlaceAFittingOnAPipe(placed));
    ASSERT_TRUE(run.RunUntil([&] { return Row("100") != nullptr && !Row("100")->isSelected(); }))
        << "the pick is let go";
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(placed.middle));
    ASSERT_TRUE(run.RunUntil([&] {
        return placed.view->SelectedSketchItems() ==
               std::vector<sketches::items::SketchItem*>{placed.fitting};
    })) << "the click selects the fitting";
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    const std::string key = "End Preparation";
    QComboBox* ends = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && ends->isVisible();
    })) << "the fitting's end preparation shows";
    auto* name = properties->findChild<QLabel*>(QString::fromStdString("SketchPropertyName_" + key));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Endenbearbeitung");
    const auto choices = [&] {
        QStringList texts;
        for (int row = 0; row < ends->view()->model()->rowCount(); ++row) {
            texts << ends->view()->model()->index(row, 0).data().toString();
        }
        return texts;
    };
    EXPECT_EQ(ends->currentText(), "Geflanscht") << "a new fitting's ends are bolted";

    // The drop-down opened with a click lists the German names; the first is picked with the keys (a click
    // just after the opening one is taken for a double click and ignored).
    QTest::mouseClick(ends, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return ends->view()->isVisible(); })) << "the drop-down opens";
    EXPECT_EQ(choices(), (QStringList{"Außengewinde", "Innengewinde", "Geflanscht"}));
    QAbstractItemView* list = ends->view();
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    auto* node = dynamic_cast<sketches::piping::PipingNode*>(placed.fitting->Data());
    ASSERT_NE(node, nullptr);
    auto* symbol = dynamic_cast<sketches::piping::ParametricSymbolNodeProperties*>(&node->Properties());
    ASSERT_NE(symbol, nullptr);
    const auto stored = [&] {
        sketches::properties::SketchProperties* shown = properties->Shown();
        const auto* attribute = shown != nullptr ? shown->Attributes().Find(key) : nullptr;
        return attribute != nullptr ? attribute->Value().value_or("") : std::string();
    };
    ASSERT_TRUE(run.RunUntil([&] { return symbol->EndType() == sketches::piping::EndPreparationType::Male; }))
        << "the fitting takes the end picked; stored " << stored() << ", shown "
        << ends->currentText().toStdString();
    EXPECT_EQ(stored(), "Male") << "stored by its own name";
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && !ends->view()->isVisible() && ends->currentText() == "Außengewinde";
    })) << "the drop-down closes on the choice and shows it";

    // English at once, then German again: the names change, the choice and the stored value stay.
    shell::TranslationManager::SetLanguage("en");
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && choices() == QStringList{"Male", "Female", "Bolted"};
    })) << choices().join(", ").toStdString();
    EXPECT_EQ(ends->currentText(), "Male");
    EXPECT_EQ(ends->currentData().toString(), "Male");
    shell::TranslationManager::SetLanguage("de");
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && ends->currentText() == "Außengewinde";
    })) << ends->currentText().toStdString();
    EXPECT_EQ(choices(), (QStringList{"Außengewinde", "Innengewinde", "Geflanscht"}));
    EXPECT_EQ(stored(), "Male");
    EXPECT_EQ(symbol->EndType(), sketches::piping::EndPreparationType::Male);
}

// The help picture beside an item's file opens in the media dialog from the catalogue's help button; an
// item without one (a variant of a workbook that has none) shows the question mark.
TEST_F(SketchCatalogueUiTest, ThePickedItemsHelpPictureOpensInTheMediaDialog) {
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    views->CreateView();
    auto* catalogue = run.Window().findChild<sketches::SketchCatalogueView*>("SketchCatalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return catalogue->IsLoaded() && Row("Crate") != nullptr; }));
    auto* help = run.Window().findChild<QAbstractButton*>("SketchCatalogueHelpButton");
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isEnabled()) << "nothing picked yet";

    // The picture shown in the dialog that the help button opens, once it shows.
    const auto shownPicture = [&]() -> QImage {
        QImage shown;
        EXPECT_TRUE(run.RunUntil([&] {
            auto* dialog = run.Window().findChild<shell::MediaPlayerDialog*>("MediaPlayerDialog");
            auto* picture = dialog != nullptr ? dialog->findChild<QLabel*>("MediaPicture") : nullptr;
            if (picture == nullptr || !picture->isVisible() || picture->pixmap().isNull()) {
                return false;
            }
            shown = picture->pixmap().toImage();
            // Closed (it deletes itself), and not found again by the next look.
            dialog->setObjectName("MediaPlayerDialogSeen");
            dialog->close();
            return true;
        })) << "the media dialog shows a picture";
        return shown;
    };
    Press("Crate");
    ASSERT_TRUE(run.RunUntil([&] { return help->isEnabled(); })) << "the picked item has its help";
    QTest::mouseClick(help, Qt::LeftButton);
    const QImage crate = shownPicture();
    ASSERT_FALSE(crate.isNull());
    const QColor middle = crate.pixelColor(crate.width() / 2, crate.height() / 2);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);

    Press("Valves");
    ASSERT_TRUE(run.RunUntil([&] { return Row("Large") != nullptr; }));
    Press("Large");
    ASSERT_TRUE(run.RunUntil([&] { return help->isEnabled(); }));
    QTest::mouseClick(help, Qt::LeftButton);
    const QImage question = shownPicture();
    ASSERT_FALSE(question.isNull());
    const QColor centre = question.pixelColor(question.width() / 2, question.height() / 2);
    EXPECT_FALSE(centre.blue() > 200 && centre.red() < 60) << "not the crate's picture";
}

TEST_F(SketchCatalogueUiTest, APickedModelAndAPickedSymbolArePlacedAtTheCursor) {
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    views->CreateView();
    ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    sketches::SketchView& view = *views->Current();
    auto* dock = run.Window().findChild<QDockWidget*>("SketchTabDock");
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible(); })) << "the panel shows in a sketch tab";
    auto* catalogue = run.Window().findChild<sketches::SketchCatalogueView*>("SketchCatalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return catalogue->IsLoaded() && catalogue->PendingIcons() == 0; }));

    // The folder of the items, with the model, the readable and the unreadable workbook; the refused line
    // is named with its cause.
    ASSERT_TRUE(run.RunUntil([&] { return Row("Crate") != nullptr; }));
    for (const char* name : {"Back", "Broken", "Crate", "Valves"}) {
        EXPECT_NE(Row(name), nullptr) << name;
    }
    auto* status = run.Window().findChild<QLabel*>("SketchCatalogueStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains("../outside.obj: the path leaves the package folder"))
        << status->text().toStdString();
    // The model's picture beside its file is its icon.
    const QImage icon = Row("Crate")->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(255, 0, 0));

    // The model: picked, then placed by a click into the view, standing on the cursor's place.
    Press("Crate");
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::CustomObj);
    EXPECT_TRUE(Row("Crate")->isSelected());
    const math::types::Vector3 place = ClickIntoView(*views, PointsFromTheMiddle(0.0));
    ASSERT_TRUE(run.RunUntil([&] { return Placed<sketches::items::SketchCustomOBJ>(view) != nullptr; }));
    const math::types::Bounds crate = Placed<sketches::items::SketchCustomOBJ>(view)->ItemBounds();
    EXPECT_NEAR(crate.center.x, place.x, 0.05F);
    EXPECT_NEAR(crate.center.z, place.z, 0.05F);
    EXPECT_NEAR(crate.center.y - crate.extents.y, place.y, 0.05F);
    EXPECT_NEAR(crate.extents.x, 0.5F, 0.01F);
    ASSERT_TRUE(run.RunUntil([&] { return Row("Crate") != nullptr && !Row("Crate")->isSelected(); }))
        << "the pick is let go once its item is made";

    // The workbook opens to its variants; the large one is placed, a cube of 1000 mm.
    Press("Valves");
    ASSERT_TRUE(run.RunUntil([&] { return Row("Large") != nullptr && Row("Small") != nullptr; }));
    Press("Large");
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::ParametricSymbol);
    // Beside the model: where the mark shows on the plant, not on the crate.
    const math::types::Vector3 symbolPlace = ClickIntoView(*views, PointsFromTheMiddle(0.15));
    ASSERT_TRUE(
        run.RunUntil([&] { return Placed<sketches::items::SketchParametricSymbol>(view) != nullptr; }));
    auto* symbol = Placed<sketches::items::SketchParametricSymbol>(view);
    EXPECT_EQ(symbol->UsedVariant, "Large");
    EXPECT_EQ(symbol->ExcelPath, "Data/catalogue/Valves.xlsx");
    ASSERT_EQ(symbol->RenderInformations().size(), 1u);
    const math::types::Bounds box = symbol->ItemBounds();
    EXPECT_NEAR(box.extents.x, 0.5F, 0.01F);
    EXPECT_NEAR(box.extents.y, 0.5F, 0.01F);
    EXPECT_NEAR(box.center.y - box.extents.y, symbolPlace.y, 0.05F)
        << "item at " << symbol->transform().position().x << " " << symbol->transform().position().y << " "
        << symbol->transform().position().z << ", box centre " << box.center.x << " " << box.center.y << " "
        << box.center.z << ", cursor " << symbolPlace.x << " " << symbolPlace.y << " " << symbolPlace.z;

    // The symbol's parameter typed into its properties draws it again: a cube of 500 mm, one undo step.
    auto* tree = dock->findChild<sketches::SketchTreeView*>("SketchTreeView");
    ASSERT_NE(tree, nullptr);
    QModelIndex row;
    ASSERT_TRUE(run.RunUntil([&] {
        for (const auto& root : tree->TreeModel()->Roots()) {
            if (auto* node = root->ItemNode(symbol->ElementId)) {
                row = tree->TreeModel()->IndexOf(node);
            }
        }
        return row.isValid();
    }));
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    auto* properties = dock->findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QLineEdit* edge = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        edge = qobject_cast<QLineEdit*>(properties->Field("Symbol Attributes/L1"));
        return edge != nullptr && edge->isVisible();
    })) << "the symbol's parameter shows";
    EXPECT_EQ(edge->text(), "1000");
    // Beside it the value the symbol computes, which the user cannot type into.
    auto* twice = qobject_cast<QLineEdit*>(properties->Field("Symbol Attributes/Twice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->isReadOnly());
    const QString twiceBefore = twice->text();
    EXPECT_FALSE(twiceBefore.isEmpty());
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    edge->setFocus();
    edge->selectAll();
    QTest::keyClicks(edge, "500");
    QTest::keyClick(edge, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] {
        return symbol->RenderInformations().size() == 1 &&
               std::fabs(symbol->ItemBounds().extents.x - 0.25F) < 0.01F;
    })) << "extent "
        << symbol->ItemBounds().extents.x;
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1);
    ASSERT_TRUE(run.RunUntil([&] {
        twice = qobject_cast<QLineEdit*>(properties->Field("Symbol Attributes/Twice"));
        return twice != nullptr && !twice->text().isEmpty() && twice->text() != twiceBefore;
    })) << "the computed value follows: "
        << twiceBefore.toStdString();
    ASSERT_TRUE(symbol->DynamicProperties.contains("Symbol Attributes/L1"));
    EXPECT_EQ(symbol->DynamicProperties.at("Symbol Attributes/L1").value_or(""), "500")
        << "the file keeps it";

    // In move mode the symbol read from its workbook shows its edge's handle, at the edge's length.
    run.View().setFocus();
    QTest::keyClick(&run.View(), Qt::Key_M);
    const auto lengthHandle = [&]() -> sketches::modifiers::LinearHandleModifier* {
        if (view.HandleDrawer() == nullptr) {
            return nullptr;
        }
        for (auto* modifier : view.HandleDrawer()->Handles()) {
            if (auto* found = dynamic_cast<sketches::modifiers::LinearHandleModifier*>(modifier);
                found != nullptr && found->Item() == symbol) {
                return found;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(run.RunUntil([&] { return lengthHandle() != nullptr && lengthHandle()->Shown(); }))
        << "the selected symbol shows its parameter's handle";
    EXPECT_NEAR((lengthHandle()->transform().position() - symbol->transform().position()).magnitude(), 0.5F,
                0.01F)
        << "at the edge's length";

    // The handle dragged outward with the mouse lengthens the edge: a larger cube, one undo step. The camera
    // comes close to the symbol first: from afar the whole handle spans a few pixels.
    {
        math::types::Bounds near = symbol->ItemBounds();
        near.Expand(1.5F);
        ASSERT_NO_FATAL_FAILURE(Frame(near));
        ASSERT_TRUE(run.RunUntil([&] { return lengthHandle() != nullptr && lengthHandle()->Shown(); }));
        const int before = view.ViewSnapshotManager.ChangeSetCount();
        const math::types::Vector3 origin = symbol->transform().position();
        const math::types::Vector3 at = lengthHandle()->transform().position();
        const math::types::Vector3 outward = lengthHandle()->Direction();
        QPoint press = OnView(at);
        const QPoint far = OnView(at + outward * 0.5F);
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        // The symbol's own move handle may cover part of it: the pointer looks over the handle's box for
        // a point where the parameter's handle is the one under it.
        const QPoint centre = press;
        int probe = 0;
        ASSERT_TRUE(run.RunUntil([&] {
            if (views->CursorController()->HoveredHandle() == lengthHandle()) {
                return true;
            }
            const int offset = probe++ % 81;
            press = centre + QPoint(offset % 9 - 4, offset / 9 - 4) * 2;
            QTest::mouseMove(&run.View(), press);
            return false;
        })) << "the pointer rests on the handle";
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
        int step = 0;
        ASSERT_TRUE(run.RunUntil([&] {
            QTest::mouseMove(&run.View(), press + (far - press) * (++step % 4 + 1) / 8);
            return views->CursorController()->DraggingHandle();
        })) << "the first moves past the threshold drag the pressed handle";
        QTest::mouseMove(&run.View(), far);
        ASSERT_TRUE(run.RunUntil([&] {
            return lengthHandle() != nullptr &&
                   (lengthHandle()->transform().position() - origin).magnitude() > 0.7F;
        })) << "the handle follows the pointer";
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, far);
        ASSERT_TRUE(run.RunUntil([&] { return !views->CursorController()->DraggingHandle(); }));
        ASSERT_TRUE(run.RunUntil([&] { return symbol->ItemBounds().extents.x > 0.4F; }))
            << "the cube follows its lengthened edge: extent " << symbol->ItemBounds().extents.x;
        const std::string edge = symbol->DynamicProperties.at("Symbol Attributes/L1").value_or("");
        EXPECT_NE(edge, "500") << "the parameter changed";
        EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), before + 1) << "the drag is one undo step";
    }

    // The unreadable workbook is listed with its cause once opened; the rest stays usable.
    Press("Back");
    Press("Broken");
    Press("Back");
    ASSERT_TRUE(run.RunUntil(
        [&] { return Row("Broken") != nullptr && Row("Broken")->text().contains("cannot be used"); }));
    EXPECT_FALSE(Row("Broken")->toolTip().isEmpty());

    // The model dragged from its row into the view: its preview follows the pointer, the drop places it.
    const auto crates = [&] {
        int count = 0;
        for (auto* item : view.ItemsController()->Items()) {
            count += dynamic_cast<sketches::items::SketchCustomOBJ*>(item) != nullptr ? 1 : 0;
        }
        return count;
    };
    ASSERT_EQ(crates(), 1);
    {
        QListWidget* list = List();
        const QPoint from = list->visualItemRect(Row("Crate")).center();
        const QPoint onto = run.View().rect().center();
        bool dropped = false;
        QTimer::singleShot(200, list, [&] {
            auto* drag = list->viewport()->findChild<QDrag*>();
            if (drag == nullptr) {
                ADD_FAILURE() << "a drag runs";
                dropped = true;
                return;
            }
            QDragEnterEvent enter(onto, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(&run.View(), &enter);
            EXPECT_TRUE(enter.isAccepted());
            EXPECT_NE(views->DragPreview(), nullptr) << "the model's preview shows";
            QDropEvent drop(onto, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(&run.View(), &drop);
            dropped = true;
            drag->cancel();
        });
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(list->viewport(), from + QPoint(0, step * QApplication::startDragDistance()));
        }
        ASSERT_TRUE(run.RunUntil([&] { return dropped; }));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from);
    }
    ASSERT_TRUE(run.RunUntil([&] { return crates() == 2; })) << "the drop places a second crate";
    EXPECT_EQ(views->DragPreview(), nullptr);
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::None);
    Press("Crate");
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::CustomObj);

    // In the 3D tab the panel goes.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return dock->isHidden(); }));
}

// A file the catalogue's index names and the package does not hold is named in the panel's note in the
// user's language, and again after a change of language while the panel is open.
TEST(SketchCatalogueNoteUiTest, AFileThePackageDoesNotHoldIsNamedInTheUsersLanguage) {
    test::SampleWindowRun run{"qzr-sketch-catalogue-note-ui", [](const std::filesystem::path& root) {
                                  std::filesystem::create_directories(root / "Data");
                                  std::ofstream(root / "Data" / "qzrsketchitemindex.txt")
                                      << "-include Data/missing.txt\n";
                              }};
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    views->CreateView();
    auto* status = run.Window().findChild<QLabel*>("SketchCatalogueStatus");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return status->isVisible() && status->text().contains("missing.txt"); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith("Data/missing.txt: File not found")) << status->text().toStdString();
    struct English {
        ~English() { shell::TranslationManager::SetLanguage("en"); }
    } english;
    shell::TranslationManager::SetLanguage("de");
    EXPECT_TRUE(run.RunUntil([&] {
        return status->text().endsWith("Data/missing.txt: Datei nicht gefunden");
    })) << status->text().toStdString();
}

}  // namespace
}  // namespace qzr::app

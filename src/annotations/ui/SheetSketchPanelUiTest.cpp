// The sketch group of the sheet menu in a small window of its own, over the sample package's first sheet
// opened by the viewer's controllers: the layer list, the layer name field with its two buttons, the label
// naming the sketch open for editing and the sketch's colour panel, clicked and typed as the user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/ColorisePidSketchObject.h"
#include "annotations/ui/PIDSketchUiController.h"
#include "annotations/ui/SheetSketchPanel.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/SorviPidViewerTestSupport.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/UIMapping.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {
namespace {

using interaction::UIID;
using pid::sketch::SorviPidLayerManager;

// Error boxes noted, as the window's message boxes would show them.
class NotedBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    std::vector<std::string> Errors;
};

std::vector<std::string> Rows(const QListWidget& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i) {
        rows.push_back(list.item(i)->text().toStdString());
    }
    return rows;
}

// The object tree with its sketch objects and the sketch configurations, as the viewer has them, for one
// test.
struct SketchTree {
    // The kinds the tree is made of; first, so that it outlives it.
    trees::ObjectTypeRegistry kinds;
    SketchTree(pid::sketch::SketchItemServices& services, pid::SorviPidController* viewer)
        : services(services) {
        services.Sketches = &configs;
        auto reached = std::make_shared<SheetObjectServices>();
        reached->Program.Messages = services.Program.Messages;
        reached->Program.MessageBoxes = services.Program.MessageBoxes;
        reached->Program.Tree = tree.get();
        reached->Program.SheetViewer = [viewer] { return viewer; };
        reached->Program.Sketches = [this] { return &configs; };
        reached->ActiveLayerLabel = services.ActiveLayer;
        objects = reached;
        display = std::make_shared<SheetSketchObjects>(objects);
        trees::RegisterBaseObjectTypes(kinds);
        PIDSketchObject::RegisterObjectType(kinds, objects);
        core::InstanceLocator::RegisterInstance<pid::sketch::SorviPidSketchController>(&configs, false);
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(tree.get(), false);
        core::InstanceLocator::RegisterInstance<pid::sketch::ISketchObjectDisplay>(display.get(), false);
        core::InstanceLocator::RegisterInstance<SheetSketchObjects>(display.get(), false);
    }
    ~SketchTree() {
        core::InstanceLocator::UnregisterInstance<SheetSketchObjects>(display.get());
        core::InstanceLocator::UnregisterInstance<pid::sketch::ISketchObjectDisplay>(display.get());
        core::InstanceLocator::UnregisterInstance<trees::TreeManager>(tree.get());
        core::InstanceLocator::UnregisterInstance<pid::sketch::SorviPidSketchController>(&configs);
        PIDSketchObject::UnregisterObjectType(kinds);
        // As the annotations' installation does: the sketch open for editing goes with its tree.
        PIDSketchObject::ActivePIDSketchObject().reset();
        services.Sketches = nullptr;
    }
    SketchTree(const SketchTree&) = delete;
    SketchTree& operator=(const SketchTree&) = delete;

    pid::sketch::SketchItemServices& services;
    SheetServices objects;
    std::shared_ptr<SheetSketchObjects> display;
    pid::sketch::SorviPidSketchController configs{[this] { return display.get(); }};
    std::shared_ptr<trees::TreeManager> tree = std::make_shared<trees::TreeManager>("Model", kinds);
};

class SheetSketchPanelUiTest : public pid::testsupport::LoadedSheetsTest {
protected:
    void SetUp() override {
        shell::testing::App();
        ASSERT_NO_FATAL_FAILURE(LoadedSheetsTest::SetUp());
        core::InstanceLocator::RegisterInstance<core::MessageManager>(&messages, false);
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&errorBoxes, false);
        // What the sheet's sketch items reach: the test's bus and boxes, and the group's label of the active
        // layer and its name field, which register themselves as the program's do.
        itemServices->Program.Messages = &messages;
        itemServices->Program.MessageBoxes = [this] { return &errorBoxes; };
        itemServices->ActiveLayer = [] {
            return core::InstanceLocator::Resolve<pid::sketch::IActiveLayerDisplay>();
        };
        itemServices->LayerNameField = [] {
            return core::InstanceLocator::Resolve<pid::sketch::ILayerNameField>();
        };

        // The group as the sheet menu lays it out: the layer list, the name field, its two buttons, and the
        // button that writes a text on the sheet.
        window = std::make_unique<QWidget>();
        window->resize(320, 480);
        auto* layout = new QVBoxLayout(window.get());
        layers = new QListWidget(window.get());
        layers->setObjectName("SorviPidLayerList");
        layout->addWidget(layers);
        name = new QLineEdit(window.get());
        name->setObjectName("SorviPidLayerName");
        layout->addWidget(name);
        create = new QPushButton("New layer", window.get());
        rename = new QPushButton("Rename layer", window.get());
        text = new QPushButton("Text", window.get());
        close = new QPushButton("Close sketch", window.get());
        layout->addWidget(close);
        for (auto [button, id] :
             {std::pair{create, UIID::SorviPidCreateLayer}, std::pair{rename, UIID::SorviPidEditLayerName},
              std::pair{text, UIID::SorviPidSketchText}}) {
            layout->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, button, [this, id] { commands.Execute(id); });
        }
        engine::SceneObject* object = engine::SceneObject::Create("SheetSketchPanel");
        SheetSketchPanelServices reached;
        reached.Paths = [] { return core::InstanceLocator::Resolve<model::ModelFilePathProvider>(); };
        reached.Sketches = [] { return core::InstanceLocator::Resolve<SheetSketchObjects>(); };
        reached.Messages = [this] { return &messages; };
        reached.Viewer = [this] { return controller; };
        reached.SketchConfigurations = [] {
            return core::InstanceLocator::Resolve<pid::sketch::SorviPidSketchController>();
        };
        panel = object->AddComponent<SheetSketchPanel>(reached, commands, layers, name);
        SheetSketchPanel::AddLayerWidgets(*object, reached, create, rename, name);
        object->AddComponent<PIDSketchUiController>(close);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        Loader().OpenPid(sheets[0], nullptr, std::nullopt);
        Steps(10);
        sheet = controller->CurrentView();
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override {
        // The panel leaves the table of its commands before the table goes.
        if (panel != nullptr) {
            engine::DestroyImmediate(&panel->sceneObject());
        }
        window.reset();
        QApplication::processEvents();
        core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(&errorBoxes);
        core::InstanceLocator::UnregisterInstance<core::MessageManager>(&messages);
        LoadedSheetsTest::TearDown();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            QApplication::processEvents();
        }
    }
    SorviPidLayerManager* Layers() const { return SorviPidLayerManager::GetLayerManager(sheet); }
    void Type(const std::string& text) {
        name->clear();
        QTest::keyClicks(name, QString::fromStdString(text));
    }

    core::MessageManager messages;
    // The menu's command table, whose rows the group's buttons run.
    shell::CommandTable commands{nullptr};
    NotedBoxes errorBoxes;
    std::unique_ptr<QWidget> window;
    QListWidget* layers = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* create = nullptr;
    QPushButton* rename = nullptr;
    QPushButton* text = nullptr;
    QPushButton* close = nullptr;
    SheetSketchPanel* panel = nullptr;
    pid::SorviPidView* sheet = nullptr;
};

// A layer is made from the typed name and listed in bold as the active one; a click on another row makes
// that one active and puts its name in the field; its check box hides and shows its items; the button
// beside gives the active layer the typed name; an empty or a repeated name is refused with a message.
TEST_F(SheetSketchPanelUiTest, LayersAreMadeListedChosenHiddenAndRenamedFromTheGroup) {
    EXPECT_EQ(layers->count(), 0) << "the sheet has no layers yet";

    Type("Pumps");
    QTest::mouseClick(create, Qt::LeftButton);
    Steps(1);
    ASSERT_NE(Layers(), nullptr);
    EXPECT_EQ(Rows(*layers), (std::vector<std::string>{"Pumps"}));
    Type("Valves");
    QTest::mouseClick(create, Qt::LeftButton);
    Steps(1);
    ASSERT_EQ(Rows(*layers), (std::vector<std::string>{"Pumps", "Valves"}));
    ASSERT_NE(Layers()->ActiveSorviPidLayer(), nullptr);
    EXPECT_EQ(Layers()->ActiveSorviPidLayer()->Name(), "Valves") << "a new layer is the one drawn on";
    EXPECT_TRUE(layers->item(1)->font().bold());
    EXPECT_FALSE(layers->item(0)->font().bold());
    EXPECT_EQ(layers->currentRow(), 1);

    // The user's click on the first row.
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, {},
                      layers->visualItemRect(layers->item(0)).center());
    Steps(1);
    EXPECT_EQ(Layers()->ActiveSorviPidLayer()->Name(), "Pumps");
    EXPECT_EQ(name->text().toStdString(), "Pumps");
    EXPECT_TRUE(layers->item(0)->font().bold());
    EXPECT_FALSE(layers->item(1)->font().bold()) << "only the active layer's row is bold";

    // The row's check box hides the layer and shows it again.
    pid::sketch::SorviPidLayerItem* pumps = Layers()->SorviPidLayers()[0];
    ASSERT_EQ(layers->item(0)->checkState(), Qt::Checked);
    layers->item(0)->setCheckState(Qt::Unchecked);
    Steps(1);
    EXPECT_FALSE(pumps->Visible());
    EXPECT_EQ(layers->item(0)->checkState(), Qt::Unchecked) << "the list keeps showing the change";
    layers->item(0)->setCheckState(Qt::Checked);
    Steps(1);
    EXPECT_TRUE(pumps->Visible());

    // Renamed from the field.
    Type("Pumps and drives");
    QTest::mouseClick(rename, Qt::LeftButton);
    Steps(1);
    EXPECT_EQ(Rows(*layers), (std::vector<std::string>{"Pumps and drives", "Valves"}));
    EXPECT_TRUE(errorBoxes.Errors.empty());

    // Refused: an empty name, and the name of another layer.
    name->clear();
    QTest::mouseClick(create, Qt::LeftButton);
    Type("Valves");
    QTest::mouseClick(create, Qt::LeftButton);
    Steps(1);
    EXPECT_EQ(errorBoxes.Errors, (std::vector<std::string>{"The name of the layer can't be empty",
                                                           "The name of the layer can't be repeated"}));
    EXPECT_EQ(Rows(*layers), (std::vector<std::string>{"Pumps and drives", "Valves"}));

    // The group's commands go with the panel: the table it leaves runs none of them on it.
    engine::DestroyImmediate(&panel->sceneObject());
    panel = nullptr;
    for (const UIID id : {UIID::SorviPidSketchText, UIID::SorviPidCopy, UIID::SorviPidCreateLayer,
                          UIID::SorviPidEditLayerName, UIID::ResetLayer, UIID::ResetLayers}) {
        EXPECT_FALSE(commands.Has(id)) << shell::UiidName(id);
    }
}

// Drawing on a sheet with no layer makes a sketch in the object tree, open for editing: the label above
// the list names it with its sheet, and a swatch of the colour panel gives the sketch's items its colour,
// which the panel then shows as the sketch's own.
TEST_F(SheetSketchPanelUiTest, TheSketchDrawnIntoIsNamedAndRecolouredFromItsPanel) {
    const SketchTree sketches(*itemServices, controller);

    auto* label = window->findChild<QLabel*>("SorviPidActiveLayer");
    ASSERT_NE(label, nullptr);
    auto* colours = window->findChild<QWidget*>("PidSketchColorPanel");
    ASSERT_NE(colours, nullptr);

    QTest::mouseClick(text, Qt::LeftButton);
    Steps(2);
    const auto sketch = PIDSketchObject::ActivePIDSketchObject();
    ASSERT_NE(sketch, nullptr);
    EXPECT_TRUE(sketch->CurrentlyEdited());
    std::vector<pid::sketch::BaseSketchItem*> drawn;
    for (pid::sketch::BaseSketchItem* item : sketch->GetSketchItems()) {
        if (item->Type == pid::sketch::SketchItemType::Text) {
            drawn.push_back(item);
        }
    }
    ASSERT_EQ(drawn.size(), 1U) << "the text is on the sketch's layer";
    EXPECT_EQ(Rows(*layers).size(), 1U) << "the sketch's layer is listed";
    const std::string sheetName = sheets[0]->DisplayName.value_or("");
    EXPECT_NE(label->text().toStdString().find("(" + sheetName + ")"), std::string::npos)
        << label->text().toStdString();

    auto* swatch = colours->findChild<QToolButton*>("Swatch2");
    ASSERT_NE(swatch, nullptr);
    const math::types::Color chosen = shell::ColorSetter::SwatchColors()[2];
    auto* target = panel->sceneObject().GetComponentInChildren<ColorisePidSketchObject>();
    ASSERT_NE(target, nullptr);
    ASSERT_FALSE(drawn[0]->Color == chosen);
    EXPECT_TRUE(target->GetSourceColor() == drawn[0]->Color) << "the panel shows the items' colour";
    QTest::mouseClick(swatch, Qt::LeftButton);
    Steps(2);
    EXPECT_TRUE(drawn[0]->Color == chosen);
    EXPECT_TRUE(target->GetSourceColor() == chosen);

    // Items of two colours share none: the panel shows white.
    QTest::mouseClick(text, Qt::LeftButton);
    Steps(2);
    const auto items = sketch->GetSketchItems();
    const auto second = std::find_if(items.begin(), items.end(), [&](pid::sketch::BaseSketchItem* item) {
        return item->Type == pid::sketch::SketchItemType::Text && item != drawn[0];
    });
    ASSERT_NE(second, items.end());
    (*second)->Color = shell::ColorSetter::SwatchColors()[4];
    ASSERT_FALSE((*second)->Color == chosen);
    EXPECT_TRUE(target->GetSourceColor() == math::types::Color(1, 1, 1, 1));
}

// The group's close button ends the editing of the sketch drawn into: the sketch is hidden and no longer
// edited, and the sketch group's state goes off (which collapses the group). With no sketch open for
// editing it does nothing.
TEST_F(SheetSketchPanelUiTest, TheCloseButtonEndsTheEditingOfTheSketchAndCollapsesTheGroup) {
    const SketchTree sketches(*itemServices, controller);
    auto* state = core::GuiStateHandler::Instance();
    ASSERT_NE(state, nullptr);
    const auto panelShown = [state] {
        return state->GetValue<bool>(core::ConfigKey::SorviPidShowSketchObjectsPanel);
    };

    PIDSketchObject::ActivePIDSketchObject().reset();
    state->Set(core::ConfigKey::SorviPidShowSketchObjectsPanel, true);
    QTest::mouseClick(close, Qt::LeftButton);
    Steps(1);
    EXPECT_TRUE(panelShown()) << "no sketch open for editing: nothing happens";

    QTest::mouseClick(text, Qt::LeftButton);
    Steps(2);
    const auto sketch = PIDSketchObject::ActivePIDSketchObject();
    ASSERT_NE(sketch, nullptr);
    ASSERT_TRUE(sketch->CurrentlyEdited());
    ASSERT_TRUE(sketch->Shown());
    QTest::mouseClick(close, Qt::LeftButton);
    Steps(1);
    EXPECT_FALSE(sketch->Shown());
    EXPECT_FALSE(sketch->CurrentlyEdited());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(PIDSketchObject::ActivePIDSketchObject(), sketch) << "it stays the sketch to draw into";
}

}  // namespace
}  // namespace qzr::annotations

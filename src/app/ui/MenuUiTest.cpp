// The menus of the main window as a user meets them, on the sample plant: a path through each group of
// commands, the hidden-menu-items setting, the switch of the menus with the view mode, and show-only of
// the selection in the model's picture.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "api/ApiInstaller.h"
#include "api/ui/QrGeneratorPanelController.h"
#include "app/ApiModelServicesInstaller.h"
#include "app/MenuCommandTable.h"
#include "app/OpenPackage.h"
#include "app/ResetController.h"
#include "app/ResetServicesInstaller.h"
#include "app/SetupTestSupport.h"
#include "app/StartScene.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "shell/MenuItemManager.h"
#include "shell/ObjectLink.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/MenuGroups.h"
#include "shell/ui/ToolsDropdown.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::app {
namespace {

using interaction::SelectionController;
using interaction::UIID;

// One sample window serves the whole suite, so the tests run one after another on the same menus,
// camera, elements and state keys. SetUp clears nothing but the selection. A test that changes the
// view mode, the hidden menu items, the flight mode, the command table or the visibility of
// elements therefore has to put it back itself, or later tests start from a different window.
class MenuUiTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the wait for the plant to load is paid once for the
    // suite.
    static void SetUpTestSuite() {
        run = new test::SampleWindowRun("qzr-menu-ui");
        run->WaitUntilLoaded();
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    // A failed ASSERT here keeps the test body from running, so the tests may count on a loaded
    // plant. The two frames let buttons that depend on the selection follow the clearing before
    // the test reads them.
    void SetUp() override {
        ASSERT_EQ(core::InstanceLocator::Resolve<app::Setup>()->State(), Setup::LoadState::Loaded);
        run->ViewSelection().ClearSelection();
        run->Frames(2);
    }

    // Searches the whole window recursively. The class is part of the match, so an object of that
    // name but of another class gives null. The default type suits the many menu entries that are
    // buttons; docks, fields and plain widgets need W spelled out.
    template <typename W = QAbstractButton>
    static W* Find(const char* name) {
        return run->Window().findChild<W*>(name);
    }
    // A widget that does not exist counts as not shown, so false does not tell hidden from absent.
    // isVisible also needs the parents to be visible: a button in a closed group is not shown,
    // whatever its own flag says.
    static bool Shown(const char* name) {
        const QWidget* widget = Find<QWidget>(name);
        return widget != nullptr && widget->isVisible();
    }
    // The ASSERT macros need a function returning void, and they leave this function but not the
    // test that called it. A failed click is reported with the button's name while the caller goes
    // on, so a caller should check the outcome it depends on.
    static void Click(const char* name) {
        QAbstractButton* button = Find(name);
        ASSERT_NE(button, nullptr) << name;
        // A group of the side menu may show its buttons a frame or more later.
        ASSERT_TRUE(run->RunUntil([&] { return button->isVisible(); })) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run->Frames(2);
    }
    static core::GuiStateHandler& State() { return *core::GuiStateHandler::Instance(); }
    static model::elements::MasterElementStorage& Elements() {
        return *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    }
    // Dereferences begin() without a check, so the storage must hold at least one element.
    static model::elements::ElementIdentifier FirstElement() {
        return *Elements().AllThreeDElements().begin();
    }
    static math::types::Vector3 CameraPosition() { return run->MainCamera().Position(); }

    static test::SampleWindowRun* run;
};

test::SampleWindowRun* MenuUiTest::run = nullptr;

TEST_F(MenuUiTest, EveryTextTheMenusAskForIsInTheLocalisationTable) {
    // Captions are looked up by their English words, so a new caption needs its own term.
    std::vector<std::string> menuTerms;
    // Missing terms from other parts of the program do not fail this test; the prefix limits it to
    // the main menu. The terms are collected first so that a failure prints all of them at once.
    for (const std::string& term : shell::TranslationManager::TermsNotInTheTable()) {
        if (term.starts_with("Shell/MainMenu/")) {
            menuTerms.push_back(term);
        }
    }
    EXPECT_TRUE(menuTerms.empty()) << ::testing::PrintToString(menuTerms);
}

// A panel closed with its title bar's close button comes back from the General group's Panels list, which
// names every panel of the window once; picking an open one closes it.
TEST_F(MenuUiTest, AClosedPanelIsOpenedAgainFromThePanelsList) {
    auto* attributes = Find<QDockWidget>("AttributesDock");
    ASSERT_NE(attributes, nullptr);
    ASSERT_TRUE(run->RunUntil([&] { return attributes->isVisible(); }));
    // Searched for from the dock and not from the window, so the press lands on this panel's own
    // close button.
    QAbstractButton* close = attributes->findChild<QAbstractButton*>("DockCloseButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(run->RunUntil([&] { return !attributes->isVisible(); }));

    // Picks the entry named `title` in the list the Panels button opens; returns the titles it offered.
    const auto pick = [](const QString& title) {
        QStringList offered;
        // Queued before the click, because the press on the button may not return until the list
        // is closed; the timer then fires while the list is open. The lambda holds offered and
        // title by reference, so it has to run before pick returns.
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (list == nullptr) {
                return;
            }
            QAction* chosen = nullptr;
            // The loop does not stop at a match, because offered has to receive every title for
            // the checks below.
            for (QAction* action : list->actions()) {
                offered << action->text();
                if (action->text() == title) {
                    chosen = action;
                }
            }
            if (chosen != nullptr) {
                // actionGeometry is in the list's own coordinates, which is what mouseClick
                // expects. A real press is used so that the list closes itself as it does for a
                // user.
                QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(chosen).center());
            } else {
                // With no match the list must still be closed, or it would stay open over the
                // window. The caller then sees the missing title in the returned list.
                list->close();
            }
        });
        Click("PanelsButton");
        return offered;
    };
    const QStringList offered = pick(attributes->windowTitle());
    ASSERT_TRUE(run->RunUntil([&] { return attributes->isVisible(); })) << offered.join(", ").toStdString();
    // Two ampersands are Qt's way to write one literal ampersand in a menu text. action->text()
    // returns the text as it was set, so the doubled form is compared although the user reads
    // "P&ID".
    for (const char* title :
         {"Attributes", "P&&ID attributes", "Custom attributes", "P&&ID custom attributes", "Object tree",
          "Comments", "Markup", "Packages", "Search", "Model hierarchy"}) {
        // A count of exactly one catches both a panel that is missing (0) and one listed twice
        // (2).
        EXPECT_EQ(offered.count(title), 1) << title << " in " << offered.join(", ").toStdString();
    }
    // A separator has an empty text too, so adding one to the list would fail here.
    EXPECT_FALSE(offered.contains(QString())) << "no entry without a name";

    auto* tree = Find<QDockWidget>("ObjectTreeDock");
    ASSERT_NE(tree, nullptr);
    // An entry toggles its panel, so this pick opens the tree because the tree is closed at this
    // point. The second pick closes it again and leaves the layout as it was.
    pick(tree->windowTitle());
    ASSERT_TRUE(run->RunUntil([&] { return tree->isVisible(); }));
    pick(tree->windowTitle());
    ASSERT_TRUE(run->RunUntil([&] { return !tree->isVisible(); }));
}

TEST_F(MenuUiTest, CameraCommandsRunFromTheTopMenuAndTheSideMenu) {
    // The window with its menus, for a look at it.
    if (const char* path = std::getenv("QZR_MENU_TEST_PICTURE")) {
        run->Window().grab().save(path);
    }
    // Just where the camera stands when the test begins, which need not be the home view; earlier
    // tests may have moved it. The home view is measured further down, after the first reset.
    const math::types::Vector3 home = CameraPosition();
    // Centre needs a selection; Fit and Reset do not.
    EXPECT_FALSE(Find("TopCentre")->isEnabled());
    run->ViewSelection().SetSelection(FirstElement(), interaction::SelectOperation::Exclusive);
    run->Frames(2);
    EXPECT_TRUE(Find("TopCentre")->isEnabled());
    EXPECT_TRUE(Find("Centre")->isEnabled());

    Click("TopFit");
    // Polled, since the camera may need several frames to arrive. A distance above 0.001 counts as
    // movement.
    ASSERT_TRUE(run->RunUntil([&] { return (CameraPosition() - home).magnitude() > 1e-3F; }))
        << "fitting the selected element moves the camera";
    const math::types::Vector3 fitted = CameraPosition();
    Click("ResetView");
    run->Frames(5);
    const math::types::Vector3 reset = CameraPosition();
    EXPECT_GT((reset - fitted).magnitude(), 1e-3F) << "reset moves the camera to its home view";
    // The reset in between moved the camera away, so coming back within 0.01 of the fitted place
    // shows that this button really ran the fit.
    Click("Fit");
    ASSERT_TRUE(run->RunUntil([&] { return (CameraPosition() - fitted).magnitude() < 1e-2F; }))
        << "the side menu's Fit fits the same selection";
    // Compared with the position after the first reset, made from the side menu, so the two reset
    // buttons are checked against each other.
    Click("TopResetView");
    run->Frames(5);
    EXPECT_LT((CameraPosition() - reset).magnitude(), 1e-3F) << "the home view is the same every time";

    // The reset hotkey runs through the same table.
    Click("TopFit");
    ASSERT_TRUE(run->RunUntil([&] { return (CameraPosition() - reset).magnitude() > 1e-3F; }));
    // The key goes to the 3D view, which gets the focus first. It is held for two frames and then
    // released, so that it is down while frames run; keyClick would press and release it before
    // the next frame.
    run->View().setFocus();
    QTest::keyPress(&run->View(), Qt::Key_R, Qt::ControlModifier);
    run->Frames(2);
    QTest::keyRelease(&run->View(), Qt::Key_R, Qt::ControlModifier);
    run->Frames(5);
    EXPECT_LT((CameraPosition() - reset).magnitude(), 1e-3F) << "Ctrl+R resets the view";
}

TEST_F(MenuUiTest, FreeFlightIsChosenFromTheFlightModeChoiceAndTheSideMenuFollows) {
    Click("TopCameraModes");
    ASSERT_TRUE(Shown("FlightModePopup"));
    Click("TopFlightMode_FreeFlight");
    // One choice has to reach the state key, the camera controller and the button's caption, so
    // each is checked on its own.
    EXPECT_EQ(State().GetValue<std::string>(core::ConfigKey::FlightMode), "FreeFlight");
    EXPECT_EQ(interaction::MainCameraController::CurrentCameraModeName(), "FreeFlight");
    EXPECT_EQ(Find("TopCameraModes")->text(), "Free flight");
    EXPECT_FALSE(Shown("FlightModePopup"));
    // The side menu's camera group shows the mode the camera is in.
    Click("HeaderCamera");
    EXPECT_TRUE(Find("FlightMode_FreeFlight")->isChecked());
    EXPECT_FALSE(Find("FlightMode_orbit")->isChecked());
    // Accordion: the camera group closed the general group.
    EXPECT_FALSE(Shown("ContentGeneral"));
    // Goes back through the other menu, to check that the top menu's caption follows the side menu
    // as well. It also leaves the camera in orbit mode for the tests that follow.
    Click("FlightMode_orbit");
    EXPECT_EQ(State().GetValue<std::string>(core::ConfigKey::FlightMode), "orbit");
    EXPECT_EQ(Find("TopCameraModes")->text(), "Orbit");
    // The accordion in the other direction. The general group, which holds the Panels button, is
    // left open for later tests.
    Click("HeaderGeneral");
    EXPECT_TRUE(Shown("ContentGeneral"));
    EXPECT_FALSE(Shown("ContentCamera"));
}

TEST_F(MenuUiTest, TheToolsDropdownOffersOnlyCommandsThatAServiceRuns) {
    Click("TopToolsButton");
    auto* tools = Find<QWidget>("Tools List");
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->isVisible());
    // The object name joins the position and the caption, so these two checks fix the order of the
    // first entries as well. A command added between them shifts the numbers: with the link
    // generator installed, "Item 1" is that one.
    EXPECT_NE(tools->findChild<QAbstractButton*>("Item 0: Create link"), nullptr);
    EXPECT_NE(tools->findChild<QAbstractButton*>("Item 1: Show all aspects"), nullptr);
    bool screenshot = false;
    // Looked up by caption alone, so the place of the screenshot entry in the list does not
    // matter.
    for (QAbstractButton* item : tools->findChildren<QAbstractButton*>()) {
        screenshot = screenshot || item->text() == "Take screenshot";
    }
    EXPECT_TRUE(screenshot) << "the printing controller takes screenshots";
    // A press beside the list closes it.
    QWidget* blocker = Find<QWidget>("Blocker");
    ASSERT_NE(blocker, nullptr);
    // The list may be deleted while the frames after the press run. QPointer turns null then,
    // where the plain tools pointer would dangle.
    const QPointer<QWidget> list(tools);
    // Five pixels in from the lower right corner, away from the list. For a blocker of 1280 by 800
    // the press lands at (1275, 795).
    QTest::mouseClick(blocker, Qt::LeftButton, {}, QPoint(blocker->width() - 5, blocker->height() - 5));
    run->Frames(1);
    EXPECT_FALSE(blocker->isVisible());
    // Holds for a list already deleted as well as for one merely hidden.
    EXPECT_FALSE(list && list->isVisible());
}

TEST_F(MenuUiTest, CreateLinkShowsTheSelectedObjectsLinkFromTheToolsDropdown) {
    EXPECT_FALSE(Find("CreateLink")->isEnabled()) << "one object must be selected";
    const auto element = FirstElement();
    run->ViewSelection().SetSelection(element, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    EXPECT_TRUE(Find("CreateLink")->isEnabled());
    // A list closed a moment ago goes 0.15 s later; until then the drop-down does not open again.
    ASSERT_TRUE(run->RunUntil([] { return Find<QWidget>("Tools List") == nullptr; }));
    Click("TopToolsButton");
    QAbstractButton* item = nullptr;
    // A list that is on its way out can still exist under the same name, so the visible one is
    // looked for instead of taking the first match. With none visible, item stays null and the
    // ASSERT below stops the test.
    for (QWidget* list : run->Window().findChildren<QWidget*>("Tools List")) {
        if (list->isVisible()) {
            item = list->findChild<QAbstractButton*>("Item 0: Create link");
        }
    }
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    run->Frames(2);
    auto* field = Find<QLineEdit>("InputField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    const std::string link = field->text().toStdString();
    // Compares with the function that builds such links; the two checks after it fix the scheme at
    // the start and the select and fit commands at the end, so a change of the format itself is
    // noticed too.
    EXPECT_EQ(link, shell::CreateObjectLink(core::Globals::LoadedProjectPath, Elements().GetUid(element)));
    EXPECT_TRUE(link.starts_with("qzrapi://")) << link;
    EXPECT_TRUE(link.ends_with("&CMD!Select&CMD!Fit")) << link;
    // The link is just shown, so there is nothing to cancel and OK is the one way out that the
    // test expects.
    EXPECT_FALSE(Find("CancelButton")->isVisible());
    Click("OkButton");
    EXPECT_FALSE(field->isVisible());
}

TEST_F(MenuUiTest, TheLinkGeneratorOpensFromTheToolsDropdownWithALinkOfTheSelectionAndTheView) {
    api::ApiCollaborators services;
    services.MainCamera = [] { return &run->MainCamera(); };
    services.Selection = &run->ViewSelection();
    services.Fonts = &run->Fonts();
    // The API is used inside this process, so no server is needed.
    services.StartServer = false;
    services.Model = OpenPackageApiServices(run->Window().services().Package, nullptr);
    // A local that must outlive the installed tool: the generator is uninstalled at the end of the
    // test, before this object is destroyed. services has been moved from and must not be used
    // after this line.
    api::ApiInstallation commandApi = api::InstallApi(std::move(services));
    InstallLinkGenerator(run->Window(), commandApi);
    const auto element = FirstElement();
    run->ViewSelection().SetSelection(element, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    ASSERT_TRUE(run->RunUntil([] { return Find<QWidget>("Tools List") == nullptr; }));
    Click("TopToolsButton");
    QAbstractButton* item = nullptr;
    for (QWidget* list : run->Window().findChildren<QWidget*>("Tools List")) {
        if (list->isVisible()) {
            item = list->findChild<QAbstractButton*>("Item 1: Link generator");
        }
    }
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    run->Frames(2);
    auto* panel = run->Window().findChild<QDialog*>("LinkGenerator");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    auto* presets = panel->findChild<QComboBox*>("PredefinedGeneratorsDropdown");
    // Chosen with keys and not with setCurrentIndex, because the combo box then also emits the
    // signals of a user's choice. Two steps lead to the second entry after the one the panel opens
    // with.
    presets->setFocus();
    QTest::keyClick(presets, Qt::Key_Down);
    QTest::keyClick(presets, Qt::Key_Down);
    const std::string link = panel->findChild<QLineEdit*>("CustomLinkInputField")->text().toStdString();
    // Just the beginning is compared: the camera values after "SetCameraView=" depend on the
    // current view.
    EXPECT_TRUE(link.starts_with("qzrapi://" + core::Globals::LoadedProjectPath +
                                 "?Uid=" + Elements().GetUid(element).ToString() +
                                 "&CMD!Combine=OR&CMD!Select&CMD!SetCameraView="))
        << link;
    // The rows are checked against the loaded model's attributes.
    auto* warning = panel->findChild<QLabel*>("InvalidAttributesText");
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible()) << warning->text().toStdString();
    QTest::mouseClick(panel->findChild<QPushButton*>("AddAttributeRow"), Qt::LeftButton);
    // The row just added is taken to be the last, so its name field is the last one found.
    QLineEdit* name = panel->findChildren<QLineEdit*>("Attribute").back();
    QTest::keyClicks(name, "NoSuchAttribute");
    // Return commits the typed name; the warning is read after that.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text().toStdString(), "Warning: Attributes not found in model: [NoSuchAttribute] ");
    // Selecting first makes the typing replace the old name; otherwise the field would read
    // "NoSuchAttributetype". The lower-case "type" is accepted for the attribute Type, so case
    // does not count.
    name->selectAll();
    QTest::keyClicks(name, "type");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(warning->isVisible()) << "the sample's objects have a Type";
    panel->close();
    // The window is shared and lives on after this test, so the tool has to leave its command
    // table while commandApi still exists. It also gives the entries of the Tools list their old
    // numbers back.
    api::UninstallLinkGenerator(run->Window().commands());
}

TEST_F(MenuUiTest, HiddenMenuItemsHideTheirElementsAndAnElementWithoutServiceIsHidden) {
    auto* manager = core::InstanceLocator::Resolve<shell::MenuItemManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(Shown("TopFit"));
    // The names are matched loosely: " fit " with blanks and a small letter hides both TopFit and
    // Fit, and "Tools Button" hides TopToolsButton. A name that matches nothing is harmless.
    manager->SetConfig({" fit ", "Tools Button", "NoSuchElement"});
    run->Frames(1);
    EXPECT_FALSE(Shown("TopFit"));
    EXPECT_FALSE(Shown("Fit"));
    EXPECT_FALSE(Shown("TopToolsButton"));
    // The counter-check: an item that is not named stays visible.
    EXPECT_TRUE(Shown("TopResetView"));
    // "All" stands for whole menus, including the button that would bring a collapsed top menu
    // back.
    manager->SetConfig({"All"});
    run->Frames(1);
    EXPECT_FALSE(Shown("SideMenu"));
    EXPECT_FALSE(Shown("TopMenu"));
    EXPECT_FALSE(Shown("ExpandTopMenu"));
    // An empty list hides nothing, and later tests need the menus back.
    manager->SetConfig({});
    run->Frames(1);
    EXPECT_TRUE(Shown("SideMenu"));
    EXPECT_TRUE(Shown("TopMenu"));
    EXPECT_TRUE(Shown("TopFit"));
    EXPECT_TRUE(Shown("TopToolsButton"));

    // Without the service that runs it, a command has no button.
    run->Commands().Remove(UIID::Fit);
    run->Frames(1);
    EXPECT_FALSE(Shown("TopFit"));
    // An empty function is enough to bring the button back: it is the entry in the table that
    // counts, not what it does.
    run->Commands().Set(UIID::Fit, [] {});
    run->Frames(1);
    EXPECT_TRUE(Shown("TopFit"));
    auto* hotkeys = core::InstanceLocator::Resolve<interaction::HotkeyController>();
    ASSERT_NE(hotkeys, nullptr);
    // Installs the real commands again. Without this, Fit would keep the empty function set above,
    // and a later press on it would do nothing.
    InstallMenuCommands(run->Commands(), *hotkeys, &run->MainCamera(), run->Fitting(),
                        OpenPackageMenuServices());
}

TEST_F(MenuUiTest, TheTopMenuCollapsesAndItsKeyFollows) {
    Click("CollapseTopMenu");
    EXPECT_FALSE(Shown("TopMenu"));
    EXPECT_TRUE(Shown("ExpandTopMenu"));
    // The state of the top menu is kept under this key, whatever its name suggests.
    EXPECT_FALSE(State().GetValue<bool>(core::ConfigKey::LeftMenuVisible));
    // Sets the key directly and not through the expand button, which shows that the menu follows
    // the state whoever changes it.
    State().Set(core::ConfigKey::LeftMenuVisible, true);
    run->Frames(1);
    EXPECT_TRUE(Shown("TopMenu"));
    EXPECT_FALSE(Shown("ExpandTopMenu"));
}

TEST_F(MenuUiTest, ShowOnlyLeavesTheSelectedElementAloneInThePictureAndResetBringsTheRestBack) {
    auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    auto& store = Elements().GetThreeDElementStorage();
    // The real load order: it streams only shown elements.
    const auto picture = [&] {
        // Each picture asks for an immediate update, waits until loading has settled and draws a
        // few more frames, so that it does not show an earlier state of the scene.
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        run->RunUntil([] { return core::InstanceLocator::Resolve<app::Setup>()->IsSettled(); });
        run->Frames(3);
        const engine::Camera& camera = *run->MainCamera().CameraComponent();
        const QImage image = run->Window().grab().toImage();
        // The grabbed image covers the whole window, so positions in the view are shifted by its
        // offset there.
        const QPoint origin = run->View().mapTo(&run->Window(), QPoint(0, 0));
        const int height = run->View().height();
        const auto pixel = [&](int x, int y) {
            // The reader counts rows from the bottom, QImage from the top. With a view 600 high, y
            // = 0 reads the view's row 599 and y = 599 its row 0.
            const QColor c = image.pixelColor(origin.x() + x, origin.y() + height - 1 - y);
            return math::types::Color32(static_cast<std::uint8_t>(c.red()),
                                        static_cast<std::uint8_t>(c.green()),
                                        static_cast<std::uint8_t>(c.blue()), 255);
        };
        return test::ReadPlantPicture(pixel, run->View().width(), height, camera, *octree, store);
    };
    const test::PlantPicture all = picture();
    // With a single hit there would be no room for a smaller count while one element is still
    // shown.
    ASSERT_GT(all.Hit, 1);

    // Nothing selected: the switch cannot be used.
    EXPECT_FALSE(Find("ShowOnly")->isEnabled());
    const auto element = FirstElement();
    run->ViewSelection().SetSelection(element, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    Click("ShowOnly");
    EXPECT_TRUE(State().GetValue<bool>(core::ConfigKey::ShowOnly));
    EXPECT_TRUE(Find("TopShowOnly")->isChecked()) << "both switches show the state";
    std::size_t hidden = 0;
    for (const auto& id : Elements().AllThreeDElements()) {
        EXPECT_EQ(Elements().GetEnabled(id), id == element);
        hidden += id == element ? 0 : 1;
    }
    // Without this, a plant of one element would pass the loop above although nothing had been
    // hidden.
    ASSERT_GT(hidden, 0U);
    // The streaming drops the hidden elements' meshes in its next pass.
    test::PlantPicture alone = picture();
    // Takes a new picture in each round and keeps the last one. If the count never falls, the wait
    // ends and the checks below fail with the numbers of that last picture.
    run->RunUntil([&] {
        alone = picture();
        return alone.Hit < all.Hit;
    });
    EXPECT_LT(alone.Plant, all.Plant) << "the other elements are gone from the picture";
    EXPECT_LT(alone.Hit, all.Hit);

    // The visibility switch of the selection shows its one shown element as checked; it follows the
    // elements' states at most ten times a second.
    EXPECT_TRUE(run->RunUntil(
        [&] { return Find<QWidget>("ToggleVisibility")->findChild<QCheckBox*>("UIToggle")->isChecked(); }));

    // Switched on from the side menu and off from the top menu, so both switches are shown to act
    // on the same state. It also enables all elements again for later tests.
    Click("TopShowOnly");
    EXPECT_FALSE(State().GetValue<bool>(core::ConfigKey::ShowOnly));
    for (const auto& id : Elements().AllThreeDElements()) {
        EXPECT_TRUE(Elements().GetEnabled(id));
    }
    test::PlantPicture back = picture();
    // The meshes dropped before have to be streamed in again, which may take several passes, so
    // the picture is repeated until its count equals the first one.
    run->RunUntil([&] {
        back = picture();
        return back.Hit == all.Hit;
    });
    EXPECT_EQ(back.Hit, all.Hit);
}

TEST_F(MenuUiTest, TheVisibilitySwitchShowsMixedAndShowsTheWholeSelection) {
    auto* visibility = Find<shell::TriStateToggle>("ToggleVisibility");
    ASSERT_NE(visibility, nullptr);
    // The switch follows the selection at most ten times a second, so it may show the last test's one
    // for a few frames.
    EXPECT_TRUE(run->RunUntil([&] { return !visibility->isEnabled(); })) << "nothing selected";
    EXPECT_EQ(visibility->State(), shell::CheckState::Unchecked);
    std::vector<model::elements::ElementIdentifier> three;
    for (const auto& id : Elements().AllThreeDElements()) {
        if (three.size() < 3) {
            three.push_back(id);
        }
    }
    ASSERT_EQ(three.size(), 3U);
    run->ViewSelection().SetSelection(std::span<const model::elements::ElementIdentifier>(three),
                                      interaction::SelectOperation::Exclusive);
    // One of the three selected elements is hidden and two are shown, which is what makes the
    // switch mixed.
    Elements().SetEnabled(three[1], false);
    ASSERT_TRUE(run->RunUntil([&] { return visibility->State() == shell::CheckState::Mixed; }));
    EXPECT_TRUE(visibility->isEnabled());
    // On its box: the check box is as wide as the menu, its text much shorter.
    const QPoint box(8, visibility->checkBox()->height() / 2);
    // A press on the mixed state shows the whole selection instead of hiding it; the next press,
    // from checked, hides it.
    QTest::mouseClick(visibility->checkBox(), Qt::LeftButton, {}, box);
    run->Frames(2);
    for (const auto& id : three) {
        EXPECT_TRUE(Elements().GetEnabled(id));
    }
    EXPECT_TRUE(run->RunUntil([&] { return visibility->State() == shell::CheckState::Checked; }));
    QTest::mouseClick(visibility->checkBox(), Qt::LeftButton, {}, box);
    run->Frames(2);
    EXPECT_FALSE(Elements().GetEnabled(three[0])) << "unchecking hides the selection";
    // Visibility is not reset by SetUp, so the elements hidden by the last press are shown again
    // here.
    for (const auto& id : three) {
        Elements().SetEnabled(id, true);
    }
    run->ViewSelection().ClearSelection();
}

TEST_F(MenuUiTest, ASheetSwitchesTheMenusToTheSheetMenuWhoseCommandsRunOnTheSheet) {
    EXPECT_TRUE(Shown("ThreeDMenu"));
    EXPECT_FALSE(Shown("SorviPidMenu"));
    ASSERT_NE(run->OpenFirstSheet(), nullptr);
    run->Frames(3);
    EXPECT_EQ(State().GetValue<core::ModeType>(core::ConfigKey::Mode), core::ModeType::SorviPidMode);
    EXPECT_FALSE(Shown("ThreeDMenu"));
    EXPECT_TRUE(Shown("SorviPidMenu"));
    EXPECT_FALSE(Shown("TopMenu")) << "the top menu belongs to the 3D viewer";
    EXPECT_FALSE(Find("SorviPidJumpTo3D")->isEnabled()) << "nothing is selected on the sheet";

    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    const engine::Camera* camera = view->ZoomHandler->WorldCamera();
    ASSERT_NE(camera, nullptr);
    // Also the size expected after zoom to fit below, so the test counts on a sheet that opens
    // fitted.
    const float before = camera->orthographicSize();
    Click("SorviPidZoomIn");
    run->Frames(10);
    // A smaller orthographic size shows less of the sheet, which means it is zoomed in.
    EXPECT_LT(camera->orthographicSize(), before);
    Click("SorviPidZoomFit");
    run->Frames(10);
    // Five percent either way: for a size of 10 at the start, 9.5 to 10.5 passes.
    EXPECT_NEAR(camera->orthographicSize(), before, before * 0.05F);
    // Zoom to fit shows the whole sheet, its sides included, in the view as the window lays it out.
    const auto sheet = view->ZoomHandler->GetPidSize();
    ASSERT_TRUE(sheet.has_value());
    const math::types::Vector3 eye = camera->transform().position();
    // The orthographic size is half the visible height, and the aspect turns it into half the
    // width. With size 5 and aspect 2, a camera at x = 20 sees from 10 to 30.
    const float halfHeight = camera->orthographicSize();
    const float halfWidth = halfHeight * camera->aspect();
    EXPECT_LE(eye.x - halfWidth, sheet->x + 1e-2F) << "the left side is in view";
    EXPECT_GE(eye.x + halfWidth, sheet->x + sheet->width - 1e-2F) << "the right side is in view";
    EXPECT_LE(eye.y - halfHeight, sheet->y + 1e-2F);
    EXPECT_GE(eye.y + halfHeight, sheet->y + sheet->height - 1e-2F);

    // A 3D selection that the sheet shows makes Jump to 3D usable; jumping shows the 3D model.
    bool shownOnSheet = false;
    // Not every element need be on this sheet, so they are selected one at a time, with a frame
    // for the button to follow. The loop stops with the fitting element still selected, because
    // the jump below needs it.
    for (const auto& id : Elements().AllThreeDElements()) {
        run->ViewSelection().SetSelection(id, interaction::SelectOperation::Exclusive);
        run->Frames(1);
        if (Find("SorviPidJumpTo3D")->isEnabled()) {
            shownOnSheet = true;
            break;
        }
    }
    ASSERT_TRUE(shownOnSheet) << "some 3D element of the sample plant is on its first sheet";
    Click("SorviPidJumpTo3D");
    run->Frames(3);
    EXPECT_EQ(State().GetValue<core::ModeType>(core::ConfigKey::Mode), core::ModeType::Default3DViewer);
    EXPECT_TRUE(Shown("ThreeDMenu"));
    run->ViewSelection().ClearSelection();

    // Back to the 3D tab: the 3D menus return.
    core::InstanceLocator::Resolve<pid::ISorviPidTabBar>()->SwitchTo3DTab();
    run->Frames(3);
    EXPECT_EQ(State().GetValue<core::ModeType>(core::ConfigKey::Mode), core::ModeType::Default3DViewer);
    EXPECT_TRUE(Shown("ThreeDMenu"));
    EXPECT_FALSE(Shown("SorviPidMenu"));
    EXPECT_TRUE(Shown("TopMenu"));
}

// The command API's reset of the view, with the services the start scene hands it, brings the 3D tab to
// the front from a sheet: the tab bar comes from the open package's viewer, which the window told of it.
TEST_F(MenuUiTest, AResetOfTheViewFromASheetBringsThe3DTabToTheFront) {
    ASSERT_NE(run->OpenFirstSheet(), nullptr);
    run->Frames(3);
    // Makes sure that the reset starts from a sheet; from the 3D mode the checks at the end would
    // pass without it doing anything.
    ASSERT_EQ(State().GetValue<core::ModeType>(core::ConfigKey::Mode), core::ModeType::SorviPidMode);
    // The package gets a function that looks the loader up when called, not a loader found
    // beforehand.
    ResetController::Reset(
        nullptr,
        OpenPackageResetServices(OpenPackage([] { return core::InstanceLocator::Resolve<app::Setup>(); })));
    run->Frames(3);
    EXPECT_EQ(State().GetValue<core::ModeType>(core::ConfigKey::Mode), core::ModeType::Default3DViewer);
    EXPECT_TRUE(Shown("ThreeDMenu"));
    EXPECT_FALSE(Shown("SorviPidMenu"));
}

}  // namespace
}  // namespace qzr::app

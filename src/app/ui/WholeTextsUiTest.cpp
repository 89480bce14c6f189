// The program's roads walked in the real window, at scale 1 in a window of 1280 by 800 and at scale 2 as
// large as the screen, in English and in German: the start screen of a run without a model; the main window
// with its top bar, tab strip and status bar, every group of the 3D view's side menu, the Tools drop-down,
// the panels beside the view one by one (search, model hierarchy, object tree, comments, markup, custom
// attributes, packages with a new attribute condition) and the search, attributes, packages and workflow
// panels together, the settings tab, the file chooser of Ctrl+S, the colour file list and the highlight
// colour's swatches, a sheet with every group of its side menu, the sheet's PDF export dialog, and sketch
// mode with a cube's properties and the animation editor below. On each, every shown button, label, tab,
// menu entry and empty field's hint has the room of its text (or shows it cut with an ellipsis and its
// whole text as the tooltip), no button or label is drawn over another, the window stays within its
// screen, and in German no shown text is a term's English text where the term's German differs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/DialogTestSupport.h"
#include "app/ui/StartWindowTestSupport.h"
#include "app/ui/TextCheckTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/UiIds.h"
#include "model/projects/RecentProjectManager.h"
#include "pid/ui/PdfExportDialog.h"
#include "platform/settings/StoredSettings.h"
#include "shell/Statusbar.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/ProjectsViewer.h"
#include "shell/ui/StartScreen.h"
#include "shell/ui/StartScreenParts.h"
#include "shell/ui/TooltipManager.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::app {
namespace {

struct Setting {
    const char* language;
    const char* scale;
};

// The language and the scale of one walk; English and the scale of the screen again at its end.
struct LanguageAndScale {
    explicit LanguageAndScale(const Setting& setting) {
        shell::TranslationManager::SetLanguage(setting.language);
        setenv("QT_SCALE_FACTOR", setting.scale, 1);
    }
    ~LanguageAndScale() {
        unsetenv("QT_SCALE_FACTOR");
        shell::TranslationManager::SetLanguage("en");
    }
};

using test::TextCheck;

class WholeTextsUiTest : public ::testing::TestWithParam<Setting> {
protected:
    // At scale 1 the window of a small laptop's screen, at scale 2 as large as the screen.
    static void TheWindowOfTheWalk(test::SampleWindowRun& run, const Setting& setting) {
        const QRect screen = run.Window().screen()->availableGeometry();
        const QRect window = std::string(setting.scale) == "1"
                                 ? QRect(screen.topLeft(), QSize(1280, 800)).intersected(screen)
                                 : screen;
        run.Window().setGeometry(window);
        ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == window.size(); }));
    }

    // The shown button of that name; null when none shows.
    static QAbstractButton* Shown(test::SampleWindowRun& run, const char* name) {
        QAbstractButton* shown = nullptr;
        run.RunUntil([&] {
            for (auto* candidate : run.Window().findChildren<QAbstractButton*>(name)) {
                shown = candidate->isVisible() ? candidate : shown;
            }
            return shown != nullptr;
        });
        return shown;
    }

    bool Click(test::SampleWindowRun& run, const char* name) {
        QAbstractButton* button = Shown(run, name);
        EXPECT_NE(button, nullptr) << name;
        if (button == nullptr) {
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // Opens the side menu's group of that header (a click on the header, unless the group is open: a
    // click on the header of an open group closes it) and waits until its buttons show; false when it
    // does not open.
    bool OpenGroup(test::SampleWindowRun& run, const std::string& header) {
        QAbstractButton* button = Shown(run, header.c_str());
        EXPECT_NE(button, nullptr) << header;
        if (button == nullptr) {
            return false;
        }
        const QString content =
            "Content" + QString::fromStdString(header).mid(int(std::string("Header").size()));
        auto* group = button->parentWidget()->findChild<QWidget*>(content, Qt::FindDirectChildrenOnly);
        EXPECT_NE(group, nullptr) << header << " heads no group";
        if (group == nullptr) {
            return false;
        }
        if (!group->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        const bool open = run.RunUntil([&] { return group->isVisible(); });
        EXPECT_TRUE(open) << header << " does not open its group";
        return open;
    }

    // The docks shown now.
    static std::set<QDockWidget*> ShownDocks(test::SampleWindowRun& run) {
        std::set<QDockWidget*> shown;
        for (auto* dock : run.Window().findChildren<QDockWidget*>()) {
            if (dock->isVisible()) {
                shown.insert(dock);
            }
        }
        return shown;
    }

    // The dock that `open` shows; null when none comes.
    QDockWidget* NewDock(test::SampleWindowRun& run, const std::function<void()>& open, const char* what) {
        const std::set<QDockWidget*> before = ShownDocks(run);
        open();
        QDockWidget* opened = nullptr;
        run.RunUntil([&] {
            for (QDockWidget* dock : ShownDocks(run)) {
                opened = before.count(dock) == 0 ? dock : opened;
            }
            return opened != nullptr;
        });
        EXPECT_NE(opened, nullptr) << what << " shows no panel";
        return opened;
    }

    static void CloseDock(test::SampleWindowRun& run, QDockWidget* dock) {
        dock->close();
        run.RunUntil([&] { return !dock->isVisible(); });
    }

    // Clicks the button of the side menu's group, opening the group first unless it is open (a click on
    // the header of an open group closes it).
    void ClickIn(test::SampleWindowRun& run, const char* header, const char* name) {
        bool shown = false;
        for (auto* button : run.Window().findChildren<QAbstractButton*>(name)) {
            shown = shown || button->isVisible();
        }
        if (shown || OpenGroup(run, header)) {
            Click(run, name);
        }
    }

    void Key(test::SampleWindowRun& run, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        run.Window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        run.View().setFocus();
        QTest::keyClick(&run.View(), key, modifiers);
    }

    // The model's package chosen in the packages panel and a new attribute condition begun for it: the
    // condition's editor shows beside the conditions.
    void LookAtAnAttributeCondition(test::SampleWindowRun& run, QDockWidget& dock, TextCheck& check) {
        auto* packages = dock.findChild<QTreeWidget*>("PackagesTree");
        ASSERT_NE(packages, nullptr);
        QTreeWidgetItem* row = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            const auto rows = packages->findItems("Default pumps", Qt::MatchStartsWith | Qt::MatchRecursive);
            row = rows.isEmpty() ? nullptr : rows.front();
            return row != nullptr;
        })) << "the model's package is listed";
        packages->scrollToItem(row);
        QTest::mouseClick(packages->viewport(), Qt::LeftButton, {}, packages->visualItemRect(row).center());
        ASSERT_TRUE(run.RunUntil([&] { return packages->currentItem() == row; }));
        auto* popup = dock.findChild<QWidget*>("AttributeConditionPopup");
        ASSERT_NE(popup, nullptr);
        if (Click(run, "AddAttributeCondition")) {
            ASSERT_TRUE(run.RunUntil([&] { return popup->isVisible(); })) << "the condition's editor opens";
            check.Look("packages panel: new attribute condition");
        }
    }

    // Where on the view a point of the scene shows (the camera counts device pixels from the bottom).
    static QPoint OnView(test::SampleWindowRun& run, const math::types::Vector3& world) {
        const auto screen = run.MainCamera().CameraComponent()->WorldToScreenPoint(world);
        const double ratio = run.View().devicePixelRatioF();
        return {static_cast<int>(std::lround(screen.x / ratio)),
                run.View().height() - static_cast<int>(std::lround(screen.y / ratio))};
    }

    // A cube placed as a user does (its create toggle, then a click into the view) and selected alone with a
    // click on it.
    void PlaceAndSelectACube(test::SampleWindowRun& run, sketches::SketchViewsController& views) {
        sketches::SketchView& view = *views.Current();
        ASSERT_NE(view.ItemsController(), nullptr);
        const auto items = [&] { return view.ItemsController()->Items(); };
        const auto before = items();
        ASSERT_TRUE(Click(run, "CreateSketchToggleCube"));
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        const QPoint centre = run.View().rect().center();
        QTest::mouseMove(&run.View(), centre);
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, centre);
        sketches::items::SketchItem* cube = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            for (sketches::items::SketchItem* item : items()) {
                if (before.count(item) == 0 && item->Type == sketches::items::SketchItemType::Cube) {
                    cube = item;
                }
            }
            return cube != nullptr;
        })) << "a click into the view places the cube";
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(run, cube->ItemBounds().center));
        ASSERT_TRUE(run.RunUntil([&] {
            const auto selected = view.SelectedSketchItems();
            return selected.size() == 1 && selected.front() == cube;
        })) << "a click on the cube selects it";
    }

    // The side menu's group headers shown now.
    std::vector<std::string> Headers(test::SampleWindowRun& run) {
        std::vector<std::string> names;
        for (auto* header : run.Window().findChildren<QAbstractButton*>()) {
            if (header->isVisible() && header->objectName().startsWith("Header")) {
                names.push_back(header->objectName().toStdString());
            }
        }
        return names;
    }
};

TEST_P(WholeTextsUiTest, AlongTheRoadsEveryTextIsWholeAndInTheLanguagePicked) {
    const Setting setting = GetParam();
    const LanguageAndScale chosen(setting);
    test::SampleWindowRun run(std::string("qzr-whole-texts-") + setting.language + setting.scale);
    // The model brings packages of its own, so that the packages panel is offered.
    std::filesystem::create_directories(run.Root / "Data");
    std::ofstream(run.Root / "Data" / "defaultPackages.json")
        << R"({"Packages":{"Default pumps":{"Conditions":[{"Type":"Attribute",)"
           R"("Parameters":["Type","==","Pump"]}]}}})";
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_DOUBLE_EQ(run.Window().devicePixelRatioF(), std::atof(setting.scale)) << "the walk's scale holds";
    ASSERT_NO_FATAL_FAILURE(TheWindowOfTheWalk(run, setting));
    run.Frames(2);
    TextCheck check(std::string(setting.language) == "de");
    if (std::string(setting.language) == "de") {
        // The table's English texts are read: these have other German words.
        ASSERT_TRUE(check.IsEnglishOnly("Settings"));
        ASSERT_TRUE(check.IsEnglishOnly("Reset all"));
        ASSERT_FALSE(check.IsEnglishOnly("OK"));
    }

    check.Look("main window");
    for (const std::string& header : Headers(run)) {
        if (OpenGroup(run, header)) {
            check.Look("3D side menu " + header);
        }
    }

    const auto toolsList = [&] { return run.Window().findChild<QWidget*>("Tools List"); };
    if (Click(run, "TopToolsButton") &&
        run.RunUntil([&] { return toolsList() != nullptr && toolsList()->isVisible(); })) {
        check.Look("Tools drop-down");
        // A second click where the Tools button shows closes the list.
        if (QAbstractButton* tools = Shown(run, "TopToolsButton")) {
            const QPoint at = tools->mapTo(&run.Window(), tools->rect().center());
            QWidget* hit = run.Window().childAt(at);
            ASSERT_NE(hit, nullptr);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&run.Window(), at));
            EXPECT_TRUE(run.RunUntil([&] { return toolsList() == nullptr || !toolsList()->isVisible(); }))
                << "a second click on Tools closes its list";
        }
    }

    const struct {
        const char* road;
        std::function<void()> open;
    } panels[] = {
        {"search panel (Ctrl+F)", [&] { Key(run, Qt::Key_F, Qt::ControlModifier); }},
        {"model hierarchy (Ctrl+H)", [&] { Key(run, Qt::Key_H, Qt::ControlModifier); }},
        {"object tree", [&] { ClickIn(run, "HeaderGeneral", "ShowTreePanel"); }},
        {"comments panel", [&] { ClickIn(run, "HeaderComments", "ShowCommentsPanel"); }},
        {"markup panel", [&] { ClickIn(run, "HeaderMarkup", "ShowMarkupPanel"); }},
        {"custom attributes panel", [&] { ClickIn(run, "HeaderGeneral", "ShowCustomAttributePanel"); }},
        {"packages panel", [&] { ClickIn(run, "HeaderGeneral", "ShowPackagesPanel"); }},
    };
    for (const auto& panel : panels) {
        if (QDockWidget* dock = NewDock(run, panel.open, panel.road)) {
            check.Look(panel.road);
            // A panel that opens beside another one has the height of its content, up to half the window's:
            // not a strip under the other.
            auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
            const int wanted =
                scroll != nullptr && scroll->widget() != nullptr
                    ? std::min(scroll->widget()->sizeHint().height(), run.Window().height() / 2)
                    : 0;
            if (!run.RunUntil([&] { return scroll == nullptr || scroll->height() + 2 >= wanted; })) {
                check.Report(panel.road, "opens " + std::to_string(scroll->height()) + " px high for " +
                                             std::to_string(wanted) + " px of content");
            }
            if (std::string(panel.road) == "packages panel") {
                LookAtAnAttributeCondition(run, *dock, check);
            }
            CloseDock(run, dock);
        }
    }

    // The search, attributes, packages and workflow panels open together share the height beside the view,
    // which keeps at least 30 % of the window's width (the side menu and the panels share the rest).
    {
        const char* together = "search, attributes, packages and workflow panels";
        std::vector<QDockWidget*> opened;
        for (const std::function<void()>& open : std::initializer_list<std::function<void()>>{
                 [&] { Key(run, Qt::Key_F, Qt::ControlModifier); },
                 [&] { ClickIn(run, "HeaderGeneral", "ShowPackagesPanel"); },
                 [&] { ClickIn(run, "HeaderGeneral", "ShowWorkflowPanel"); }}) {
            if (QDockWidget* dock = NewDock(run, open, together)) {
                opened.push_back(dock);
            }
        }
        auto* attributes = run.Window().findChild<QDockWidget*>("AttributesDock");
        if (opened.size() == 3 && attributes != nullptr && attributes->isVisible()) {
            run.Frames(2);
            check.Look(together);
            if (run.View().width() * 10 < run.Window().width() * 3) {
                check.Report(together, "the view is " + std::to_string(run.View().width()) + " px wide in " +
                                           std::to_string(run.Window().width()));
            }
        }
        for (QDockWidget* dock : opened) {
            CloseDock(run, dock);
        }
    }

    Key(run, Qt::Key_S, Qt::ControlModifier);
    if (shell::FileBrowser* files = run.WaitForFileBrowser()) {
        check.Look("file chooser (Ctrl+S)");
        const QPointer<QWidget> name = files->FilenameInput;
        // Escape is the chooser's window shortcut: it needs that window active, which a busy machine
        // may give it late, so the key goes only once the window is active, and again should the
        // activation have been taken back before the key arrived.
        bool sent = false;
        EXPECT_TRUE(run.RunUntil([&] {
            if (name == nullptr || !name->isVisible()) {
                return true;
            }
            QWidget* chooser = name->window();
            if (QApplication::activeWindow() != chooser) {
                chooser->activateWindow();
                sent = false;
            } else if (!sent) {
                QTest::keyClick(name, Qt::Key_Escape);
                sent = true;
            }
            return false;
        })) << "Escape cancels the file chooser";
    }

    // A dialog's button clicked, and the dialog gone.
    const auto closeWith = [&](QAbstractButton* button, const char* what) {
        const QPointer<QAbstractButton> shown = button;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(run.RunUntil([&] { return shown == nullptr || !shown->isVisible(); })) << what;
    };
    if (OpenGroup(run, "HeaderColours") && Click(run, "LoadColorFile")) {
        if (QAbstractButton* cancel = test::WaitForDialogButton(run, "ColorFileSelection", "CancelButton")) {
            check.Look("colour file list");
            closeWith(cancel, "Cancel closes the colour file list");
        }
    }
    if (Click(run, "HighlightColour")) {
        if (QAbstractButton* close = test::WaitForDialogButton(run, "SimpleColorPopup", "CloseButton")) {
            check.Look("highlight colour swatches");
            closeWith(close, "Close closes the swatches");
        }
    }

    if (OpenGroup(run, "HeaderGeneral") && Click(run, "SettingsButton") &&
        run.WaitForVisible<QWidget>("SettingsPanel") != nullptr) {
        check.Look("settings tab");
    }

    if (run.OpenFirstSheet() != nullptr) {
        check.Look("sheet");
        for (const std::string& header : Headers(run)) {
            if (OpenGroup(run, header)) {
                check.Look("sheet side menu " + header);
            }
        }
        if (OpenGroup(run, "HeaderSorviPid") && Click(run, "SorviPidExportToPDF")) {
            pid::PdfExportConfigurationDialog* dialog = nullptr;
            if (run.RunUntil([&] {
                    dialog = run.Window().findChild<pid::PdfExportConfigurationDialog*>(
                        "PdfExportConfigurationDialog");
                    return dialog != nullptr && dialog->isVisible();
                })) {
                check.Look("PDF export dialog");
                dialog->reject();
            }
        }
    }

    // Every road was reached: a road the walk could not open would check nothing.
    std::vector<std::string> roads = {"main window",
                                      "Tools drop-down",
                                      "search, attributes, packages and workflow panels",
                                      "packages panel: new attribute condition",
                                      "file chooser (Ctrl+S)",
                                      "colour file list",
                                      "highlight colour swatches",
                                      "settings tab",
                                      "sheet",
                                      "PDF export dialog"};
    for (const auto& panel : panels) {
        roads.emplace_back(panel.road);
    }
    std::string walked;
    for (const std::string& road : check.Roads()) {
        walked += "\n  " + road;
    }
    for (const std::string& road : roads) {
        EXPECT_NE(std::find(check.Roads().begin(), check.Roads().end(), road), check.Roads().end())
            << road << " was not reached; walked:" << walked;
    }
    EXPECT_GE(std::count_if(check.Roads().begin(), check.Roads().end(),
                            [](const std::string& road) { return road.rfind("3D side menu ", 0) == 0; }),
              10)
        << "the groups of the 3D view's side menu; walked:" << walked;

    std::string all;
    for (const std::string& line : check.Findings()) {
        all += "\n  " + line;
    }
    EXPECT_TRUE(check.Findings().empty()) << setting.language << " at scale " << setting.scale << ":" << all;
}

// The texts and tooltips of the sketch panel and the sketch tool bars, in the order they are met: every
// widget of the panel the panel shows, and every action of the tool bars (whose buttons the bars hide where
// they have no room).
std::vector<std::pair<std::string, QString>> SketchTexts(QDockWidget& dock, QMainWindow& window) {
    std::vector<std::pair<std::string, QString>> texts;
    const auto add = [&](const QObject& owner, const char* what, const QString& text) {
        if (!text.isEmpty()) {
            texts.emplace_back(owner.objectName().toStdString() + " " + what, text);
        }
    };
    add(dock, "title", dock.windowTitle());
    for (QWidget* widget : dock.findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_") ||
            !widget->isVisibleTo(&dock)) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(*button, "text", button->text());
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(*label, "text", label->text());
        }
        add(*widget, "tooltip", widget->toolTip());
    }
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->objectName().startsWith("Sketch")) {
            continue;
        }
        add(*bar, "title", bar->windowTitle());
        for (QAction* action : bar->actions()) {
            add(*action, "text", action->text());
            add(*action, "tooltip", action->toolTip());
        }
    }
    return texts;
}

// Sketch mode as a user opens it (General › Sketch mode): the sketch panel beside the view, the sketch tool
// bars above it and the groups of its side menu. Then the other language is chosen and the first again:
// every text and tooltip of the panel and the tool bars follows, which also finds a text that no term
// gives.
TEST_P(WholeTextsUiTest, InSketchModeEveryTextIsWholeAndInTheLanguagePicked) {
    const Setting setting = GetParam();
    const LanguageAndScale chosen(setting);
    const bool german = std::string(setting.language) == "de";
    test::SampleWindowRun run(std::string("qzr-whole-texts-sketch-") + setting.language + setting.scale);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_DOUBLE_EQ(run.Window().devicePixelRatioF(), std::atof(setting.scale)) << "the walk's scale holds";
    ASSERT_NO_FATAL_FAILURE(TheWindowOfTheWalk(run, setting));
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    auto* dock = run.Window().findChild<QDockWidget*>("SketchTabDock");
    ASSERT_NE(dock, nullptr);
    ClickIn(run, "HeaderGeneral", "OpenSketchMode");
    const auto barShown = [&](const char* name) {
        auto* bar = run.Window().findChild<QToolBar*>(name);
        return bar != nullptr && bar->isVisible();
    };
    ASSERT_TRUE(run.RunUntil([&] {
        return views->Current() != nullptr && dock->isVisible() && barShown("SketchItemsToolBar") &&
               barShown("SketchRoutesToolBar") && barShown("SketchFileToolBar");
    })) << "sketch mode shows its panel and tool bars";

    TextCheck check(german);
    check.Look("sketch mode");
    for (const std::string& header : Headers(run)) {
        if (OpenGroup(run, header)) {
            check.Look("sketch side menu " + header);
        }
    }
    EXPECT_GE(check.Roads().size(), 2U) << "the sketch side menu's groups";

    ASSERT_NO_FATAL_FAILURE(PlaceAndSelectACube(run, *views));
    auto* properties = dock->findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    auto* title = properties->findChild<QLabel*>("SketchItemPropertyTitle");
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        return properties->Shown() != nullptr && properties->isVisible() &&
               properties->findChild<QLabel*>("SketchPropertyName_Position X") != nullptr;
    })) << "the cube's properties show";
    EXPECT_EQ(title->text(), german ? "Würfel" : "Cube");
    check.Look("sketch item properties");
    // However many panels share the height, the dock scrolls to the cube's properties and shows several of
    // its fields at once.
    auto* fields = properties->findChild<QScrollArea*>();
    auto* panel = qobject_cast<QScrollArea*>(dock->widget());
    ASSERT_NE(fields, nullptr);
    ASSERT_NE(panel, nullptr) << "the sketch panel scrolls in its dock";
    // A row shows when the whole height of its name does (a narrow dock scrolls sideways).
    const auto shownWhole = [](const QWidget& widget, const QWidget& in) {
        const int top = widget.mapTo(&in, QPoint(0, 0)).y();
        return top >= 0 && top + widget.height() <= in.height();
    };
    int rows = 0;
    int shownRows = 0;
    EXPECT_TRUE(run.RunUntil([&] {
        panel->ensureWidgetVisible(fields, 0, 0);
        rows = 0;
        shownRows = 0;
        for (auto* name : properties->findChildren<QLabel*>()) {
            if (name->objectName().startsWith("SketchPropertyName_") && name->isVisibleTo(properties)) {
                ++rows;
                shownRows += shownWhole(*name, *fields->viewport()) && shownWhole(*name, *panel->viewport());
            }
        }
        return rows > 0 && shownRows >= std::min(rows, 6);
    })) << shownRows
        << " of the cube's " << rows << " fields show at once; the fields' view is "
        << fields->viewport()->width() << "x" << fields->viewport()->height() << " at "
        << fields->viewport()->mapTo(panel->viewport(), QPoint(0, 0)).y() << " in the panel's "
        << panel->viewport()->width() << "x" << panel->viewport()->height();

    // The animation editor opened below the sketch leaves the window within its screen.
    run.Commands().Execute(interaction::UIID::CreateAnimation);
    auto* animation = run.Window().findChild<QDockWidget*>("AnimationEditor");
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return animation->isVisible(); }));
    run.Frames(2);
    check.Look("sketch mode with the animation editor");
    CloseDock(run, animation);

    const auto texts = SketchTexts(*dock, run.Window());
    ASSERT_FALSE(texts.empty());
    const auto titled = [&](const QString& title) { return dock->windowTitle() == title; };
    shell::TranslationManager::SetLanguage(german ? "en" : "de");
    ASSERT_TRUE(run.RunUntil([&] { return !titled(texts.front().second); })) << "the panel's title follows";
    // Some texts follow a little later (the catalogue's note is written again once it is read again).
    const auto stays = [&](const std::vector<std::pair<std::string, QString>>& other, std::size_t i) {
        return other[i].second == texts[i].second && !check.IsTheSameInBothLanguages(texts[i].second);
    };
    std::vector<std::pair<std::string, QString>> other;
    run.RunUntil([&] {
        other = SketchTexts(*dock, run.Window());
        for (std::size_t i = 0; i < other.size() && i < texts.size(); ++i) {
            if (stays(other, i)) {
                return false;
            }
        }
        return true;
    });
    ASSERT_EQ(other.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(other[i].first, texts[i].first);
        if (stays(other, i)) {
            check.Report("sketch mode in the other language",
                         "stays \"" + texts[i].second.toStdString() + "\" (" + texts[i].first + ")");
        }
    }
    shell::TranslationManager::SetLanguage(setting.language);
    ASSERT_TRUE(run.RunUntil([&] { return titled(texts.front().second); }));
    EXPECT_TRUE(run.RunUntil([&] { return SketchTexts(*dock, run.Window()) == texts; }))
        << "the first language's texts come back";

    std::string all;
    for (const std::string& line : check.Findings()) {
        all += "\n  " + line;
    }
    EXPECT_TRUE(check.Findings().empty()) << setting.language << " at scale " << setting.scale << ":" << all;
}

// The program started without a model, as a new user first meets it: the start screen, with the demo plant
// among the recent packages.
class StartScreenRun {
public:
    explicit StartScreenRun(const std::string& name) : _home(name), _application(_argc, _argv) {
        model::projects::RecentProjectManager::Instance().AddProject(_home.plant.string());
        shell::Statusbar::Clear();
        run = std::make_unique<test::WindowRun>("");
    }
    ~StartScreenRun() {
        run.reset();
        platform::StoredSettings::SetCurrent(nullptr);
    }

    std::unique_ptr<test::WindowRun> run;

private:
    test::PlantHome _home;
    int _argc = 1;
    char _name[17] = "qzr_app_ui_tests";
    char* _argv[2] = {_name, nullptr};
    QApplication _application;
};

TEST_P(WholeTextsUiTest, OnTheStartScreenEveryTextIsWholeAndInTheLanguagePicked) {
    const Setting setting = GetParam();
    const LanguageAndScale chosen(setting);
    StartScreenRun start(std::string("qzr-whole-texts-start-") + setting.language + setting.scale);
    MainWindow* window = start.run->window.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_DOUBLE_EQ(window->devicePixelRatioF(), std::atof(setting.scale)) << "the walk's scale holds";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->startScreen() != nullptr; }, 60000));
    const QRect screen = window->screen()->availableGeometry();
    window->setGeometry(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == screen.size(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* label : window->startScreen()->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().contains("plant")) {
                    return true;
                }
            }
            return false;
        },
        60000))
        << "the recent package is listed";
    auto* line = window->startScreen()->findChild<shell::ProjectLineItem*>("ProjectLineItem");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line->LoadingIcon->isVisible(); }, 60000))
        << "the recent package's check ends";
    TextCheck check(std::string(setting.language) == "de");
    check.Look("start screen");
    std::string all;
    for (const std::string& line : check.Findings()) {
        all += "\n  " + line;
    }
    EXPECT_TRUE(check.Findings().empty()) << setting.language << " at scale " << setting.scale << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(Roads, WholeTextsUiTest,
                         ::testing::Values(Setting{"en", "1"}, Setting{"de", "1"}, Setting{"en", "2"},
                                           Setting{"de", "2"}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             return std::string(info.param.language) + "AtScale" + info.param.scale;
                         });

}  // namespace
}  // namespace qzr::app

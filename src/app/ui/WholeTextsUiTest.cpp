// The program's roads walked in the real window at scale 1 and 2, in English and in German: the start
// screen of a run without a model; the main window with its top bar, tab strip and status bar, every group
// of the 3D view's side menu, the Tools drop-down, the panels beside the view (search, model hierarchy,
// object tree, comments, markup, custom attributes, packages with a new attribute condition), the settings
// tab, the file chooser of Ctrl+S, the colour file list and the highlight colour's swatches, a sheet with
// every group of its side menu, and the sheet's PDF export dialog. On each, every shown button, label, tab,
// menu entry and empty field's hint has the room of its text (or shows it cut with an ellipsis and its
// whole text as the tooltip), and in German no shown text is a term's English text where the term's German
// differs.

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
#include "app/ui/WindowTestSupport.h"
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
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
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

// A text as it is compared with the terms: without mnemonic marks, the ellipsis or colon of a caption, a
// unit after a name ("Height (m)") and the spaces around them.
QString Plain(QString text) {
    text.replace("&&", "\x01").remove('&').replace('\x01', '&');
    text.remove(QRegularExpression(R"(\s+\((m|mm|cm|ft|in|°)\)$)"));
    text = text.trimmed();
    for (const QString& end : {QString("\u2026"), QString("..."), QString(":")}) {
        if (text.endsWith(end)) {
            text.chop(end.size());
        }
    }
    return text.trimmed();
}

// The English texts of the terms whose German differs, less those that another term keeps in German as
// they are; those go to `same`.
std::set<QString> EnglishOnlyTexts(std::set<QString>& same) {
    std::set<QString> english;
    for (const auto& source : shell::TranslationManager::Sources()) {
        std::optional<std::size_t> en;
        std::optional<std::size_t> de;
        for (std::size_t i = 0; i < source->Languages().size(); ++i) {
            const std::string& code = source->Languages()[i].Code;
            en = code.rfind("en", 0) == 0 && !en ? std::optional(i) : en;
            de = code.rfind("de", 0) == 0 && !de ? std::optional(i) : de;
        }
        if (!en || !de) {
            continue;
        }
        for (const std::string& term : source->Terms()) {
            const auto englishText = source->Text(term, *en);
            if (!englishText || englishText->empty()) {
                continue;
            }
            const QString key = Plain(QString::fromStdString(*englishText));
            const auto germanText = source->Text(term, *de);
            // Words of one letter, numbers and signs are the same in every language.
            if (key.size() < 2 || !key.contains(QRegularExpression("[A-Za-z]{2}"))) {
                continue;
            }
            if (germanText && Plain(QString::fromStdString(*germanText)) == key) {
                same.insert(key);
            } else {
                english.insert(key);
            }
        }
    }
    for (const QString& text : same) {
        english.erase(text);
    }
    return english;
}

// The room a tab asks for, as its bar lays it out when there is room.
struct TabRoom : QTabBar {
    using QTabBar::tabSizeHint;
};

// The style options a field draws with.
struct FieldStyle : QLineEdit {
    using QLineEdit::initStyleOption;
};

// What one look at the shown windows found, one line each.
class TextCheck {
public:
    explicit TextCheck(bool german) : _german(german), _english(EnglishOnlyTexts(_same)) {}

    // Every shown window of the program, as the user sees it now.
    void Look(const std::string& road) {
        _roads.push_back(road);
        QApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                LookIn(*window, road);
            }
        }
    }

    const std::vector<std::string>& Findings() const { return _findings; }
    // The roads looked at, in their order.
    const std::vector<std::string>& Roads() const { return _roads; }

    // Whether `text` counts as English that German shows otherwise.
    bool IsEnglishOnly(const QString& text) const { return _english.count(Plain(text)) > 0; }
    // Whether `text` is a term's text that reads the same in English and German ("Filter").
    bool IsTheSameInBothLanguages(const QString& text) const { return _same.count(Plain(text)) > 0; }

    void Report(const std::string& road, const std::string& what) {
        const std::string line = road + ": " + what;
        if (_seen.insert(line).second) {
            _findings.push_back(line);
        }
    }

private:
    void Cut(const std::string& road, const QWidget& widget, const QString& text, int needed, int room) {
        Report(road, "cut: \"" + text.toStdString() + "\" (" + widget.metaObject()->className() + " " +
                         widget.objectName().toStdString() + ", " + std::to_string(needed) + " px in " +
                         std::to_string(room) + ")");
    }

    void Untranslated(const std::string& road, const QWidget& widget, const QString& text) {
        if (_german && _english.count(Plain(text)) > 0) {
            Report(road, "English: \"" + text.toStdString() + "\" (" + widget.metaObject()->className() +
                             " " + widget.objectName().toStdString() + ")");
        }
    }

    // The tooltip resting the pointer on the widget shows: Qt's, or the program's own.
    static QString TipOf(const QWidget& widget) {
        if (!widget.toolTip().isEmpty()) {
            return widget.toolTip();
        }
        const shell::TooltipTrigger* trigger = shell::TooltipTrigger::Of(&widget);
        return trigger != nullptr ? QString::fromStdString(trigger->ShownText()) : QString();
    }

    // A text cut with an ellipsis shows the whole text as its tooltip: each line shown, less its ellipsis,
    // is part of the tip.
    static bool ElidedWithTip(const QString& shown, const QWidget& widget) {
        const QString ellipsis("\u2026");
        const QString tip = TipOf(widget);
        if (!shown.contains(ellipsis) || tip.isEmpty() || tip == shown) {
            return false;
        }
        for (QString line : shown.split('\n')) {
            if (line.endsWith(ellipsis)) {
                line.chop(ellipsis.size());
            }
            if (!tip.contains(line)) {
                return false;
            }
        }
        return true;
    }

    static int WidestLine(const QFontMetrics& metrics, const QString& text) {
        int widest = 0;
        for (const QString& line : text.split('\n')) {
            widest = std::max(widest, metrics.size(Qt::TextShowMnemonic, line).width());
        }
        return widest;
    }

    void LookIn(QWidget& window, const std::string& road) {
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        widgets.prepend(&window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible() || widget->visibleRegion().isEmpty()) {
                continue;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                LookAtButton(*button, road);
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                LookAtLabel(*label, road);
            } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i) || tabs->tabText(i).isEmpty()) {
                        continue;
                    }
                    const int needed = (tabs->*(&TabRoom::tabSizeHint))(i).width();
                    const int room = tabs->tabRect(i).width();
                    if (room < needed && tabs->tabToolTip(i).isEmpty()) {
                        Cut(road, *tabs, tabs->tabText(i), needed, room);
                    }
                    Untranslated(road, *tabs, tabs->tabText(i));
                }
            } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
                for (QAction* action : menu->actions()) {
                    if (!action->isVisible() || action->isSeparator() || action->text().isEmpty()) {
                        continue;
                    }
                    const int needed = menu->fontMetrics().size(Qt::TextShowMnemonic, action->text()).width();
                    const int room = menu->actionGeometry(action).width();
                    if (room < needed) {
                        Cut(road, *menu, action->text(), needed, room);
                    }
                    Untranslated(road, *menu, action->text());
                }
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                Untranslated(road, *combo, combo->currentText());
            } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
                Untranslated(road, *field, field->placeholderText());
                LookAtPlaceholder(*field, road);
            } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
                Untranslated(road, *dock, dock->windowTitle());
            }
        }
    }

    void LookAtButton(QAbstractButton& button, const std::string& road) {
        const QString text = button.text();
        if (text.isEmpty()) {
            return;
        }
        Untranslated(road, button, text);
        // A tool button that shows only its icon keeps its caption for the tooltip.
        auto* tool = qobject_cast<QToolButton*>(&button);
        if (ElidedWithTip(text, button) ||
            (tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
             !tool->icon().isNull())) {
            return;
        }
        int needed = WidestLine(button.fontMetrics(), text);
        int room = button.contentsRect().width();
        if (qobject_cast<QCheckBox*>(&button) != nullptr || qobject_cast<QRadioButton*>(&button) != nullptr) {
            // The box or circle goes before the text.
            needed = button.sizeHint().width();
            room = button.width();
        } else if (tool != nullptr && !tool->icon().isNull() &&
                   tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
            needed += tool->iconSize().width();
        } else if (qobject_cast<QPushButton*>(&button) != nullptr && !button.icon().isNull()) {
            needed += button.iconSize().width();
        }
        if (needed > room) {
            Cut(road, button, text, needed, room);
        }
    }

    // The hint an empty field shows, which the field cuts with an ellipsis where it is too narrow.
    void LookAtPlaceholder(QLineEdit& field, const std::string& road) {
        const QString hint = field.placeholderText();
        if (hint.isEmpty() || !field.text().isEmpty()) {
            return;
        }
        QStyleOptionFrame option;
        (field.*(&FieldStyle::initStyleOption))(&option);
        // The field's text area, less the margins the field keeps beside its text.
        const QRect area = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
        const int room = area.width() - 2 * 2;
        const int needed = field.fontMetrics().horizontalAdvance(hint);
        if (needed > room && !TipOf(field).contains(hint)) {
            Cut(road, field, hint, needed, room);
        }
    }

    void LookAtLabel(QLabel& label, const std::string& road) {
        QString text = label.text();
        if (text.isEmpty()) {
            return;
        }
        if (Qt::mightBeRichText(text)) {
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        }
        for (const QString& line : text.split('\n')) {
            Untranslated(road, label, line);
        }
        Untranslated(road, label, text);
        // A label that wraps its words has the room of its lines; a path that shows only its end keeps the
        // whole path as its tooltip.
        if (label.wordWrap() || ElidedWithTip(text, label) ||
            (qobject_cast<shell::DynamicTextWidth*>(&label) != nullptr && TipOf(label) == text)) {
            return;
        }
        int needed = 0;
        for (const QString& line : text.split('\n')) {
            needed = std::max(needed, label.fontMetrics().horizontalAdvance(line));
        }
        const int room = label.contentsRect().width() - 2 * label.margin() - std::max(0, label.indent());
        if (needed > room) {
            Cut(road, label, text, needed, room);
        }
    }

    bool _german;
    std::set<QString> _same;
    std::set<QString> _english;
    std::vector<std::string> _findings;
    std::set<std::string> _seen;
    std::vector<std::string> _roads;
};

class WholeTextsUiTest : public ::testing::TestWithParam<Setting> {
protected:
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
        const QString content = "Content" + QString::fromStdString(header).mid(int(std::string("Header").size()));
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
    const QRect screen = run.Window().screen()->availableGeometry();
    run.Window().setGeometry(screen);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == screen.size(); }));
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
            if (std::string(panel.road) == "packages panel") {
                LookAtAnAttributeCondition(run, *dock, check);
            }
            CloseDock(run, dock);
        }
    }

    Key(run, Qt::Key_S, Qt::ControlModifier);
    if (shell::FileBrowser* files = run.WaitForFileBrowser()) {
        check.Look("file chooser (Ctrl+S)");
        const QPointer<QWidget> name = files->FilenameInput;
        QTest::keyClick(files->FilenameInput, Qt::Key_Escape);
        EXPECT_TRUE(run.RunUntil([&] { return name == nullptr || !name->isVisible(); }))
            << "Escape cancels the file chooser";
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
    const QRect screen = run.Window().screen()->availableGeometry();
    run.Window().setGeometry(screen);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == screen.size(); }));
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

    const auto texts = SketchTexts(*dock, run.Window());
    ASSERT_FALSE(texts.empty());
    const auto titled = [&](const QString& title) { return dock->windowTitle() == title; };
    shell::TranslationManager::SetLanguage(german ? "en" : "de");
    ASSERT_TRUE(run.RunUntil([&] { return !titled(texts.front().second); })) << "the panel's title follows";
    const auto other = SketchTexts(*dock, run.Window());
    ASSERT_EQ(other.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(other[i].first, texts[i].first);
        if (other[i].second == texts[i].second && !check.IsTheSameInBothLanguages(texts[i].second)) {
            check.Report("sketch mode in the other language",
                         "stays \"" + texts[i].second.toStdString() + "\" (" + texts[i].first + ")");
        }
    }
    shell::TranslationManager::SetLanguage(setting.language);
    ASSERT_TRUE(run.RunUntil([&] { return titled(texts.front().second); }));
    EXPECT_EQ(SketchTexts(*dock, run.Window()), texts) << "the first language's texts come back";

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

// The settings as a user meets them in the window, on the sample plant: the package's default
// configuration and then the user's own come into force at start-up; the settings tab, opened from the
// menu, changes settings that the program follows at once and the user's configuration file keeps;
// configurations export and import through the area dialog.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "annotations/comments/CommentManager.h"
#include "app/SetupTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/MainCameraController.h"
#include "model/meshes/LoadOrderController.h"
#include "model/render/MeshController.h"
#include "model/render/QualityController.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/settings/ConfigModel.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/UserConfiguration.h"
#include "shell/ui/DockTitleBar.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/SettingsPanel.h"
#include "shell/ui/TabButtonController.h"
#include "tools/sitecameras/ZuviverOruziz.h"
#include "trees/TreeManager.h"
#include "trees/ViewObject.h"
#include "trees/ui/TreeBar.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;
using shell::settings::GlobalConfigModel;
using shell::settings::SettingKeys;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsPanelUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = fs::temp_directory_path() / ("qzr-settings-home-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(home / "settings.json"));
        // The user chose a factor before; the package's default configuration names another.
        WriteFile(home / shell::settings::UserConfiguration::FileName,
                  R"({"ConfigVersion": 4, "CommonSettings": [{"LodFrustumTrianglesFactor": 0.75}]})");
        run = new test::SampleWindowRun("qzr-settings-ui");
        WriteFile(run->Root / "defaultConfig.qzr", R"({"ConfigVersion": 4,
            "CommonSettings": [{"LodFrustumTrianglesFactor": 0.25, "HiddenMenuItems": ["CreateLink"]}],
            "UserSettings": [{"ShowEmptyAttributes": true}]})");
        run->WaitUntilLoaded();
        ASSERT_TRUE(run->RunUntil(
            [] { return shell::settings::SettingsLoadOrderController::DefaultConfigLoaded(); }));
        run->Frames(3);
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
        platform::StoredSettings::SetCurrent(nullptr);
        fs::remove_all(home);
    }

    // Before a file dialog opens: it shows this folder.
    static void StartFileDialogsIn(const fs::path& folder) {
        platform::MiscDataRepository::SetLastFileBrowserPath(folder.string());
    }
    // The program's file dialog, once it shows.
    static shell::FileBrowser* FileDialog() {
        auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        shell::FileBrowser* shown = nullptr;
        run->RunUntil([&] {
            shown = files != nullptr ? files->CurrentFileBrowser() : nullptr;
            return shown != nullptr && shown->FilenameInput->isVisible();
        });
        return shown;
    }
    // Saves under `name` as the user does: types it into the dialog and presses Return.
    static void SaveInFileDialog(const std::string& name) {
        shell::FileBrowser* dialog = FileDialog();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->FilenameInput, QString::fromStdString(name));
        QTest::keyClick(dialog->FilenameInput, Qt::Key_Return);
    }
    // Opens the file `name` as the user does: clicks its row in the dialog, then the select button.
    static void OpenInFileDialog(const std::string& name) {
        shell::FileBrowser* dialog = FileDialog();
        ASSERT_NE(dialog, nullptr);
        const auto items = dialog->fileContent->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name;
        QTest::mouseClick(dialog->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                          dialog->fileContent->visualItemRect(items[0]).center());
        QTest::mouseClick(dialog->SelectButton, Qt::LeftButton);
    }

    template <typename W = QAbstractButton>
    static W* Find(const char* name) {
        return run->Window().findChild<W*>(name);
    }
    // The captions of the side menu's shown buttons that reach past its visible part.
    static QStringList CutAtTheSideMenusEdge() {
        const QWidget* viewport = Find<QScrollArea>("SideMenuScroll")->viewport();
        QStringList texts;
        for (const QToolButton* button : Find<QWidget>("SideMenu")->findChildren<QToolButton*>()) {
            if (button->isVisible() &&
                button->mapTo(viewport, QPoint(button->width(), 0)).x() > viewport->width()) {
                texts << button->text();
            }
        }
        return texts;
    }
    // The captions of the side menu's shown push and tool buttons with a line wider than the button.
    static QStringList CutCaptions() {
        QStringList texts;
        for (const QAbstractButton* button : Find<QWidget>("SideMenu")->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->text().isEmpty() ||
                (qobject_cast<const QPushButton*>(button) == nullptr &&
                 qobject_cast<const QToolButton*>(button) == nullptr)) {
                continue;
            }
            for (const QString& line : button->text().split('\n')) {
                if (button->fontMetrics().size(Qt::TextShowMnemonic, line).width() + 8 > button->width()) {
                    texts << button->text();
                }
            }
        }
        return texts;
    }
    // The shown texts under `root` that do not fit their widget: a line of a push or tool button wider
    // than the button, a check box or radio button narrower than its indicator and text, a one-line label
    // narrower than its text (a label that ends its text in an ellipsis cuts it on purpose), a group box's
    // title wider than the box.
    static QStringList CutTexts(const QWidget* root) {
        QStringList cut;
        const auto wider = [](const QWidget* widget, const QString& text, int room) {
            for (const QString& line : text.split('\n')) {
                if (widget->fontMetrics().size(Qt::TextShowMnemonic, line).width() > room) {
                    return true;
                }
            }
            return false;
        };
        for (const QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisible()) {
                continue;
            }
            const QString name = widget->objectName();
            // A widget partly hidden sideways by a parent that clips it (a scroll area's view, a panel too
            // narrow) shows only that part; one scrolled out of sight up or down is not cut.
            const QRect seen = widget->visibleRegion().boundingRect();
            const QString shownText = qobject_cast<const QAbstractButton*>(widget) != nullptr
                                          ? qobject_cast<const QAbstractButton*>(widget)->text()
                                          : (qobject_cast<const QLabel*>(widget) != nullptr
                                                 ? qobject_cast<const QLabel*>(widget)->text()
                                                 : QString());
            if (!shownText.isEmpty() && !seen.isEmpty() && seen.width() < widget->width() - 1 &&
                !Qt::mightBeRichText(shownText)) {
                cut << name + " (hidden in part): " + shownText;
                continue;
            }
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                const auto* tool = qobject_cast<const QToolButton*>(button);
                if (button->text().isEmpty() ||
                    (tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)) {
                    continue;
                }
                const int icon = tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon &&
                                         !tool->icon().isNull()
                                     ? tool->iconSize().width() + 4
                                     : 0;
                const bool check = qobject_cast<const QCheckBox*>(button) != nullptr ||
                                   qobject_cast<const QRadioButton*>(button) != nullptr;
                if (check ? button->width() < button->sizeHint().width()
                          : wider(button, button->text(), button->width() - 8 - icon)) {
                    cut << name + ": " + button->text();
                }
            } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()) ||
                    dynamic_cast<const shell::ElidedLabel*>(label) != nullptr) {
                    continue;
                }
                if (wider(label, label->text(), label->contentsRect().width())) {
                    cut << name + ": " + label->text();
                }
            } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
                if (wider(box, box->title(), box->width() - 16)) {
                    cut << name + ": " + box->title();
                }
            }
        }
        return cut;
    }
    static bool Shown(const char* name) {
        const QWidget* widget = Find<QWidget>(name);
        return widget != nullptr && widget->isVisible();
    }
    static void Click(const char* name) {
        QAbstractButton* button = Find(name);
        ASSERT_NE(button, nullptr) << name;
        // A group of the side menu may show its buttons a frame or more later.
        ASSERT_TRUE(run->RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run->Frames(3);
    }
    static double LoadOrderFactor() {
        const auto calculator = model::render::MeshController::ActiveMeshLoadOrderCalculator();
        const auto* order = dynamic_cast<const model::meshes::LoadOrderController*>(calculator.get());
        return order != nullptr ? order->LodFrustumTrianglesFactor() : -1.0;
    }
    static std::shared_ptr<GlobalConfigModel> UserFile() {
        return GlobalConfigModel::FromJson(ReadFile(home / shell::settings::UserConfiguration::FileName));
    }
    static void OpenPanel() {
        if (!Shown("SettingsPanel")) {
            Click("SettingsButton");
        }
        ASSERT_TRUE(Shown("SettingsPanel"));
    }

    // The shown settings page fits its place sideways: no sideways scroll bar, every field and button
    // of the page inside it; the attributes panel stays open beside it.
    static void ExpectThePageFitsSideways(const QDockWidget* attributes) {
        auto* scroll = Find<QWidget>("SettingsPanel")->findChild<QScrollArea*>("SettingsScrollRect");
        ASSERT_NE(scroll, nullptr);
        const auto fits = [&] {
            return !scroll->horizontalScrollBar()->isVisible() &&
                   scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width() &&
                   scroll->widget()->width() <= scroll->viewport()->width();
        };
        // The field that needs the most room, for the message.
        QString widest;
        int widestWidth = 0;
        for (const QWidget* field : scroll->widget()->findChildren<QWidget*>()) {
            if (field->isVisibleTo(scroll->widget()) && field->minimumSizeHint().width() > widestWidth &&
                !field->objectName().isEmpty()) {
                widestWidth = field->minimumSizeHint().width();
                widest = field->objectName();
            }
        }
        EXPECT_TRUE(run->RunUntil(fits))
            << "page " << scroll->viewport()->width() << ", rows " << scroll->widget()->width() << ", least "
            << scroll->widget()->minimumSizeHint().width() << ", window " << run->Window().width()
            << ", panel " << attributes->width() << ", widest field " << widest.toStdString() << " "
            << widestWidth;
        EXPECT_TRUE(attributes->isVisible()) << "the panel stays open beside the page";
        // Every field and button of the page lies inside it sideways.
        const QWidget* viewport = scroll->viewport();
        for (const QWidget* field : scroll->widget()->findChildren<QWidget*>()) {
            if (!field->isVisibleTo(scroll->widget()) || field->objectName().isEmpty() ||
                field->objectName().startsWith("qt_")) {
                continue;
            }
            const QPoint left = field->mapTo(viewport, QPoint(0, 0));
            EXPECT_GE(left.x(), 0) << field->objectName().toStdString();
            EXPECT_LE(left.x() + field->width(), viewport->width()) << field->objectName().toStdString();
        }
    }

    static inline test::SampleWindowRun* run = nullptr;
    static inline fs::path home;
};

// In a narrow window with the attributes panel open, the settings page puts its labels above their fields
// and its buttons on further lines: nothing of it lies beyond the page's right edge.
TEST_F(SettingsPanelUiTest, InANarrowWindowWithTheAttributesOpenTheSettingsPageFitsWithoutScrollingSideways) {
    const QSize size = run->Window().size();
    if (Shown("SettingsPanel")) {
        Click("SettingsButton");
    }
    auto* attributes = Find<QDockWidget>("AttributesDock");
    const bool attributesShown = attributes->isVisible();
    run->Window().SetAttributesPanelVisible(true);
    run->Window().resize(640, 500);
    ASSERT_TRUE(run->RunUntil([&] { return attributes->isVisible() && run->Window().width() <= 660; }))
        << "window " << run->Window().width() << ", least " << run->Window().minimumSizeHint().width();
    run->Frames(2);
    OpenPanel();
    ExpectThePageFitsSideways(attributes);
    Click("SettingsButton");
    run->Window().SetAttributesPanelVisible(attributesShown);
    run->Window().resize(size);
    run->Frames(2);
}
// The page opened in a wide window: when the window narrows later the docks beside the view give way
// again.
TEST_F(SettingsPanelUiTest, WhenTheWindowNarrowsWithTheSettingsPageOpenThePanelsGiveWayAndThePageFits) {
    const QSize size = run->Window().size();
    auto* attributes = Find<QDockWidget>("AttributesDock");
    const bool attributesShown = attributes->isVisible();
    run->Window().SetAttributesPanelVisible(true);
    for (const char* languageName : {"Deutsch", "English"}) {
        SCOPED_TRACE(languageName);
        run->Window().resize(1280, 720);
        ASSERT_TRUE(run->RunUntil([&] { return attributes->isVisible() && run->Window().width() >= 1200; }));
        OpenPanel();
        auto* language = Find<QComboBox>("LocalizationLanguage");
        ASSERT_NE(language, nullptr);
        language->setCurrentIndex(language->findText(languageName));
        // The panel as wide as a user may have dragged it.
        run->Window().resizeDocks({attributes}, {320}, Qt::Horizontal);
        ASSERT_TRUE(run->RunUntil([&] { return attributes->width() >= 300; })) << attributes->width();
        const int wide = attributes->width();
        run->Window().resize(640, 500);
        ASSERT_TRUE(run->RunUntil([&] { return run->Window().width() <= 660; }))
            << "window " << run->Window().width() << ", least " << run->Window().minimumSizeHint().width();
        ExpectThePageFitsSideways(attributes);
        EXPECT_LT(attributes->width(), wide) << "the attributes panel gave up width";
        Click("SettingsButton");
    }
    run->Window().SetAttributesPanelVisible(attributesShown);
    run->Window().resize(size);
    run->Frames(2);
}
TEST_F(SettingsPanelUiTest, ThePackagesConfigurationAndThenTheUsersComeIntoForceAtStartUp) {
    // The user's value wins over the package's; what only the package sets is in force too.
    EXPECT_DOUBLE_EQ(LoadOrderFactor(), 0.75);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::ShowEmptyAttributes));
    EXPECT_FALSE(Shown("CreateLink"));
    EXPECT_TRUE(Shown("Fit"));
}

TEST_F(SettingsPanelUiTest, ASettingChangedInThePanelActsAtOnceAndIsKept) {
    OpenPanel();
    auto* hidden = Find<QLineEdit>("HiddenMenuItems");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->text(), "CreateLink");
    hidden->selectAll();
    QTest::keyClicks(hidden, "Fit");
    QTest::keyClick(hidden, Qt::Key_Return);
    run->Frames(2);
    EXPECT_FALSE(Find<QWidget>("Fit")->isVisibleTo(&run->Window()));

    auto* factor = Find<QDoubleSpinBox>("LodFrustumTrianglesFactor");
    ASSERT_NE(factor, nullptr);
    factor->selectAll();
    QTest::keyClicks(factor, "0.4");
    QTest::keyClick(factor, Qt::Key_Return);
    run->Frames(2);
    EXPECT_DOUBLE_EQ(LoadOrderFactor(), 0.4);

    auto* empty = Find<QCheckBox>("ShowEmptyAttributes");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isChecked());
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(4, empty->height() / 2));
    run->Frames(2);
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::ShowEmptyAttributes));

    const auto kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->HiddenMenuItems(), std::vector<std::string>{"Fit"});
    EXPECT_EQ(kept->Settings->LodFrustumTrianglesFactor(), 0.4);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::ShowEmptyAttributes), shell::settings::Json(false));

    // Back to what the other tests expect.
    hidden->selectAll();
    QTest::keyClick(hidden, Qt::Key_Delete);
    QTest::keyClick(hidden, Qt::Key_Return);
    run->Frames(2);
    EXPECT_TRUE(Shown("Fit"));
}

TEST_F(SettingsPanelUiTest, AnOverlayOriginTypedInThePanelIsStoredAndAllowsItsPictures) {
    using tools::zuviveroruziz::ZuviverOruziz;
    OpenPanel();
    auto* origins = Find<QLineEdit>("SiteCameraOverlayAddresses");
    ASSERT_NE(origins, nullptr);
    EXPECT_TRUE(origins->isVisibleTo(&run->Window()));
    EXPECT_EQ(origins->text(), "");
    const std::string picture = "https://cameras.example.com/site/7.jpg";
    EXPECT_TRUE(ZuviverOruziz::RefusalOf(picture, "").has_value());

    origins->selectAll();
    QTest::keyClicks(origins, "  https://cameras.example.com ");
    QTest::keyClick(origins, Qt::Key_Return);
    const auto stored = platform::StoredSettings::Current().GetString(ZuviverOruziz::AllowedAddressesSetting);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "https://cameras.example.com");
    EXPECT_FALSE(ZuviverOruziz::RefusalOf(picture, *stored).has_value());
    // In the file, not only in memory.
    platform::StoredSettings reread(home / "settings.json");
    EXPECT_EQ(reread.GetString(ZuviverOruziz::AllowedAddressesSetting), stored);

    // An emptied row allows no origin again.
    origins->selectAll();
    QTest::keyClick(origins, Qt::Key_Delete);
    QTest::keyClick(origins, Qt::Key_Return);
    EXPECT_FALSE(platform::StoredSettings::Current().HasKey(ZuviverOruziz::AllowedAddressesSetting));
    EXPECT_FALSE(
        platform::StoredSettings(home / "settings.json").HasKey(ZuviverOruziz::AllowedAddressesSetting));
}

TEST_F(SettingsPanelUiTest, TheWheelScrollsThePageInsteadOfChangingTheFieldsThatPassUnderThePointer) {
    OpenPanel();
    auto* scroll = Find<QScrollArea>("SettingsScrollRect");
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(0);
    run->Frames(1);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls in this window";
    // One turn of the wheel down, over the field, as the mouse sends it.
    const auto turnDownOver = [](QWidget* field) {
        const QPointF at(field->width() / 2.0, field->height() / 2.0);
        QWheelEvent turn(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &turn);
    };
    auto* units = Find<QComboBox>("GlobalMeasureUnit");
    auto* quality = Find<QComboBox>("RenderQualityLevel");
    auto* factor = Find<QDoubleSpinBox>("LodFrustumTrianglesFactor");
    ASSERT_NE(units, nullptr);
    ASSERT_NE(quality, nullptr);
    ASSERT_NE(factor, nullptr);
    const QString unit = units->currentText();
    const QString level = quality->currentText();
    const double triangles = factor->value();
    scroll->setFocus();
    for (QWidget* field : std::initializer_list<QWidget*>{units, quality, factor}) {
        const int before = scroll->verticalScrollBar()->value();
        turnDownOver(field);
        EXPECT_GT(scroll->verticalScrollBar()->value(), before) << field->objectName().toStdString();
    }
    run->Frames(1);
    EXPECT_EQ(units->currentText(), unit);
    EXPECT_EQ(quality->currentText(), level);
    EXPECT_EQ(factor->value(), triangles);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<std::string>(core::ConfigKey::GlobalMeasureUnit),
              unit.toStdString());

    // A field the user clicked into takes the wheel, as everywhere on the desktop.
    factor->setFocus();
    turnDownOver(factor);
    EXPECT_LT(factor->value(), triangles);
    factor->setValue(triangles);
    scroll->verticalScrollBar()->setValue(0);
    run->Frames(1);
}

TEST_F(SettingsPanelUiTest, TheRenderQualityDropdownSetsTheLevelAndFollowsItWhoeverChangesIt) {
    using Level = model::render::QualityController::QualityLevel;
    OpenPanel();
    auto* quality = model::render::QualityController::Instance();
    ASSERT_NE(quality, nullptr);
    const Level before = quality->QualityMode();
    auto* dropdown = Find<QComboBox>("RenderQualityLevel");
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->count(), 3);
    EXPECT_EQ(dropdown->itemText(0), "Low");
    EXPECT_EQ(dropdown->itemText(1), "Medium");
    EXPECT_EQ(dropdown->itemText(2), "High");
    EXPECT_EQ(dropdown->currentIndex(), static_cast<int>(before));

    // The user picks a level with the keyboard: the view renders at it and the user's file keeps it.
    dropdown->setFocus();
    QTest::keyClick(dropdown, Qt::Key_Home);
    QTest::keyClick(dropdown, Qt::Key_Down);
    run->Frames(2);
    EXPECT_EQ(dropdown->currentText(), "Medium");
    EXPECT_EQ(quality->QualityMode(), Level::Medium);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<Level>(core::ConfigKey::RenderQualityLevel),
              Level::Medium);
    auto kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::RenderQualityLevel), shell::settings::Json("Medium"));

    // A level set elsewhere moves the dropdown without being written back as the user's choice.
    quality->SetQualityMode(Level::High);
    run->Frames(2);
    EXPECT_EQ(dropdown->currentText(), "High");
    EXPECT_EQ(quality->QualityMode(), Level::High);
    kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::RenderQualityLevel), shell::settings::Json("Medium"));

    quality->SetQualityMode(before);
    run->Frames(2);
    EXPECT_EQ(dropdown->currentIndex(), static_cast<int>(before));
}

TEST_F(SettingsPanelUiTest, ConfigurationsExportAndImportThroughTheAreaDialog) {
    OpenPanel();
    const fs::path exported = home / "exported.qzr";
    StartFileDialogsIn(home);
    Click("ExportConfiguration");
    auto* dialog = Find<QWidget>("ConfigAreaSelection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->findChild<QCheckBox*>("AreaUser"), nullptr);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("AreaUser")->isChecked());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("AreaCommon")->isChecked());
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    SaveInFileDialog("exported");
    ASSERT_TRUE(run->RunUntil([&] { return fs::exists(exported); })) << "the extension is added";
    const auto written = shell::settings::Json::parse(ReadFile(exported));
    EXPECT_TRUE(written.contains("UserSettings"));
    EXPECT_FALSE(written.contains("CommonSettings"));
    EXPECT_FALSE(written.contains("CurrentViewSettings"));
    EXPECT_EQ(written["UserSettings"][0]["FlightMode"], "orbit");

    const fs::path imported = home / "imported.qzr";
    WriteFile(imported, R"({"ConfigVersion": 4, "UserSettings": [{"PreviewAttributesLimit": 9}],
                           "CommonSettings": [{"FarClipPlane": 1234}]})");
    StartFileDialogsIn(home);
    Click("ImportConfiguration");
    OpenInFileDialog("imported.qzr");
    ASSERT_TRUE(run->RunUntil([] { return Shown("ConfigAreaSelection"); }));
    dialog = Find<QWidget>("ConfigAreaSelection");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("AreaViews")->isEnabled());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("AreaCommon")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("AreaCommon")->isChecked());
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    ASSERT_TRUE(run->RunUntil([] {
        return core::GuiStateHandler::Instance()->GetValue<std::int32_t>(
                   core::ConfigKey::PreviewAttributesLimit) == 9;
    }));
    // The common settings were not chosen.
    EXPECT_NE(core::GuiStateHandler::Instance()->GetValue<float>(core::ConfigKey::FarClipPlane), 1234.0F);
}

TEST_F(SettingsPanelUiTest, AConfigurationsViewsAndCommentsArriveInTheObjectTreeAndTheCommentList) {
    OpenPanel();
    const fs::path imported = home / "views.qzr";
    const std::string commented = core::Guid::NewGuid().ToString();
    WriteFile(imported, R"({"ConfigVersion": 4,
        "Views": [{"Name": "From file", "Camera": {"Position": {"x": 1, "y": 20, "z": 3}}}],
        "Tags": [{"GameObjectId": ")" +
                            commented + R"(", "Text": "Seal <b>leaks</b>", "FontColor": "#0000ff",
                  "Position": {"x": 0, "y": 0, "z": 0}}]})");
    StartFileDialogsIn(home);
    Click("ImportConfiguration");
    OpenInFileDialog("views.qzr");
    ASSERT_TRUE(run->RunUntil([] { return Shown("ConfigAreaSelection"); }));
    auto* dialog = Find<QWidget>("ConfigAreaSelection");
    ASSERT_NE(dialog, nullptr);
    for (const char* area : {"AreaViews", "AreaTags"}) {
        auto* box = dialog->findChild<QCheckBox*>(area);
        ASSERT_NE(box, nullptr) << area;
        ASSERT_TRUE(box->isEnabled()) << area;
        if (!box->isChecked()) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
    }
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(
        run->RunUntil([&] { return tree->FindInTree("From file", trees::ObjectTypes::View) != nullptr; }));
    auto view =
        std::dynamic_pointer_cast<trees::ViewObject>(tree->FindInTree("From file", trees::ObjectTypes::View));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Parent(), tree->DocumentRoot()) << "a file the user opens puts its views at the root";
    ASSERT_NE(view->ViewModel, nullptr);
    ASSERT_TRUE(view->ViewModel->CameraPosition);
    EXPECT_NEAR(view->ViewModel->CameraPosition->y, 20.0F, 1e-4F);
    // Applying the tree's view moves the camera there.
    view->View();
    run->Frames(2);
    const auto* camera = &run->MainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->Position().y, 20.0F, 1e-3F);

    const auto comment = tree->FindInTree("Seal <b>leaks</b>", trees::ObjectTypes::Comment);
    ASSERT_NE(comment, nullptr) << "the file's comment is in the tree";
    auto* comments = core::InstanceLocator::Resolve<annotations::CommentManager>();
    ASSERT_NE(comments, nullptr);
    bool found = false;
    for (const auto& kept : comments->Comments()) {
        found = found || (kept->Text == "Seal <b>leaks</b>" && kept->Save);
    }
    EXPECT_TRUE(found);
    tree->RemoveObject(comment);
    tree->RemoveObject(view);
}

TEST_F(SettingsPanelUiTest, TheSheetSettingsTabChangesTheSheetsSettingsAndKeepsThem) {
    auto* command = Find("OpenSorviPidConfigTab");
    ASSERT_NE(command, nullptr) << "the P&ID menu offers the sheet settings";
    // The P&ID menu's buttons act while a sheet is in front; the dispatch is the button's.
    shell::ButtonCommand::Execute(interaction::UIID::OpenSorviPidConfigTab);
    run->Frames(3);
    ASSERT_TRUE(Shown("SorviPidSettingsPanel"));
    EXPECT_FALSE(Shown("SettingsPanel"));
    shell::ButtonCommand::Execute(interaction::UIID::OpenSorviPidConfigTab);
    run->Frames(2);
    EXPECT_EQ(run->Window().findChildren<QWidget*>("SorviPidSettingsPanel").size(), 1);

    auto* gap = Find<QSpinBox>("SorviPidMaxGapSize");
    ASSERT_NE(gap, nullptr);
    gap->selectAll();
    QTest::keyClicks(gap, "25");
    QTest::keyClick(gap, Qt::Key_Return);
    run->Frames(2);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<std::int32_t>(core::ConfigKey::SorviPidMaxGapSize),
              25);

    auto* marker = Find<QLineEdit>("SorviPidMarkerColor");
    ASSERT_NE(marker, nullptr);
    const QString before = marker->text();
    marker->selectAll();
    QTest::keyClicks(marker, "not a colour");
    QTest::keyClick(marker, Qt::Key_Return);
    run->Frames(2);
    EXPECT_EQ(marker->text(), before) << "only a colour is committed";
    marker->selectAll();
    QTest::keyClicks(marker, "#00FF0080");
    QTest::keyClick(marker, Qt::Key_Return);
    run->Frames(2);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<std::string>(core::ConfigKey::SorviPidMarkerColor),
              "#00FF0080");

    const auto kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::SorviPidMaxGapSize), shell::settings::Json(25));
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::SorviPidMarkerColor), shell::settings::Json("#00FF0080"));
    OpenPanel();
    EXPECT_FALSE(Shown("SorviPidSettingsPanel"));
}

// German picked in the settings: the side menu's buttons and group headers follow at once, without a
// restart; the list offers the two languages only; "P&ID" keeps its "&". English again at the end.
TEST_F(SettingsPanelUiTest, ALanguagePickedInTheSettingsIsTheSideMenusAtOnce) {
    OpenPanel();
    const QWidget* sideMenu = Find<QWidget>("SideMenuScroll");
    const int englishWidth = sideMenu->width();
    auto* language = Find<QComboBox>("LocalizationLanguage");
    ASSERT_NE(language, nullptr);
    QStringList offered;
    for (int i = 0; i < language->count(); ++i) {
        offered << language->itemText(i);
    }
    // Each language by its own name, whichever is in force.
    EXPECT_EQ(offered, (QStringList{"English", "Deutsch"}));
    auto* fit = Find("Fit");
    auto* sheetSettings = Find("OpenSorviPidConfigTab");
    ASSERT_NE(fit, nullptr);
    ASSERT_NE(sheetSettings, nullptr);
    EXPECT_EQ(fit->text(), "Fit");
    EXPECT_EQ(sheetSettings->text(), "P&&ID settings") << "the \"&\" is doubled: shown, no mnemonic";

    // The tabs of the attributes panels beside the view.
    const auto tabs = [] {
        QStringList texts;
        for (QTabBar* bar : run->Window().findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i) {
                texts << bar->tabText(i);
            }
        }
        return texts;
    };
    EXPECT_TRUE(tabs().contains("Attributes")) << tabs().join(", ").toStdString();
    EXPECT_TRUE(tabs().contains("P&&ID attributes")) << tabs().join(", ").toStdString();

    language->setCurrentIndex(language->findText("Deutsch"));
    run->Frames(2);
    EXPECT_EQ(fit->text(), "Einpassen");
    EXPECT_EQ(sheetSettings->text(), "R&&I-Einstellungen");
    EXPECT_TRUE(tabs().contains("Attribute")) << tabs().join(", ").toStdString();
    EXPECT_TRUE(tabs().contains("R&&I-Attribute")) << tabs().join(", ").toStdString();
    // The panels' own title bars show the "&" once, as the tabs do.
    for (const auto& [name, title] : {std::pair{"SheetAttributesDock", "R&I-Attribute"},
                                      std::pair{"SheetCustomAttributesDock", "Eigene R&I-Attribute"},
                                      std::pair{"AttributesDock", "Attribute"}}) {
        auto* dock = run->Window().findChild<QDockWidget*>(name);
        ASSERT_NE(dock, nullptr) << name;
        auto* bar = dynamic_cast<shell::DockTitleBar*>(dock->titleBarWidget());
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(bar->Title().text(), QString::fromUtf8(title)) << name;
    }
    // The side menu widens to the longer German captions, but only a little: the longest take a second
    // line, whole, and only a caption that would not fit on one line is broken.
    EXPECT_TRUE(run->RunUntil([] { return CutAtTheSideMenusEdge().isEmpty(); }))
        << CutAtTheSideMenusEdge().join(", ").toStdString();
    EXPECT_TRUE(CutCaptions().isEmpty()) << CutCaptions().join(", ").toStdString();
    EXPECT_LE(sideMenu->width(), englishWidth + 3 * sideMenu->fontMetrics().averageCharWidth())
        << englishWidth << " in English";
    QStringList broken;
    for (const QToolButton* button : Find<QWidget>("SideMenu")->findChildren<QToolButton*>()) {
        const QString line = QString(button->text()).replace('\n', ' ');
        if (button->text().contains('\n')) {
            broken << line;
        }
        if (button->text().contains('\n') && button->isVisible()) {
            EXPECT_GT(button->fontMetrics().size(Qt::TextShowMnemonic, line).width(), button->width())
                << line.toStdString() << " fits on one line";
        }
    }
    EXPECT_TRUE(broken.contains("Automatische Beschriftung")) << broken.join(", ").toStdString();
    // The settings tab and the panel's section headers.
    QStringList tabTexts;
    for (const QPushButton* label : run->Window().findChildren<QPushButton*>("Label")) {
        tabTexts << label->text();
    }
    EXPECT_TRUE(tabTexts.contains("Einstellungen")) << tabTexts.join(", ").toStdString();
    // The settings tab has the room of its whole German name in a strip with room to spare.
    for (const QPushButton* label : run->Window().findChildren<QPushButton*>("Label")) {
        if (label->text() == "Einstellungen") {
            EXPECT_TRUE(run->RunUntil([&] { return label->width() >= label->sizeHint().width(); }))
                << label->width() << " for " << label->sizeHint().width();
        }
    }
    QStringList sections;
    for (const QGroupBox* box : Find<QWidget>("SettingsPanel")->findChildren<QGroupBox*>()) {
        sections << box->title();
    }
    EXPECT_TRUE(sections.contains("Leistungsoptionen")) << sections.join(", ").toStdString();
    // The attributes panel's buttons and its message over the rows.
    EXPECT_EQ(Find<QPushButton>("ExportLinksButton")->text(), "Links exportieren\u2026");
    ASSERT_TRUE(run->RunUntil([] { return Find<QLabel>("MessageText")->text().contains("ausgew"); }))
        << Find<QLabel>("MessageText")->text().toStdString();
    auto* quality = Find<QComboBox>("RenderQualityLevel");
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(quality->itemText(0), "Niedrig");
    EXPECT_EQ(quality->itemText(2), "Hoch");
    // The headers of the other panels, open or not.
    for (const auto& [name, german] :
         {std::pair{"ObjectTreeDock", "Objektbaum"}, std::pair{"MarkupDock", "Markierung"},
          std::pair{"CommentsDock", "Kommentare"}, std::pair{"PackagesDock", "Pakete"},
          std::pair{"SearchDock", "Suchen"}, std::pair{"ModelHierarchyDock", "Modellhierarchie"}}) {
        auto* dock = run->Window().findChild<QDockWidget*>(name);
        ASSERT_NE(dock, nullptr) << name;
        EXPECT_EQ(dock->windowTitle(), german) << name;
    }
    const QString tip = fit->toolTip();
    language->setCurrentIndex(language->findText("English"));
    run->Frames(2);
    EXPECT_EQ(fit->text(), "Fit");
    EXPECT_NE(fit->toolTip(), tip) << "the tooltip follows too";
    EXPECT_EQ(run->Window().findChild<QDockWidget*>("ObjectTreeDock")->windowTitle(), "Object tree");
}

// In German in a window as narrow as 640 pixels (a 1280-pixel screen at scale 2) the menus' buttons keep
// their whole captions: the top bar's wrap onto more rows, the side menu grows to its widest caption.
TEST_F(SettingsPanelUiTest, InGermanInANarrowWindowTheMenusButtonsShowTheirWholeCaptions) {
    OpenPanel();
    auto* language = Find<QComboBox>("LocalizationLanguage");
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(language->findText("Deutsch"));
    Click("SettingsButton");
    const QSize size = run->Window().size();
    run->Window().resize(640, 500);
    run->Frames(4);
    QApplication::processEvents();
    const auto cut = [](const char* area) {
        QStringList texts;
        auto* parent = Find<QWidget>(area);
        if (parent == nullptr) {
            return QStringList{QString("no ") + area};
        }
        const QRect inside = parent->rect();
        for (QToolButton* button : parent->findChildren<QToolButton*>()) {
            if (!button->isVisibleTo(parent) || button->text().isEmpty()) {
                continue;
            }
            const QRect place(button->mapTo(parent, QPoint(0, 0)), button->size());
            if (button->width() < button->sizeHint().width() || !inside.contains(place)) {
                texts << button->text();
            }
        }
        return texts;
    };
    ASSERT_LE(run->Window().width(), 660);
    EXPECT_EQ(Find("ResetView")->text(), "Ansicht zur\u00fccksetzen");
    EXPECT_TRUE(cut("TopMenu").isEmpty()) << cut("TopMenu").join(", ").toStdString();
    EXPECT_TRUE(cut("SideMenu").isEmpty()) << cut("SideMenu").join(", ").toStdString();
    // The Camera group's long button takes two lines instead of being cut at both ends.
    Click("HeaderCamera");
    run->Frames(2);
    auto* pick = Find<QPushButton>("ApplyCameraPosition");
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(QString(pick->text()).replace('\n', ' '), "Kameraposition und Ziel w\u00e4hlen");
    for (const QString& line : pick->text().split('\n')) {
        EXPECT_LE(pick->fontMetrics().horizontalAdvance(line) + 8, pick->width()) << line.toStdString();
    }
    auto* viewport = Find<QScrollArea>("SideMenuScroll")->viewport();
    EXPECT_LE(pick->mapTo(viewport, QPoint(pick->width(), 0)).x(), viewport->width())
        << "inside the side menu";
    // And no button of the side menu reaches past its visible part, in the Camera group or the General.
    EXPECT_TRUE(CutAtTheSideMenusEdge().isEmpty()) << CutAtTheSideMenusEdge().join(", ").toStdString();
    // Each group of the 3D view in turn: no caption of its buttons is cut (the additional objects' long
    // ones take a second line).
    for (const char* group :
         {"HeaderGeneral", "HeaderCamera", "HeaderAspects", "HeaderAvatars", "HeaderViews", "HeaderComments",
          "HeaderMeasure", "HeaderColours", "HeaderClipping"}) {
        Click(group);
        run->Frames(2);
        EXPECT_TRUE(CutCaptions().isEmpty()) << group << ": " << CutCaptions().join(", ").toStdString();
    }
    // One group open at a time: the General group again, for the settings button.
    Click("HeaderGeneral");
    run->Frames(2);
    EXPECT_TRUE(CutAtTheSideMenusEdge().isEmpty()) << CutAtTheSideMenusEdge().join(", ").toStdString();
    auto* top = Find<QWidget>("TopMenu");
    auto* collapse = Find<QWidget>("CollapseTopMenu");
    ASSERT_NE(collapse, nullptr);
    EXPECT_GE(collapse->mapTo(top, QPoint(collapse->width(), 0)).x(), top->width() - 8)
        << "the button that hides the bar stays at its right end";

    // A sheet's menu too: its colour buttons stand one a row. Then the 3D tab again.
    ASSERT_NE(run->OpenFirstSheet(), nullptr);
    run->Frames(3);
    const QToolButton* resetAll = nullptr;
    ASSERT_TRUE(run->RunUntil([&] {
        for (const QToolButton* reset : run->Window().findChildren<QToolButton*>("ResetAllButton")) {
            if (reset->isVisible()) {
                resetAll = reset;
            }
        }
        return resetAll != nullptr;
    })) << "the sheet's colour buttons show";
    // Made before the change of language, they follow it.
    EXPECT_EQ(resetAll->text(), "Alle zur\u00fccksetzen");
    EXPECT_TRUE(CutCaptions().isEmpty()) << "sheet: " << CutCaptions().join(", ").toStdString();
    for (QPushButton* tab : run->Window().findChildren<QPushButton*>("Label")) {
        if (tab->text() == "3D") {
            QTest::mouseClick(tab, Qt::LeftButton);
        }
    }
    run->Frames(3);

    run->Window().resize(size);
    OpenPanel();
    language->setCurrentIndex(language->findText("English"));
    Click("SettingsButton");
    run->Frames(2);
}

// At scale 2 in either language (a window of 640 by 500 pixels), the sheet's groups, a PDF tab's menu, the
// sheets' PDF export dialog, the object tree panel and the settings page show their texts whole.
TEST_F(SettingsPanelUiTest, InANarrowWindowInBothLanguagesTheSheetsPdfsExportObjectTreeAndSettingsFit) {
    const QSize size = run->Window().size();
    for (const char* languageName : {"Deutsch", "English"}) {
        SCOPED_TRACE(languageName);
        OpenPanel();
        auto* language = Find<QComboBox>("LocalizationLanguage");
        ASSERT_NE(language, nullptr);
        language->setCurrentIndex(language->findText(languageName));
        // The settings page in a window of a 1920 by 1080 screen at scale 2.
        run->Window().resize(960, 540);
        run->Frames(4);
        QApplication::processEvents();
        EXPECT_TRUE(CutTexts(Find<QWidget>("SettingsPanel")).isEmpty())
            << "settings: " << CutTexts(Find<QWidget>("SettingsPanel")).join(" | ").toStdString();
        Click("SettingsButton");
        run->Window().resize(640, 500);
        run->Frames(4);
        QApplication::processEvents();

        // Every group of a sheet's menu, one open at a time.
        ASSERT_NE(run->OpenFirstSheet(), nullptr);
        run->Frames(3);
        QStringList headers;
        for (const QAbstractButton* header : Find<QWidget>("SideMenu")->findChildren<QAbstractButton*>()) {
            if (header->isVisible() && header->objectName().startsWith("Header")) {
                headers << header->objectName();
            }
        }
        EXPECT_GE(headers.size(), 6) << headers.join(", ").toStdString();
        // Made before the change of language, the sheet's search button and the tree bar's list of
        // sheets follow it.
        const bool german = languageName == std::string("Deutsch");
        auto* search = Find<QToolButton>("SheetSearchButton");
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->text(), german ? "Suchen" : "Search");
        auto* bar = run->Window().findChild<trees::TreeBar*>("TreeBar");
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(run->RunUntil([&] {
            return !bar->Levels().empty() && bar->Levels().front()->CaptionText().trimmed() ==
                                                 (german ? "R&I-Schemata" : "P&ID sheets");
        })) << bar->Levels().front()->CaptionText().toStdString();
        for (const QString& header : headers) {
            if (!Shown(("Content" + header.mid(6)).toUtf8().constData())) {
                Click(header.toUtf8().constData());
            }
            run->Frames(2);
            QStringList cut = CutTexts(Find<QWidget>("SideMenu"));
            EXPECT_TRUE(cut.isEmpty()) << header.toStdString() << ": " << cut.join(" | ").toStdString();
        }
        // The sheets' PDF export dialog.
        Click("HeaderSorviPid");
        Click("SorviPidExportToPDF");
        QWidget* dialog = nullptr;
        ASSERT_TRUE(run->RunUntil([&] {
            dialog = run->Window().findChild<QWidget*>("PdfExportConfigurationDialog");
            return dialog != nullptr && dialog->isVisible();
        }));
        EXPECT_TRUE(CutTexts(dialog).isEmpty()) << "export: " << CutTexts(dialog).join(" | ").toStdString();
        dialog->close();
        run->Frames(2);

        // The object tree panel.
        run->Window().findChild<QAction*>("ShowObjectTree")->trigger();
        auto* tree = Find<QDockWidget>("ObjectTreeDock");
        ASSERT_TRUE(run->RunUntil([&] { return tree->isVisible(); }));
        run->Frames(2);
        EXPECT_TRUE(CutTexts(tree).isEmpty()) << "object tree: " << CutTexts(tree).join(" | ").toStdString();
        EXPECT_EQ(tree->findChild<QToolButton*>("AddObjectButton")->text(),
                  languageName == std::string("Deutsch") ? "Hinzuf\u00fcgen" : "Add");
        // Its buttons show their names as tooltips, in the language picked.
        EXPECT_EQ(tree->findChild<QToolButton*>("RemoveButton")->toolTip(),
                  languageName == std::string("Deutsch") ? "Entfernen" : "Remove");
        run->Window().findChild<QAction*>("ShowObjectTree")->trigger();

        // A PDF tab's menu: the manual.
        for (QPushButton* tab : run->Window().findChildren<QPushButton*>("Label")) {
            if (tab->text() == "3D") {
                QTest::mouseClick(tab, Qt::LeftButton);
            }
        }
        run->Frames(3);
        if (!Shown("ShowManual")) {
            Click("HeaderGeneral");
        }
        Click("ShowManual");
        auto* pdfMenu = Find<QWidget>("PdfMenu");
        // The help pages' tab shows the PDF commands too.
        ASSERT_TRUE(run->RunUntil([&] { return pdfMenu->isVisible() && Shown("PDFPanMode"); }));
        run->Frames(2);
        EXPECT_TRUE(CutTexts(pdfMenu).isEmpty()) << "PDF: " << CutTexts(pdfMenu).join(" | ").toStdString();
        EXPECT_TRUE(CutTexts(Find<QWidget>("TopMenu")).isEmpty())
            << "PDF top: " << CutTexts(Find<QWidget>("TopMenu")).join(" | ").toStdString();
        for (QPushButton* tab : run->Window().findChildren<QPushButton*>("Label")) {
            if (tab->text() == "3D") {
                QTest::mouseClick(tab, Qt::LeftButton);
            }
        }
        run->Frames(3);
        // And each group of the 3D menu.
        for (const char* group : {"General", "Camera", "Aspects", "Avatars", "Views", "Comments", "Measure",
                                  "Colours", "Clipping"}) {
            if (!Shown(("Content" + std::string(group)).c_str())) {
                Click(("Header" + std::string(group)).c_str());
            }
            run->Frames(2);
            const QStringList cut = CutTexts(Find<QWidget>("SideMenu"));
            EXPECT_TRUE(cut.isEmpty()) << group << ": " << cut.join(" | ").toStdString();
        }
        Click("HeaderGeneral");
        run->Window().resize(size);
        run->Frames(2);
    }
}

// In a window of 640 pixels, in either language, with the object tree, the attributes panel and a
// sheet's tab open, and again with the two attribute panels dragged side by side, the window keeps its
// width and leaves the view room: the tree's buttons take a second row and the tabs
// cut their names with an ellipsis rather than widen the window.
TEST_F(SettingsPanelUiTest, InANarrowWindowTheTreeBothAttributePanelsAndASheetsTabLeaveTheViewRoom) {
    const QSize size = run->Window().size();
    auto* attributes = Find<QDockWidget>("AttributesDock");
    auto* sheetAttributes = Find<QDockWidget>("SheetAttributesDock");
    const bool attributesShown = attributes->isVisible();
    auto* tabs = shell::TabButtonController::Instance();
    ASSERT_NE(tabs, nullptr);
    for (const char* languageName : {"English", "Deutsch"}) {
        SCOPED_TRACE(languageName);
        // The tabs earlier steps left open closed.
        for (const auto& tab : tabs->OpenTabs()) {
            tabs->CloseTab(tab);
        }
        ASSERT_TRUE(run->RunUntil([&] { return tabs->OpenTabs().empty(); }));
        OpenPanel();
        auto* language = Find<QComboBox>("LocalizationLanguage");
        ASSERT_NE(language, nullptr);
        language->setCurrentIndex(language->findText(languageName));
        Click("SettingsButton");
        run->Window().SetAttributesPanelVisible(true);
        run->Window().findChild<QAction*>("ShowObjectTree")->trigger();
        auto* tree = Find<QDockWidget>("ObjectTreeDock");
        ASSERT_TRUE(run->RunUntil([&] { return tree->isVisible(); }));
        const auto sheet = run->OpenFirstSheet();
        ASSERT_NE(sheet, nullptr);
        run->Window().resize(640, 500);
        const QWidget* side = Find<QWidget>("SideMenuScroll");
        // The window as narrow as asked, and the panels at their least leave the view 100 pixels.
        const auto fits = [&] {
            return run->Window().width() <= 660 && attributes->isVisible() && tree->isVisible() &&
                   run->Window().minimumSizeHint().width() <= 540;
        };
        const auto widths = [&] {
            return "window " + std::to_string(run->Window().width()) + ", least " +
                   std::to_string(run->Window().minimumSizeHint().width()) + ", view and side menu " +
                   std::to_string(run->Window().centralWidget()->width()) + ", side menu " +
                   std::to_string(side->width()) + ", tree " + std::to_string(tree->width()) +
                   ", attributes " + std::to_string(attributes->width()) + " and " +
                   std::to_string(sheetAttributes->width());
        };
        EXPECT_TRUE(run->RunUntil(fits)) << widths();
        // Every button of the tree's bar inside the panel.
        const QWidget* buttons = tree->findChild<QWidget*>("MainButtonPanel");
        ASSERT_NE(buttons, nullptr);
        for (const QToolButton* button : buttons->findChildren<QToolButton*>()) {
            const QRect place(button->mapTo(tree, QPoint(0, 0)), button->size());
            EXPECT_TRUE(tree->rect().contains(place)) << button->objectName().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        }
        // The 3D tab and the sheet's, whole names or cut.
        EXPECT_GE(Find<QWidget>("TabStrip")->findChildren<QPushButton*>("Label").size(), 2);

        // The two attribute panels side by side.
        run->Window().splitDockWidget(attributes, sheetAttributes, Qt::Horizontal);
        EXPECT_TRUE(run->RunUntil([&] {
            return fits() && sheetAttributes->isVisible() && sheetAttributes->x() != attributes->x();
        })) << widths();

        run->Window().tabifyDockWidget(attributes, sheetAttributes);
        run->Window().findChild<QAction*>("ShowObjectTree")->trigger();
        for (QPushButton* tab : run->Window().findChildren<QPushButton*>("Label")) {
            if (tab->text() == "3D") {
                QTest::mouseClick(tab, Qt::LeftButton);
            }
        }
        run->Window().resize(size);
        run->Frames(3);
    }
    OpenPanel();
    Find<QComboBox>("LocalizationLanguage")
        ->setCurrentIndex(Find<QComboBox>("LocalizationLanguage")->findText("English"));
    // The sheet's tab closed again, the 3D tab in front.
    for (const auto& tab : tabs->OpenTabs()) {
        if (tab.TabViewType == shell::TabViewType::SorviPid) {
            tabs->CloseTab(tab);
        }
    }
    tabs->SwitchTo3DTab();
    run->Window().SetAttributesPanelVisible(attributesShown);
    EXPECT_TRUE(run->RunUntil([] { return !Shown("SettingsPanel"); }))
        << "settings " << Shown("SettingsPanel") << ", 3D " << tabs->Is3DActive();
}

}  // namespace
}  // namespace qzr::app

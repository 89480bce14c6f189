#pragma once

// The window of the sample plant with the package's default configuration and the user's own written
// before it starts, as the settings panel's window tests drive it: the settings tab opened from the menu, its
// fields found and changed, and the configuration files read back.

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

namespace qzr::app::settings_panel_ui {

namespace fs = std::filesystem;
using shell::settings::GlobalConfigModel;
using shell::settings::SettingKeys;

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const fs::path& path) {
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

}  // namespace qzr::app::settings_panel_ui

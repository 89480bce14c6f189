// The attributes docks as a window is handed them: they ask for their files through the chooser the window
// gives, take their titles through its binding, and the custom attributes panel opens by its command, which
// goes with the installation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "attributes/ui/AttributeInfoPopup.h"
#include "attributes/ui/AttributesDocks.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "interaction/input/UiIds.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/Selection.h"
#include "shell/CommandTable.h"

namespace qzr::attributes {
namespace {

using interaction::UIID;

// A selectable object of the user's own, as a point of interest is.
struct PointOfInterest final : interaction::ISelectable {
    void OnSelect() override {}
    void OnDeselect() override {}
    bool MultiSelectable() const override { return true; }
    model::elements::ElementIdentifier Id() const override {
        return {7, model::elements::ElementSource::PointOfInterest};
    }
};

TEST(AttributesDocksUiTest, TheDocksAskTheWindowsChooserAndTheirCommandGoesWithThem) {
    int argc = 1;
    char name[] = "qzr_attributes_ui_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    interaction::ScopedSelection selection;
    shell::CommandTable commands(nullptr);
    QMainWindow window;
    auto* view = new QWidget(&window);
    window.setCentralWidget(view);
    std::vector<std::tuple<bool, std::string, std::string>> asked;
    std::vector<std::string> titles;
    AttributesDockServices services;
    services.ChooseFile = [&asked](bool save, const std::string& extensions, const std::string& suggested,
                                   std::function<void(const std::string&)>) {
        asked.emplace_back(save, extensions, suggested);
    };
    services.BindTitle = [&titles](QDockWidget& dock, const char* term) {
        titles.push_back(dock.objectName().toStdString() + " " + term);
    };
    {
        auto installed = InstallAttributesPanels(window, *view, *selection, services, commands);
        window.addDockWidget(Qt::RightDockWidgetArea, &installed->Dock());
        window.addDockWidget(Qt::RightDockWidgetArea, &installed->CustomDock());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(titles, (std::vector<std::string>{"AttributesDock RightMenu/Attributes/TXT_Attributes",
                                                    "CustomAttributesDock RightMenu/CustomAttributes/"
                                                    "TXT_CustomAttributes"}));
        EXPECT_TRUE(installed->Panel().isVisible());
        EXPECT_FALSE(installed->CustomPanel().isVisible()) << "hidden until asked for";
        EXPECT_NE(view->findChild<AttributeInfoPopup*>(), nullptr) << "the pop-up watches the view";

        // The links buttons ask for a JSON file to write and one to read, with no name offered.
        QTest::mouseClick(installed->Panel().ExportLinksButton(), Qt::LeftButton);
        QTest::mouseClick(installed->Panel().ImportLinksButton(), Qt::LeftButton);
        EXPECT_EQ(asked, (std::vector<std::tuple<bool, std::string, std::string>>{{true, "json", ""},
                                                                                  {false, "json", ""}}));

        // The 3D panel follows the selection it was handed, whichever is installed.
        interaction::ScopedSelection installedLater;
        PointOfInterest point;
        selection->SetSelection(&point, interaction::SelectOperation::Exclusive);
        EXPECT_EQ(installed->Panel().Controller().CurrentlySelectedObjects(),
                  std::vector<model::elements::ElementIdentifier>{point.Id()});
        selection->ClearSelection();
        EXPECT_TRUE(installed->Panel().Controller().CurrentlySelectedObjects().empty());

        ASSERT_TRUE(commands.Has(UIID::ShowCustomAttributePanel));
        commands.Execute(UIID::ShowCustomAttributePanel);
        EXPECT_TRUE(QTest::qWaitFor([&] { return installed->CustomPanel().isVisible(); }, 10000));
    }
    // The window's docks stay its own; the command no longer reaches them.
    EXPECT_FALSE(commands.Has(UIID::ShowCustomAttributePanel));
}

}  // namespace
}  // namespace qzr::attributes

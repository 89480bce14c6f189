// The settings' language as a user meets it, and the window in both languages at twice the scale (after the
// tests of SettingsPanelUiTest.cpp, on the same window: this file's name sorts after that one's): the
// side menu follows a language picked at once, and in a narrow window the menus, the sheets' groups, the
// PDF export, the object tree, the attribute panels and the settings page show their texts whole and leave
// the view room.

#include "app/ui/SettingsPanelUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace settings_panel_ui;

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

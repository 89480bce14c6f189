// The settings as a user meets them in the window, on the sample plant: the package's default
// configuration and then the user's own come into force at start-up; the settings tab, opened from the
// menu, changes settings that the program follows at once and the user's configuration file keeps;
// configurations export and import through the area dialog.

#include "app/ui/SettingsPanelUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace settings_panel_ui;

// In a narrow window with the attributes panel open, the settings page puts its labels above their fields
// and its buttons on further lines: nothing of it lies beyond the page's right edge.
TEST_F(SettingsPanelUiTest, InANarrowWindowWithTheAttributesOpenTheSettingsPageFitsWithoutScrollingSideways) {
    // The size, and further down the panel's visibility, are read before anything changes, because
    // the end of the test puts both back.
    const QSize size = run->Window().size();
    // A page that is already open is closed first, so that OpenPanel lays it out in a window that
    // is narrow from the start. Narrowing the window around an open page is the next test's case.
    if (Shown("SettingsPanel")) {
        Click("SettingsButton");
    }
    auto* attributes = Find<QDockWidget>("AttributesDock");
    const bool attributesShown = attributes->isVisible();
    run->Window().SetAttributesPanelVisible(true);
    run->Window().resize(640, 500);
    // The limit leaves 20 pixels above the 640 asked for, because a window does not shrink below
    // its least size. When the wait fails, the message prints that least width next to the real
    // one.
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
    // As in the test before, size and visibility are kept for the end. Here the page opens while
    // there is room, so the layout has to react to the later resize.
    const QSize size = run->Window().size();
    auto* attributes = Find<QDockWidget>("AttributesDock");
    const bool attributesShown = attributes->isVisible();
    run->Window().SetAttributesPanelVisible(true);
    // Labels differ in length between languages, so both are tried. English comes last and stays
    // in force; the test of the render quality dropdown compares English texts. Each pass starts
    // by widening the window that the pass before left narrow.
    for (const char* languageName : {"Deutsch", "English"}) {
        SCOPED_TRACE(languageName);
        run->Window().resize(1280, 720);
        ASSERT_TRUE(run->RunUntil([&] { return attributes->isVisible() && run->Window().width() >= 1200; }));
        OpenPanel();
        auto* language = Find<QComboBox>("LocalizationLanguage");
        ASSERT_NE(language, nullptr);
        // The names must read as the list shows them: findText answers -1 for a text it lacks, and
        // that index would clear the choice.
        language->setCurrentIndex(language->findText(languageName));
        // The panel as wide as a user may have dragged it.
        run->Window().resizeDocks({attributes}, {320}, Qt::Horizontal);
        // A dock gets the width the layout can give, not always the 320 asked for. The width
        // really reached is therefore kept in "wide" and is what the narrowed panel is compared
        // with.
        ASSERT_TRUE(run->RunUntil([&] { return attributes->width() >= 300; })) << attributes->width();
        const int wide = attributes->width();
        run->Window().resize(640, 500);
        ASSERT_TRUE(run->RunUntil([&] { return run->Window().width() <= 660; }))
            << "window " << run->Window().width() << ", least " << run->Window().minimumSizeHint().width();
        ExpectThePageFitsSideways(attributes);
        EXPECT_LT(attributes->width(), wide) << "the attributes panel gave up width";
        // The page is closed within the loop, so that the next pass opens it anew in the wide
        // window.
        Click("SettingsButton");
    }
    run->Window().SetAttributesPanelVisible(attributesShown);
    run->Window().resize(size);
    run->Frames(2);
}
// These are the values of start-up, so the test stands before the ones that change them: the next
// test leaves the factor at 0.4 and empty attributes off. Googletest runs the tests of a suite in
// the order of their definition unless told to shuffle.
TEST_F(SettingsPanelUiTest, ThePackagesConfigurationAndThenTheUsersComeIntoForceAtStartUp) {
    // The user's value wins over the package's; what only the package sets is in force too.
    EXPECT_DOUBLE_EQ(LoadOrderFactor(), 0.75);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::ShowEmptyAttributes));
    // CreateLink is the entry the configuration hides, as the next test reads in the field. Fit is
    // the counter-check that other buttons stay.
    EXPECT_FALSE(Shown("CreateLink"));
    EXPECT_TRUE(Shown("Fit"));
}

// Three kinds of field are used in turn: a text row, a number box and a check box. Each change is
// first checked in the running program, and the user's file is looked at once after the last.
TEST_F(SettingsPanelUiTest, ASettingChangedInThePanelActsAtOnceAndIsKept) {
    OpenPanel();
    auto* hidden = Find<QLineEdit>("HiddenMenuItems");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->text(), "CreateLink");
    // Selecting everything lets the typed text replace the old; otherwise "Fit" would be added to
    // "CreateLink". Return then commits the row.
    hidden->selectAll();
    QTest::keyClicks(hidden, "Fit");
    QTest::keyClick(hidden, Qt::Key_Return);
    run->Frames(2);
    // isVisibleTo asks whether the button would show along with the window, so the answer depends
    // on the hiding of the button or its parents within the window, not on whether the window
    // itself is on screen.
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
    // The click goes to the left end, where the indicator is. A check box reacts only on its
    // indicator and label, so the centre of one stretched by its layout could miss.
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(4, empty->height() / 2));
    run->Frames(2);
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::ShowEmptyAttributes));

    // Read after all three changes, so this also shows that a later change keeps the earlier ones
    // in the file.
    const auto kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->HiddenMenuItems(), std::vector<std::string>{"Fit"});
    EXPECT_EQ(kept->Settings->LodFrustumTrianglesFactor(), 0.4);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::ShowEmptyAttributes), shell::settings::Json(false));

    // Back to what the other tests expect.
    hidden->selectAll();
    // Delete empties the selected row and Return commits it, so no menu item is hidden any more,
    // CreateLink included.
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
    // RefusalOf answers with a value when a picture is refused and with none when it is allowed.
    // This first call shows that the picture is refused as long as no origin is stored.
    EXPECT_TRUE(ZuviverOruziz::RefusalOf(picture, "").has_value());

    origins->selectAll();
    // The blanks around the origin are typed on purpose: the stored value must come without them.
    // The origin has no path, yet it has to allow the picture that lies in a folder below it.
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
    // An emptied row removes the key itself instead of keeping an empty text, in memory as well as
    // in the file.
    EXPECT_FALSE(platform::StoredSettings::Current().HasKey(ZuviverOruziz::AllowedAddressesSetting));
    EXPECT_FALSE(
        platform::StoredSettings(home / "settings.json").HasKey(ZuviverOruziz::AllowedAddressesSetting));
}

TEST_F(SettingsPanelUiTest, TheWheelScrollsThePageInsteadOfChangingTheFieldsThatPassUnderThePointer) {
    OpenPanel();
    auto* scroll = Find<QScrollArea>("SettingsScrollRect");
    ASSERT_NE(scroll, nullptr);
    // The page starts at its top and must be longer than its viewport; otherwise a turn down could
    // not raise the scroll bar's value and the checks below would prove nothing.
    scroll->verticalScrollBar()->setValue(0);
    run->Frames(1);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls in this window";
    // One turn of the wheel down, over the field, as the mouse sends it.
    const auto turnDownOver = [](QWidget* field) {
        // The event carries the field's centre in the field's own and in global coordinates. Qt
        // counts the wheel in eighths of a degree, so -120 is one notch of 15 degrees, downwards.
        // sendEvent returns only after the event is handled, so the scroll bar can be read right
        // after it.
        const QPointF at(field->width() / 2.0, field->height() / 2.0);
        QWheelEvent turn(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &turn);
    };
    auto* units = Find<QWidget>("GlobalMeasureUnit");
    auto* quality = Find<QComboBox>("RenderQualityLevel");
    auto* factor = Find<QDoubleSpinBox>("LodFrustumTrianglesFactor");
    ASSERT_NE(units, nullptr);
    ASSERT_NE(quality, nullptr);
    ASSERT_NE(factor, nullptr);
    // Gives the text of the toggle that is on, or an empty text when none is, which the check
    // below rules out.
    const auto shownUnit = [units] {
        for (const QAbstractButton* toggle : units->findChildren<QAbstractButton*>()) {
            if (toggle->isChecked()) {
                return toggle->text();
            }
        }
        return QString();
    };
    const QString unit = shownUnit();
    ASSERT_FALSE(unit.isEmpty()) << "the toggle of the unit in force is on";
    const QString level = quality->currentText();
    const double triangles = factor->value();
    // The focus must lie outside the fields, because a focused field takes the wheel for itself,
    // as the end of this test shows.
    scroll->setFocus();
    // A turn over a unit toggle changes no unit (a button takes no wheel: the window system hands the turn
    // on to the page).
    for (QAbstractButton* toggle : units->findChildren<QAbstractButton*>()) {
        turnDownOver(toggle);
    }
    for (QWidget* field : std::initializer_list<QWidget*>{quality, factor}) {
        // The value is read anew for each field, since every turn moves the page further down.
        const int before = scroll->verticalScrollBar()->value();
        turnDownOver(field);
        EXPECT_GT(scroll->verticalScrollBar()->value(), before) << field->objectName().toStdString();
    }
    run->Frames(1);
    EXPECT_EQ(shownUnit(), unit);
    EXPECT_EQ(quality->currentText(), level);
    EXPECT_EQ(factor->value(), triangles);
    // The toggles could look unchanged while the setting had moved, so the value in force is
    // compared too.
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<std::string>(core::ConfigKey::GlobalMeasureUnit),
              unit.toStdString());

    // A field the user clicked into takes the wheel, as everywhere on the desktop.
    factor->setFocus();
    // With the focus in the box the same turn steps the number down. The old number is then put
    // back.
    turnDownOver(factor);
    EXPECT_LT(factor->value(), triangles);
    factor->setValue(triangles);
    scroll->verticalScrollBar()->setValue(0);
    run->Frames(1);
}

TEST_F(SettingsPanelUiTest, TheRenderQualityDropdownSetsTheLevelAndFollowsItWhoeverChangesIt) {
    using Level = model::render::QualityController::QualityLevel;
    OpenPanel();
    auto* quality = run->Quality();
    ASSERT_NE(quality, nullptr);
    const Level before = quality->QualityMode();
    auto* dropdown = Find<QComboBox>("RenderQualityLevel");
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->count(), 3);
    EXPECT_EQ(dropdown->itemText(0), "Low");
    EXPECT_EQ(dropdown->itemText(1), "Medium");
    EXPECT_EQ(dropdown->itemText(2), "High");
    // The level's number serves as the index in the list, so the entries must stand in the order
    // of the enumeration.
    EXPECT_EQ(dropdown->currentIndex(), static_cast<int>(before));

    // The user picks a level with the keyboard: the view renders at it and the user's file keeps it.
    dropdown->setFocus();
    // Home goes to the first entry, "Low", and Down from there to "Medium", so the result is the
    // same whatever level was in force before.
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
    // The file is fetched again, as the earlier copy dates from before the change to High. It must
    // still say "Medium", the last level picked in the dropdown.
    kept = UserFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Settings->GetData(SettingKeys::RenderQualityLevel), shell::settings::Json("Medium"));

    // This puts the level back for the view and the dropdown only; the user's file goes on holding
    // "Medium".
    quality->SetQualityMode(before);
    run->Frames(2);
    EXPECT_EQ(dropdown->currentIndex(), static_cast<int>(before));
}

TEST_F(SettingsPanelUiTest, ConfigurationsExportAndImportThroughTheAreaDialog) {
    OpenPanel();
    const fs::path exported = home / "exported.qzr";
    // The folder is set before the click that leads to a file dialog, here and for the import. An
    // export asks for the areas first and the file second.
    StartFileDialogsIn(home);
    Click("ExportConfiguration");
    auto* dialog = Find<QWidget>("ConfigAreaSelection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->findChild<QCheckBox*>("AreaUser"), nullptr);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("AreaUser")->isChecked());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("AreaCommon")->isChecked());
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    SaveInFileDialog("exported");
    // Only "exported" is typed, and the file must appear as "exported.qzr".
    ASSERT_TRUE(run->RunUntil([&] { return fs::exists(exported); })) << "the extension is added";
    const auto written = shell::settings::Json::parse(ReadFile(exported));
    EXPECT_TRUE(written.contains("UserSettings"));
    EXPECT_FALSE(written.contains("CommonSettings"));
    EXPECT_FALSE(written.contains("CurrentViewSettings"));
    EXPECT_EQ(written["UserSettings"][0]["FlightMode"], "orbit");

    const fs::path imported = home / "imported.qzr";
    // One value in each of two areas tells them apart afterwards: 9 arrives with the user's
    // settings, and 1234 would arrive only with the common ones.
    WriteFile(imported, R"({"ConfigVersion": 4, "UserSettings": [{"PreviewAttributesLimit": 9}],
                           "CommonSettings": [{"FarClipPlane": 1234}]})");
    StartFileDialogsIn(home);
    Click("ImportConfiguration");
    // An import asks for the file first, because the areas on offer depend on what it holds: this
    // one has no views, so that box is disabled, while the common settings can be chosen but start
    // unticked.
    OpenInFileDialog("imported.qzr");
    ASSERT_TRUE(run->RunUntil([] { return Shown("ConfigAreaSelection"); }));
    dialog = Find<QWidget>("ConfigAreaSelection");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("AreaViews")->isEnabled());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("AreaCommon")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("AreaCommon")->isChecked());
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    // Waiting for the 9 shows that the import has been applied. Without it the check of the far
    // clip plane could pass simply because nothing had arrived yet.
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
    // A fresh identifier belongs to no object of the plant, so the comment must arrive even though
    // nothing there matches it.
    const std::string commented = core::Guid::NewGuid().ToString();
    // The first raw string ends just after the quote that opens the identifier, and the second
    // begins with the quote that closes it. The comment's text holds markup to show that it
    // arrives unchanged.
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
        // A click on a ticked box would untick it, so only an unticked one is clicked.
        if (!box->isChecked()) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
    }
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    // The import is waited for by its result. The view is then looked up again and cast, because
    // its camera position is a member of ViewObject.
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

    // The tree finds a comment by its text, markup included.
    const auto comment = tree->FindInTree("Seal <b>leaks</b>", trees::ObjectTypes::Comment);
    ASSERT_NE(comment, nullptr) << "the file's comment is in the tree";
    auto* comments = core::InstanceLocator::Resolve<annotations::CommentManager>();
    ASSERT_NE(comments, nullptr);
    bool found = false;
    for (const auto& kept : comments->Comments()) {
        // The same comment must be in the manager's list with its text unchanged and its Save flag
        // set.
        found = found || (kept->Text == "Seal <b>leaks</b>" && kept->Save);
    }
    EXPECT_TRUE(found);
    // Both objects are taken out again, so that the tree is left without the imported entries.
    tree->RemoveObject(comment);
    tree->RemoveObject(view);
}

TEST_F(SettingsPanelUiTest, TheSheetSettingsTabChangesTheSheetsSettingsAndKeepsThem) {
    // The button is only looked for, not clicked; the command behind it is run directly.
    auto* command = Find("OpenSorviPidConfigTab");
    ASSERT_NE(command, nullptr) << "the P&ID menu offers the sheet settings";
    // The P&ID menu's buttons act while a sheet is in front; the dispatch is the button's.
    run->Commands().Execute(interaction::UIID::OpenSorviPidConfigTab);
    run->Frames(3);
    ASSERT_TRUE(Shown("SorviPidSettingsPanel"));
    EXPECT_FALSE(Shown("SettingsPanel"));
    // Running the command a second time must not build a second panel: exactly one of that name
    // may exist in the window.
    run->Commands().Execute(interaction::UIID::OpenSorviPidConfigTab);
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
    // A text that is no colour is dropped on Return and the row shows its former value again. The
    // eight-digit colour typed next is accepted and stored as typed.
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
    // The two settings pages replace each other: opening the sheet settings left the general page
    // hidden above, and opening the general page now hides the sheet settings.
    OpenPanel();
    EXPECT_FALSE(Shown("SorviPidSettingsPanel"));
}

}  // namespace
}  // namespace qzr::app

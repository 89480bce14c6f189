// The object tree's pictures as a user meets them: a screenshot from the add menu with the 3D view's
// picture in a tab of its own with its markup, a drawing of the selection made from a template, and a plan
// drawn from the model seen straight down.

#include "app/ui/ObjectTreeUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace object_tree_ui;

// A screenshot comes from the add menu with the 3D view's picture, opens in a tab of its own, holds the
// markup made there, and the markup opens that tab again from the 3D view.
TEST_F(ObjectTreeUiTest, AScreenshotOpensInItsOwnTabWhereItsMarkupBelongsAndOpensAgain) {
    // The root's row is clicked before the object is added, as it is before every Add in this
    // file. The root is kept because its tree is printed when the child count further down is
    // wrong.
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const auto shot =
        std::dynamic_pointer_cast<trees::ScreenshotObject>(Add(trees::ObjectTypes::Screenshot, "Pumps"));
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return !shot->Content.empty(); }))
        << "the picture arrives after the object";
    // The format is named, so bytes that are not a JPEG give a null image, whose size of 0 x 0
    // fails the next check. The same 1500 x 1061 comes back below as the tab's page size and as
    // the size of the saved PDF: one pixel is one page unit and one point.
    const QImage picture =
        QImage::fromData(shot->Content.data(), static_cast<int>(shot->Content.size()), "JPG");
    EXPECT_EQ(picture.size(), QSize(1500, 1061));

    // Its default action shows it in a screenshot tab of its identity.
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NE(pdfs, nullptr);
    auto* tabs = core::InstanceLocator::Resolve<pid::IPdfTabBar>();
    // True once the active tab is a screenshot tab with this object's identifier and a viewer
    // exists. The optional is tested before it is read, and the viewer is part of the condition
    // because the code below reads the page from it.
    const auto inFront = [&] {
        const auto tab = tabs != nullptr ? tabs->ActivePdfTab() : std::nullopt;
        return tab && tab->ViewType() == interaction::TabViewType::Screenshot &&
               tab->Identifier == shot->Identifier && pdfs->GetPdfViewer() != nullptr;
    };
    // The index is looked up after the object was added, since a QModelIndex is not kept up to
    // date when the model changes. An invalid index would have an empty rectangle, and the clicks
    // would miss the row.
    const QModelIndex row = RowOf(shot);
    ASSERT_TRUE(row.isValid());
    // A double click: the press and release of its first click, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    // Waiting for any tab first tells two failures apart: no tab opens at all, or one opens with
    // the wrong kind or identifier.
    ASSERT_TRUE(run.RunUntil([&] { return tabs->ActivePdfTab().has_value(); })) << "a tab opens";
    ASSERT_TRUE(run.RunUntil(inFront));
    const math::types::Vector2 page = pdfs->GetPdfViewer()->Document().PageSize(0);
    EXPECT_EQ(page, math::types::Vector2(1500, 1061)) << "one page of the picture's size";

    // A markup drawn there belongs to the screenshot.
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    auto* handler = core::InstanceLocator::Resolve<annotations::MarkupTargetHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ActiveMarkupController(), nullptr);
    // The cast gives null for a target of another kind, so the assertion below also proves that
    // the markup sits on a page and not in the 3D view.
    const auto* target = dynamic_cast<const annotations::Targets::PdfBase*>(
        handler->ActiveMarkupController()->ActiveMarkup()->Target().get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Type(), annotations::TargetType::Screenshot);
    EXPECT_EQ(target->Identifier, shot->Identifier);
    // The command runs a second time, and after three more frames the screenshot must hold exactly
    // one child. The count is asserted, not just expected, because front() on an empty list is
    // undefined.
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    ASSERT_EQ(shot->Children().size(), 1U) << Tree(*root);
    const auto markup = std::dynamic_pointer_cast<annotations::MarkupObject>(shot->Children().front());
    ASSERT_NE(markup, nullptr);

    // From the 3D tab, the markup opens the screenshot's tab again.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    // A null viewer shows that the screenshot's tab is no longer in front. Without this wait
    // inFront could still be true from before, and the check after Show would prove nothing.
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    markup->Show(true, false);
    ASSERT_TRUE(run.RunUntil([&] { return inFront() && handler->ActiveMarkupController() != nullptr; }));

    // Saved under an ending in capitals, it is a one-page PDF of the picture's size.
    const std::filesystem::path pdf = run.Root / "pumps.PDF";
    ASSERT_TRUE(shot->SaveTo(pdf.string()));
    int status = 0;
    // The path stands in single quotes so that the shell keeps it in one piece. RunCommand returns
    // the output and sets the status; the output is added to each failure message. The searched
    // text repeats the tool's column padding, so its spaces matter.
    const std::string info = testing::RunCommand("pdfinfo '" + pdf.string() + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("1500 x 1061 pts"), std::string::npos) << info;
    // Both the result and the disk are checked: a refused ending must not leave an empty file
    // behind either.
    EXPECT_FALSE(shot->SaveTo((run.Root / "pumps.png").string())) << "another ending writes nothing";
    EXPECT_FALSE(std::filesystem::exists(run.Root / "pumps.png"));

    // A copy keeps the identity and the picture.
    const auto copy = std::dynamic_pointer_cast<trees::ScreenshotObject>(shot->CreateCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Identifier, shot->Identifier);
    EXPECT_EQ(copy->Version, shot->Version);
    EXPECT_EQ(copy->Content, shot->Content);
}

// The drawing export window once it shows and takes input; null when it never does.
QWidget* ReadyDrawingWindow(test::SampleWindowRun& run) {
    // The window is searched for anew on each pass, because it may not exist yet when the wait
    // starts. It must be enabled as well as visible, since a disabled widget ignores the clicks
    // that the tests send next.
    QWidget* window = nullptr;
    const bool ready = run.RunUntil([&] {
        window = run.Window().findChild<QWidget*>("DrawingExportWindow");
        return window != nullptr && window->isVisible() && window->isEnabled();
    });
    // When the wait runs out, the pointer may still name a hidden or disabled window, so the
    // result depends on the outcome of the wait and not on the pointer.
    return ready ? window : nullptr;
}

// One long scenario whose steps build on each other. An element is selected first, so that the
// drawing window has a selection to offer. The drawing "Tank" is then followed through its record,
// its tab, its markup and its PDF and DXF files. Its picture stays in use as the measure for
// "Half", which is drawn under a clipping volume, and "Gone" is cancelled at the end.
TEST_F(ObjectTreeUiTest, ADrawingOfTheSelectionIsMadeFromATemplateShownInItsTabAndHoldsItsMarkup) {
    const auto element = run.SelectBiggestElement();
    // The Guid is what the drawing's record stores for the object; the element identifier is used
    // below to look up its bounds and to set the clipping volume.
    const core::Guid uid =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetUid(element);
    const ObjectPtr root = manager->DocumentRoot();
    Click(RowOf(root));
    const auto drawing =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Tank"));
    ASSERT_NE(drawing, nullptr);

    // The window lists the package's templates in the file's order, the first chosen.
    QWidget* window = ReadyDrawingWindow(run);
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QListWidget*>("DrawingTemplates");
    ASSERT_NE(list, nullptr);
    // Asserted because item(0) and item(1) are dereferenced next, and item() returns null for a
    // row that does not exist.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "A3 front view");
    EXPECT_EQ(list->item(1)->text().toStdString(), "A4 plan");
    EXPECT_EQ(list->currentRow(), 0);
    // With an object selected, the choice of the selected objects is already ticked and the choice
    // of single objects is not offered, so OK can be pressed without further input.
    EXPECT_TRUE(window->findChild<QAbstractButton*>("UseSelectObjectsOnly")->isChecked());
    EXPECT_FALSE(window->findChild<QAbstractButton*>("UseSingleObjects")->isVisible());
    QTest::mouseClick(window->findChild<QPushButton*>("OkButton"), Qt::LeftButton);

    // The drawing of the selected object arrives in the object.
    ASSERT_TRUE(run.RunUntil([&] { return drawing->Drawing.Content.contains(trees::DrawingSaveType::Svg); }));
    // A reference into the tree object, not a copy. Its Identifier is the one the drawing's tab
    // carries, whereas a screenshot's tab carries the identifier of the tree object itself.
    const trees::Drawing& record = drawing->Drawing;
    EXPECT_EQ(record.Name, "Tank");
    EXPECT_EQ(record.TemplateName, "A3 front view");
    EXPECT_EQ(record.Objects, std::vector<core::Guid>{uid});
    // The record holds the page width in points: 420 mm times 2.83465 points a millimetre is about
    // 1190.55, the width that pdfinfo reports for the saved file below.
    EXPECT_NEAR(record.PageWidth, 420 * 2.83465, 1e-6);
    ASSERT_TRUE(record.Content.contains(trees::DrawingSaveType::Png));
    const auto& png = record.Content.at(trees::DrawingSaveType::Png);
    ASSERT_EQ(png.size(), 1U);
    const QImage area =
        QImage::fromData(png.begin()->second.data(), static_cast<int>(png.begin()->second.size()), "PNG");
    // This holds exactly when the height is at most 4000: 3600 equals min(4000, 3600), while 4200
    // is compared with 4000 and fails. The area is 200 mm high, and 200 times 20 pixels is 4000. A
    // picture that could not be decoded has height 0 and passes here, but the pixel count below
    // catches it.
    EXPECT_EQ(area.height(), std::min(4000, area.height()))
        << "20 pixels a millimetre, within the texture size";
    EXPECT_GT(test::SampleWindowRun::CountPixels(area, [](const QColor& c) { return c.alpha() == 255; }), 100)
        << "the object's edges";
    const auto& svgBytes = record.Content.at(trees::DrawingSaveType::Svg).begin()->second;
    const std::string svg(svgBytes.begin(), svgBytes.end());
    EXPECT_NE(svg.find("<g id=\"Group"), std::string::npos);
    // The bracket ties the match to the start of an element's text: the drawing's name followed by
    // its scale. The same label is read back from the PDF further down to get the scale as a
    // number.
    EXPECT_NE(svg.find(">Tank 1:"), std::string::npos);

    // It shows in a drawing tab of its identity, where a markup drawn belongs to it.
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    auto* tabs = core::InstanceLocator::Resolve<pid::IPdfTabBar>();
    ASSERT_NE(tabs, nullptr);
    const auto inFront = [&] {
        const auto tab = tabs->ActivePdfTab();
        return tab && tab->ViewType() == interaction::TabViewType::DrawingSvg &&
               tab->Identifier == record.Identifier && pdfs->GetPdfViewer() != nullptr;
    };
    ASSERT_TRUE(run.RunUntil(inFront));
    const math::types::Vector2 page = pdfs->GetPdfViewer()->Document().PageSize(0);
    EXPECT_NEAR(page.x, 420 * 2.83465, 0.5);
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    auto* handler = core::InstanceLocator::Resolve<annotations::MarkupTargetHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ActiveMarkupController(), nullptr);
    const auto* target = dynamic_cast<const annotations::Targets::PdfBase*>(
        handler->ActiveMarkupController()->ActiveMarkup()->Target().get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Type(), annotations::TargetType::DrawingSvg);
    EXPECT_EQ(target->Identifier, record.Identifier);
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    ASSERT_EQ(drawing->Children().size(), 1U) << Tree(*root);
    const auto markup = std::dynamic_pointer_cast<annotations::MarkupObject>(drawing->Children().front());
    ASSERT_NE(markup, nullptr);
    // From the 3D tab, the markup opens the drawing's tab again.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    // As with the screenshot, the viewer must be gone first, so that inFront can only become true
    // again through the markup.
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));
    markup->Show(true, false);
    ASSERT_TRUE(run.RunUntil([&] { return inFront() && handler->ActiveMarkupController() != nullptr; }));
    run.Commands().Execute(interaction::UIID::ShowMarkupPanel);
    run.Frames(3);
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return pdfs->GetPdfViewer() == nullptr; }));

    // Saved through the file dialog as PDF and as DXF.
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    // The file browser is given its starting folder here, so bare file names can be typed below
    // and the files are then expected in run.Root.
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    // Starts the save, waits until the name field can be typed into, enters the name and confirms.
    // A failed ASSERT inside a lambda leaves only the lambda, so the test goes on and stops at the
    // wait for the file that follows each call.
    const auto saveAs = [&](const char* name) {
        drawing->Save();
        shell::FileBrowser* browser = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->FilenameInput->isVisible();
        }));
        QTest::keyClicks(browser->FilenameInput, name);
        QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    };
    saveAs("tank.pdf");
    const std::filesystem::path pdf = run.Root / "tank.pdf";
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(pdf); }));
    int status = 0;
    const std::string info = testing::RunCommand("pdfinfo '" + pdf.string() + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // The A3 page in points: 420 mm gives 1190.55 and 297 mm gives 841.89.
    EXPECT_NE(info.find("1190.55 x 841.89"), std::string::npos) << info;
    // The template's frame runs down the page 10 of its 1488 units from the left edge, outside the area.
    const std::filesystem::path picture = run.Root / "tank-page";
    // At 36 dots an inch a point is half a pixel, so the page is about 595 pixels wide. The frame
    // at 10 of 1488 units then lies near 595 * 10 / 1488 = 4 pixels from the left. With
    // -singlefile no page number is added to the name, so ".png" is all that has to be appended.
    testing::RunCommand(
        "pdftoppm -r 36 -gray -png -singlefile '" + pdf.string() + "' '" + picture.string() + "'", status);
    ASSERT_EQ(status, 0);
    const QImage printed(QString::fromStdString(picture.string() + ".png"));
    ASSERT_NEAR(printed.width(), 595, 1);
    // Counts the dark pixels in the 200 rows from 100 to 299 of one column. The limit of 240 also
    // takes in a thin line that smoothing has turned light grey.
    const auto darkInColumn = [&](int x) {
        int dark = 0;
        for (int y = 100; y < 300; ++y) {
            dark += qGray(printed.pixel(x, y)) < 240 ? 1 : 0;
        }
        return dark;
    };
    // Column 2 must be empty, which fixes the frame's left side. A smoothed line can spread over
    // neighbouring columns, so columns 3 to 5 are added up; more than 190 means a line running
    // down nearly all of the 200 rows.
    EXPECT_EQ(darkInColumn(2), 0);
    EXPECT_GT(darkInColumn(3) + darkInColumn(4) + darkInColumn(5), 190) << "the frame";
    // The object's outline is printed where the page's scale (as pdftotext reads it) puts it: its length
    // across the middle of the area (300 x 200 mm, 20 mm from the left and top edges).
    const std::string words = testing::RunCommand("pdftotext '" + pdf.string() + "' -", status);
    ASSERT_EQ(status, 0) << words;
    // "Tank 1:" has seven characters, so the number starts seven places after the match, and stod
    // stops at the first character that does not belong to it: "Tank 1:50" gives 50.
    const std::size_t scaleAt = words.find("Tank 1:");
    ASSERT_NE(scaleAt, std::string::npos) << words;
    const double scale = std::stod(words.substr(scaleAt + 7));
    const math::types::Bounds bounds = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                                           ->GetThreeDElementStorage()
                                           .GetElementProperties(element)
                                           .Bounds();
    // The extents are half sizes, hence the doubling. The longest of the three axes is taken as
    // the length that the front view shows across the page.
    const double length = 2.0 * std::max({bounds.extents.x, bounds.extents.y, bounds.extents.z});
    const std::filesystem::path fine = run.Root / "tank-fine";
    testing::RunCommand(
        "pdftoppm -r 72 -gray -png -singlefile '" + pdf.string() + "' '" + fine.string() + "'", status);
    ASSERT_EQ(status, 0);
    const QImage sheet(QString::fromStdString(fine.string() + ".png"));
    // At 72 dots an inch a pixel is a point, so this is about 2.83 pixels a millimetre. Taking it
    // from the real image width keeps the rounding of the page size out of the positions below.
    const double perMm = sheet.width() / 420.0;
    QRect drawn;
    // Only the drawing area is scanned, 20 to 320 mm across and 20 to 220 mm down, so the frame
    // and the texts outside it do not count. Each dark pixel widens the rectangle, which ends up
    // as the outline's bounding box.
    for (int y = static_cast<int>(20 * perMm); y < static_cast<int>(220 * perMm); ++y) {
        for (int x = static_cast<int>(20 * perMm); x < static_cast<int>(320 * perMm); ++x) {
            if (qGray(sheet.pixel(x, y)) < 200) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(drawn.isEmpty()) << "the outline is printed";
    // The area's centre is at 20 + 300 / 2 = 170 mm across and 20 + 200 / 2 = 120 mm down. Half
    // the length on paper is length * 1000 / scale / 2 millimetres: a length of 4 at 1:50 gives 40
    // mm, so the outline runs from 130 to 210 mm. Three pixels of tolerance are about one
    // millimetre.
    EXPECT_NEAR(drawn.left(), (170.0 - length * 500.0 / scale) * perMm, 3.0) << scale << " " << length;
    EXPECT_NEAR(drawn.right(), (170.0 + length * 500.0 / scale) * perMm, 3.0) << scale << " " << length;
    EXPECT_NEAR(drawn.center().y(), 120.0 * perMm, 3.0);

    // The file is expected as "tank0.dxf": a 0 is put between the typed name and its ending.
    saveAs("tank.dxf");
    const std::filesystem::path dxf = run.Root / "tank0.dxf";
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(dxf); }));
    const std::filesystem::path script = run.Root / "read.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before Python reads it. It prints whether there are lines, their layers
    // and the format version, then whether the extents in the header span an area.
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "lines = [e for e in doc.modelspace() if e.dxftype() == 'LINE']\n"
                             "print(len(lines) > 0, sorted({e.dxf.layer for e in lines}), doc.dxfversion)\n"
                             "lo, hi = doc.header['$EXTMIN'], doc.header['$EXTMAX']\n"
                             "print(hi[0] > lo[0] and hi[1] > lo[1])\n";
    // Error output is merged into the result, so a Python traceback appears in the failure message
    // instead of just an empty string.
    EXPECT_EQ(
        testing::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + dxf.string() + "' 2>&1", status),
        "True ['Ebene 1'] AC1009\nTrue\n");

    // With a clipping volume over the western half of the object, the window says so, and the drawing is
    // fitted to that half: its picture takes another shape.
    auto& clipping = interaction::clipping::ClippingController::Instance();
    const std::vector<model::elements::ElementIdentifier> chosen{element};
    clipping.SetVolumeClipping(chosen);
    ASSERT_TRUE(run.RunUntil([&] { return clipping.VolumeClippingBounds().has_value(); }));
    // The extent is halved first, because the shift uses the new value. With centre 10 and extent
    // 4 the box covers 6 to 14 in x; extent 2 and centre 8 then cover 6 to 10, the half with the
    // lower x.
    math::types::Bounds half = *clipping.VolumeClippingBounds();
    half.extents.x *= 0.5F;
    half.center.x -= half.extents.x;
    clipping.SetVolumeClipping(half, false);
    ASSERT_TRUE(run.RunUntil([&] { return clipping.VolumeClippingBounds().has_value(); }));
    Click(RowOf(root));
    const auto clipped =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Half"));
    ASSERT_NE(clipped, nullptr);
    QWidget* halfWindow = ReadyDrawingWindow(run);
    ASSERT_NE(halfWindow, nullptr);
    auto* note = halfWindow->findChild<QLabel*>("VolumeText");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text().toStdString(),
              "The drawing is fitted to what of the chosen objects lies inside the clipping volume.");
    EXPECT_EQ(halfWindow->findChild<QLabel*>("VolumeText2"), nullptr);
    QTest::mouseClick(halfWindow->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return clipped->Drawing.Content.contains(trees::DrawingSaveType::Png); }));
    // The clipping is lifted only after the picture has arrived, because the drawing has to be
    // made while the volume is in force.
    clipping.DisableClipping();
    const auto& halfPng = clipped->Drawing.Content.at(trees::DrawingSaveType::Png).begin()->second;
    const QImage halfArea = QImage::fromData(halfPng.data(), static_cast<int>(halfPng.size()), "PNG");
    ASSERT_FALSE(halfArea.isNull());
    // Compares the two width to height ratios: 3000 x 2000 followed by 2000 x 2000 gives 1.0 / 1.5
    // = 0.67, a clear change. The limits 0.8 and 1.25 are reciprocals, so a narrower and a wider
    // picture are judged alike. The casts prevent integer division.
    const double shapeChange = (static_cast<double>(halfArea.width()) / halfArea.height()) /
                               (static_cast<double>(area.width()) / area.height());
    EXPECT_TRUE(shapeChange < 0.8 || shapeChange > 1.25)
        << area.width() << "x" << area.height() << " then " << halfArea.width() << "x" << halfArea.height();

    // In German, the window speaks German; Cancel takes a new drawing out of the tree again.
    shell::TranslationManager::SetLanguage("de");
    Click(RowOf(root));
    const auto gone = Add(trees::ObjectTypes::Drawing, "Gone");
    ASSERT_NE(gone, nullptr);
    QWidget* second = ReadyDrawingWindow(run);
    ASSERT_NE(second, nullptr);
    // The language is set back before the texts are read, so the checks also show that an open
    // window keeps the language it was created in.
    shell::TranslationManager::SetLanguage("en");
    EXPECT_EQ(second->windowTitle().toStdString(), "Zeichnung erstellen");
    EXPECT_EQ(second->findChild<QAbstractButton*>("UseSelectObjectsOnly")->text().toStdString(),
              "Nur &ausgewählte Objekte");
    EXPECT_EQ(second->findChild<QAbstractButton*>("CancelButton")->text().toStdString(), "Abbrechen");
    QTest::mouseClick(second->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    // The test's own pointer keeps the object alive after its removal, so its missing parent can
    // be read. The ampersand in the text checked above marks the button's shortcut letter.
    ASSERT_TRUE(run.RunUntil([&] { return gone->Parent() == nullptr; }));
    EXPECT_EQ(ChildNamed(root, "Gone"), nullptr);
}

// Notes the main camera's state, chooses the second template and watches the camera while the plan
// is drawn. Afterwards every noted value must be back, or the user would be left with a changed
// view.
TEST_F(ObjectTreeUiTest, APlanIsDrawnFromTheModelSeenStraightDownAndTheViewComesBackAfterwards) {
    run.SelectBiggestElement();
    Click(RowOf(manager->DocumentRoot()));
    const auto drawing =
        std::dynamic_pointer_cast<trees::DrawingObject>(Add(trees::ObjectTypes::Drawing, "Plan"));
    ASSERT_NE(drawing, nullptr);
    auto& camera = run.MainCamera();
    const math::types::Vector3 position = camera.Position();
    const math::types::Quaternion rotation = camera.Rotation();
    const float nearPlane = camera.NearClipPlane();
    const float farPlane = camera.FarClipPlane();
    const float size = camera.OrthographicSize();
    const bool locked = camera.CameraLocked();
    // Forward().y is -1 for a view straight down. Were the camera already near that, the lowest
    // value measured below would not show that the drawing had turned it.
    ASSERT_GT(camera.Forward().y, -0.9F) << "the view does not look down already";
    QWidget* window = ReadyDrawingWindow(run);
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QListWidget*>("DrawingTemplates");
    ASSERT_TRUE(list != nullptr && list->count() == 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->currentRow(), 1);
    QTest::mouseClick(window->findChild<QPushButton*>("OkButton"), Qt::LeftButton);

    // While the plan is drawn the main camera looks straight down, which no camera controller allows.
    float lowest = 1.0F;
    // Position and rotation are compared with small tolerances. The clip planes, the orthographic
    // size and the lock are left out here and checked one by one after the wait.
    const auto cameraBack = [&] {
        return math::types::Vector3::Distance(camera.Position(), position) < 1e-4F &&
               math::types::Quaternion::Angle(camera.Rotation(), rotation) < 0.01F;
    };
    // The condition also does the measuring: each time it is asked, it keeps the lowest view
    // direction seen so far. Both parts of the result are needed, since the camera is also in its
    // old place before the plan is begun.
    ASSERT_TRUE(run.RunUntil([&] {
        lowest = std::min(lowest, camera.Forward().y);
        return drawing->Drawing.Content.contains(trees::DrawingSaveType::Png) && cameraBack();
    }));
    // -0.999 is within about three degrees of straight down.
    EXPECT_LT(lowest, -0.999F);
    EXPECT_EQ(drawing->Drawing.TemplateName, "A4 plan");
    EXPECT_FLOAT_EQ(camera.NearClipPlane(), nearPlane);
    EXPECT_FLOAT_EQ(camera.FarClipPlane(), farPlane);
    EXPECT_FLOAT_EQ(camera.OrthographicSize(), size);
    EXPECT_EQ(camera.CameraLocked(), locked) << "the gestures reach the camera again";
    const auto& png = drawing->Drawing.Content.at(trees::DrawingSaveType::Png).begin()->second;
    const QImage area = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(area.isNull());
    EXPECT_GT(test::SampleWindowRun::CountPixels(area, [](const QColor& c) { return c.alpha() == 255; }), 100)
        << "the object's edges seen from above";
}

}  // namespace
}  // namespace qzr::app

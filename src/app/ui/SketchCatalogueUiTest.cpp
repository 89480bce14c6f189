// The sketch panel's catalogue as a user meets it: in a sketch tab the panel lists the package's OBJ model
// with its picture, its symbol workbook and a workbook that cannot be read; a click on the model and then
// into the view places the model at the cursor; a symbol workbook opens to its variants, and a variant
// picked and placed is drawn from the workbook in the sizes of the package's configuration.

#include "app/ui/SketchCatalogueUiTestSupport.h"

namespace qzr::app {
namespace {

using sketch_catalogue_test::SketchCatalogueUiTest;

// A sketch file with a parametric symbol whose workbook no one has opened yet (nothing was picked in the
// catalogue): the load reads the workbook first, so the symbol is drawn from it.
TEST_F(SketchCatalogueUiTest, ALoadedSketchsSymbolIsDrawnFromItsWorkbookThatTheLoadReadsFirst) {
    sketches::items::SketchParametricSymbol* symbol = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadSymbolSketch(
        R"({"Type": 3001, "Name": "Valve", "ExcelPath": "Data/catalogue/Valves.xlsx", "UsedVariant": "Large",
            "DynamicProperties": {"Symbol Attributes/L1": "1000"}})",
        symbol));
    ASSERT_EQ(symbol->RenderInformations().size(), 1u) << "drawn from its workbook";
    EXPECT_NEAR(symbol->ItemBounds().extents.x, 0.5F, 0.01F) << "a cube of 1000 mm";
}

// A symbol with a vessel's head and the operator of its valve, placed high above the plant: both are in the
// picture, the operator as its red handwheel; hidden, the symbol leaves neither.
TEST_F(SketchCatalogueUiTest, AVesselHeadAndAnOperatorOfASymbolAreInThePicture) {
    sketches::items::SketchParametricSymbol* symbol = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadSymbolSketch(
        R"({"Type": 3001, "Name": "Vessel", "ExcelPath": "Data/catalogue/Vessel.xlsx", "UsedVariant": "Only",
            "Color": "#3366CCFF", "Position": {"X": 0, "Y": 100, "Z": 100}})",
        symbol));
    ASSERT_EQ(symbol->RenderInformations().size(), 2U) << "the head and the operator";
    auto* head = symbol->RenderInformations()[0];
    const math::types::Bounds headBox = head->GetComponent<engine::MeshRenderer>()->bounds();
    EXPECT_NEAR(headBox.extents.z, 0.5F, 0.02F) << "a head of 1 m across";
    math::types::Bounds box = symbol->ItemBounds();
    box.Expand(0.5F);
    ASSERT_NO_FATAL_FAILURE(Frame(box));

    const auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    const QPoint centre = OnView(headBox.center);
    const QRect middle(centre - QPoint(10, 10), QSize(21, 21));
    // The picture without the symbol first, then with it until the handwheel and the head have come.
    symbol->SetState(false);
    QImage hidden;
    ASSERT_TRUE(run.RunUntil([&] {
        hidden = run.ViewPicture();
        return test::SampleWindowRun::CountPixels(hidden, red) == 0;
    })) << "the hidden symbol leaves no red";
    symbol->SetState(true);
    QImage shown;
    EXPECT_TRUE(run.RunUntil([&] {
        shown = run.ViewPicture();
        return test::SampleWindowRun::CountPixels(shown, red) > 20 &&
               test::MeanDifference(shown.copy(middle), hidden.copy(middle)) > 10.0;
    })) << "the red handwheel shows and the head covers the middle";
}

// A symbol's lettering and the end of its duct, placed high above the plant: each is in the picture where its
// solid stands; hidden, the symbol leaves neither.
TEST_F(SketchCatalogueUiTest, ASymbolsLetteringAndItsDuctEndAreInThePicture) {
    sketches::items::SketchParametricSymbol* symbol = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadSymbolSketch(
        R"({"Type": 3001, "Name": "Lettering", "ExcelPath": "Data/catalogue/Lettering.xlsx", "UsedVariant": "Only",
            "Color": "#FFD000FF", "Position": {"X": 0, "Y": 100, "Z": 100}})",
        symbol));
    ASSERT_EQ(symbol->RenderInformations().size(), 2U) << "the lettering and the duct end";
    math::types::Bounds box = symbol->ItemBounds();
    box.Expand(0.5F);
    ASSERT_NO_FATAL_FAILURE(Frame(box));
    // The part of the view that a solid's box covers.
    const auto area = [&](const math::types::Bounds& solid) {
        QRect rect;
        for (int corner = 0; corner < 8; ++corner) {
            const math::types::Vector3 point((corner & 1) != 0 ? solid.max().x : solid.min().x,
                                             (corner & 2) != 0 ? solid.max().y : solid.min().y,
                                             (corner & 4) != 0 ? solid.max().z : solid.min().z);
            rect |= QRect(OnView(point), QSize(1, 1));
        }
        return rect & QRect(QPoint(0, 0), run.View().size());
    };
    std::vector<QRect> areas;
    for (auto* solid : symbol->RenderInformations()) {
        areas.push_back(area(solid->GetComponent<engine::MeshRenderer>()->bounds()));
        ASSERT_GT(areas.back().width() * areas.back().height(), 100) << "each solid has a size in the view";
    }
    EXPECT_FALSE(areas[0].intersects(areas[1].adjusted(5, 5, -5, -5))) << "apart in the view";

    // The item's yellow (the duct end's own yellow too), in light or shade; the plain background is blue.
    const auto yellow = [](const QColor& c) { return c.red() > 120 && c.green() > 90 && c.blue() < 70; };
    const auto count = [&](const QImage& picture, int part) {
        return test::SampleWindowRun::CountPixels(picture, yellow, areas[static_cast<std::size_t>(part)]);
    };
    symbol->SetState(false);
    QImage picture;
    ASSERT_TRUE(run.RunUntil([&] {
        picture = run.ViewPicture();
        return count(picture, 0) == 0 && count(picture, 1) == 0;
    })) << "the hidden symbol leaves no yellow";
    symbol->SetState(true);
    EXPECT_TRUE(run.RunUntil([&] {
        picture = run.ViewPicture();
        return count(picture, 0) > 50 && count(picture, 1) > 50;
    })) << "the letters and the duct end show where they stand: "
        << count(picture, 0) << ", " << count(picture, 1);
}

// A piping symbol picked in the catalogue and clicked onto a sketch pipe becomes a fitting of that pipe: the
// pipe is split where it was clicked, the fitting is drawn from the workbook's variant of the pipe's size,
// and the placing is one undo step; the pick is let go.
TEST_F(SketchCatalogueUiTest, APipingSymbolClickedOntoAPipeBecomesAFittingOfIt) {
    namespace sr = sketches::sketchrouting;
    PlacedFitting placed;
    ASSERT_NO_FATAL_FAILURE(PlaceAFittingOnAPipe(placed));
    sketches::SketchView& view = *placed.view;
    sr::SketchPipingNode* fitting = placed.fitting;
    const math::types::Vector3 middle = placed.middle;
    const int steps = placed.steps;
    ASSERT_NE(fitting, nullptr);
    auto* node = dynamic_cast<sketches::piping::PipingNode*>(fitting->Data());
    ASSERT_NE(node, nullptr);
    EXPECT_LT((node->Position() - middle).magnitude(), 0.1F) << "where the pipe was clicked";
    auto* symbol = dynamic_cast<sketches::piping::ParametricSymbolNodeProperties*>(&node->Properties());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->ExcelPath, "Data/catalogue/PipeValves.xlsx");
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* object : fitting->sceneObject().children()) {
            if (object->name() == "Symbol shape") {
                return true;
            }
        }
        return false;
    })) << "the fitting's body is drawn from the workbook";
    EXPECT_LT(symbol->FaceToFace, 0.15F + 1e-4F) << "150 mm face to face, less the flange faces";
    EXPECT_GT(symbol->FaceToFace, 0.1F);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1) << "as one undo step";
    ASSERT_TRUE(run.RunUntil([&] { return Row("100") != nullptr && !Row("100")->isSelected(); }))
        << "the pick is let go once its fitting is made";
}

// A fitting's end preparation as a user meets it in German: selected with a click in the view, its drop-down
// lists the ends by their German names; the one picked is stored by its own name, which files and commands
// use, and the fitting takes it. A change of language names the choices anew at once and keeps the choice.
TEST_F(SketchCatalogueUiTest, AFittingsEndChoicesShowInTheLanguageChosenAndStoreTheirOwnNames) {
    struct English {
        ~English() { shell::TranslationManager::SetLanguage("en"); }
    } english;
    shell::TranslationManager::SetLanguage("de");
    PlacedFitting placed;
    ASSERT_NO_FATAL_FAILURE(PlaceAFittingOnAPipe(placed));
    ASSERT_TRUE(run.RunUntil([&] { return Row("100") != nullptr && !Row("100")->isSelected(); }))
        << "the pick is let go";
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(placed.middle));
    ASSERT_TRUE(run.RunUntil([&] {
        return placed.view->SelectedSketchItems() ==
               std::vector<sketches::items::SketchItem*>{placed.fitting};
    })) << "the click selects the fitting";
    auto* properties =
        run.Window().findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    const std::string key = "End Preparation";
    QComboBox* ends = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && ends->isVisible();
    })) << "the fitting's end preparation shows";
    auto* name = properties->findChild<QLabel*>(QString::fromStdString("SketchPropertyName_" + key));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Endenbearbeitung");
    const auto choices = [&] {
        QStringList texts;
        for (int row = 0; row < ends->view()->model()->rowCount(); ++row) {
            texts << ends->view()->model()->index(row, 0).data().toString();
        }
        return texts;
    };
    EXPECT_EQ(ends->currentText(), "Geflanscht") << "a new fitting's ends are bolted";

    // The drop-down opened with a click lists the German names; the first is picked with the keys (a click
    // just after the opening one is taken for a double click and ignored).
    QTest::mouseClick(ends, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return ends->view()->isVisible(); })) << "the drop-down opens";
    EXPECT_EQ(choices(), (QStringList{"Außengewinde", "Innengewinde", "Geflanscht"}));
    QAbstractItemView* list = ends->view();
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    auto* node = dynamic_cast<sketches::piping::PipingNode*>(placed.fitting->Data());
    ASSERT_NE(node, nullptr);
    auto* symbol = dynamic_cast<sketches::piping::ParametricSymbolNodeProperties*>(&node->Properties());
    ASSERT_NE(symbol, nullptr);
    const auto stored = [&] {
        sketches::properties::SketchProperties* shown = properties->Shown();
        const auto* attribute = shown != nullptr ? shown->Attributes().Find(key) : nullptr;
        return attribute != nullptr ? attribute->Value().value_or("") : std::string();
    };
    ASSERT_TRUE(run.RunUntil([&] { return symbol->EndType() == sketches::piping::EndPreparationType::Male; }))
        << "the fitting takes the end picked; stored " << stored() << ", shown "
        << ends->currentText().toStdString();
    EXPECT_EQ(stored(), "Male") << "stored by its own name";
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && !ends->view()->isVisible() && ends->currentText() == "Außengewinde";
    })) << "the drop-down closes on the choice and shows it";

    // English at once, then German again: the names change, the choice and the stored value stay.
    shell::TranslationManager::SetLanguage("en");
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && choices() == QStringList{"Male", "Female", "Bolted"};
    })) << choices().join(", ").toStdString();
    EXPECT_EQ(ends->currentText(), "Male");
    EXPECT_EQ(ends->currentData().toString(), "Male");
    shell::TranslationManager::SetLanguage("de");
    ASSERT_TRUE(run.RunUntil([&] {
        ends = qobject_cast<QComboBox*>(properties->Field(key));
        return ends != nullptr && ends->currentText() == "Außengewinde";
    })) << ends->currentText().toStdString();
    EXPECT_EQ(choices(), (QStringList{"Außengewinde", "Innengewinde", "Geflanscht"}));
    EXPECT_EQ(stored(), "Male");
    EXPECT_EQ(symbol->EndType(), sketches::piping::EndPreparationType::Male);
}

// The help picture beside an item's file opens in the media dialog from the catalogue's help button; an
// item without one (a variant of a workbook that has none) shows the question mark.
TEST_F(SketchCatalogueUiTest, ThePickedItemsHelpPictureOpensInTheMediaDialog) {
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    views->CreateView();
    auto* catalogue = run.Window().findChild<sketches::SketchCatalogueView*>("SketchCatalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return catalogue->IsLoaded() && Row("Crate") != nullptr; }));
    auto* help = run.Window().findChild<QAbstractButton*>("SketchCatalogueHelpButton");
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isEnabled()) << "nothing picked yet";

    // The picture shown in the dialog that the help button opens, once it shows.
    const auto shownPicture = [&]() -> QImage {
        QImage shown;
        EXPECT_TRUE(run.RunUntil([&] {
            auto* dialog = run.Window().findChild<shell::MediaPlayerDialog*>("MediaPlayerDialog");
            auto* picture = dialog != nullptr ? dialog->findChild<QLabel*>("MediaPicture") : nullptr;
            if (picture == nullptr || !picture->isVisible() || picture->pixmap().isNull()) {
                return false;
            }
            shown = picture->pixmap().toImage();
            // Closed (it deletes itself), and not found again by the next look.
            dialog->setObjectName("MediaPlayerDialogSeen");
            dialog->close();
            return true;
        })) << "the media dialog shows a picture";
        return shown;
    };
    Press("Crate");
    ASSERT_TRUE(run.RunUntil([&] { return help->isEnabled(); })) << "the picked item has its help";
    QTest::mouseClick(help, Qt::LeftButton);
    const QImage crate = shownPicture();
    ASSERT_FALSE(crate.isNull());
    const QColor middle = crate.pixelColor(crate.width() / 2, crate.height() / 2);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);

    Press("Valves");
    ASSERT_TRUE(run.RunUntil([&] { return Row("Large") != nullptr; }));
    Press("Large");
    ASSERT_TRUE(run.RunUntil([&] { return help->isEnabled(); }));
    QTest::mouseClick(help, Qt::LeftButton);
    const QImage question = shownPicture();
    ASSERT_FALSE(question.isNull());
    const QColor centre = question.pixelColor(question.width() / 2, question.height() / 2);
    EXPECT_FALSE(centre.blue() > 200 && centre.red() < 60) << "not the crate's picture";
}

}  // namespace
}  // namespace qzr::app

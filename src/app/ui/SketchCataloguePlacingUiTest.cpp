// The sketch panel's catalogue placing what a user picks: a model and a symbol variant picked in the panel
// follow the cursor and are put down where the user clicks; and the panel's note names a file the package
// does not hold in the user's language.

#include "app/ui/SketchCatalogueUiTestSupport.h"

namespace qzr::app {
namespace {

using sketch_catalogue_test::SketchCatalogueUiTest;

TEST_F(SketchCatalogueUiTest, APickedModelAndAPickedSymbolArePlacedAtTheCursor) {
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    views->CreateView();
    ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    sketches::SketchView& view = *views->Current();
    auto* dock = run.Window().findChild<QDockWidget*>("SketchTabDock");
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible(); })) << "the panel shows in a sketch tab";
    auto* catalogue = run.Window().findChild<sketches::SketchCatalogueView*>("SketchCatalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return catalogue->IsLoaded() && catalogue->PendingIcons() == 0; }));

    // The folder of the items, with the model, the readable and the unreadable workbook; the refused line
    // is named with its cause.
    ASSERT_TRUE(run.RunUntil([&] { return Row("Crate") != nullptr; }));
    for (const char* name : {"Back", "Broken", "Crate", "Valves"}) {
        EXPECT_NE(Row(name), nullptr) << name;
    }
    auto* status = run.Window().findChild<QLabel*>("SketchCatalogueStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains("../outside.obj: the path leaves the package folder"))
        << status->text().toStdString();
    // The model's picture beside its file is its icon.
    const QImage icon = Row("Crate")->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(255, 0, 0));

    // The model: picked, then placed by a click into the view, standing on the cursor's place.
    Press("Crate");
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::CustomObj);
    EXPECT_TRUE(Row("Crate")->isSelected());
    const math::types::Vector3 place = ClickIntoView(*views, PointsFromTheMiddle(0.0));
    ASSERT_TRUE(run.RunUntil([&] { return Placed<sketches::items::SketchCustomOBJ>(view) != nullptr; }));
    const math::types::Bounds crate = Placed<sketches::items::SketchCustomOBJ>(view)->ItemBounds();
    EXPECT_NEAR(crate.center.x, place.x, 0.05F);
    EXPECT_NEAR(crate.center.z, place.z, 0.05F);
    EXPECT_NEAR(crate.center.y - crate.extents.y, place.y, 0.05F);
    EXPECT_NEAR(crate.extents.x, 0.5F, 0.01F);
    ASSERT_TRUE(run.RunUntil([&] { return Row("Crate") != nullptr && !Row("Crate")->isSelected(); }))
        << "the pick is let go once its item is made";

    // The workbook opens to its variants; the large one is placed, a cube of 1000 mm.
    Press("Valves");
    ASSERT_TRUE(run.RunUntil([&] { return Row("Large") != nullptr && Row("Small") != nullptr; }));
    Press("Large");
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::ParametricSymbol);
    // Beside the model: where the mark shows on the plant, not on the crate.
    const math::types::Vector3 symbolPlace = ClickIntoView(*views, PointsFromTheMiddle(0.15));
    ASSERT_TRUE(
        run.RunUntil([&] { return Placed<sketches::items::SketchParametricSymbol>(view) != nullptr; }));
    auto* symbol = Placed<sketches::items::SketchParametricSymbol>(view);
    EXPECT_EQ(symbol->UsedVariant, "Large");
    EXPECT_EQ(symbol->ExcelPath, "Data/catalogue/Valves.xlsx");
    ASSERT_EQ(symbol->RenderInformations().size(), 1u);
    const math::types::Bounds box = symbol->ItemBounds();
    EXPECT_NEAR(box.extents.x, 0.5F, 0.01F);
    EXPECT_NEAR(box.extents.y, 0.5F, 0.01F);
    EXPECT_NEAR(box.center.y - box.extents.y, symbolPlace.y, 0.05F)
        << "item at " << symbol->transform().position().x << " " << symbol->transform().position().y << " "
        << symbol->transform().position().z << ", box centre " << box.center.x << " " << box.center.y << " "
        << box.center.z << ", cursor " << symbolPlace.x << " " << symbolPlace.y << " " << symbolPlace.z;

    // The symbol's parameter typed into its properties draws it again: a cube of 500 mm, one undo step.
    auto* tree = dock->findChild<sketches::SketchTreeView*>("SketchTreeView");
    ASSERT_NE(tree, nullptr);
    QModelIndex row;
    ASSERT_TRUE(run.RunUntil([&] {
        for (const auto& root : tree->TreeModel()->Roots()) {
            if (auto* node = root->ItemNode(symbol->ElementId)) {
                row = tree->TreeModel()->IndexOf(node);
            }
        }
        return row.isValid();
    }));
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    auto* properties = dock->findChild<sketches::PropertiesViewController*>("PropertiesViewController");
    ASSERT_NE(properties, nullptr);
    QLineEdit* edge = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        edge = qobject_cast<QLineEdit*>(properties->Field("Symbol Attributes/L1"));
        return edge != nullptr && edge->isVisible();
    })) << "the symbol's parameter shows";
    EXPECT_EQ(edge->text(), "1000");
    // Beside it the value the symbol computes, which the user cannot type into.
    auto* twice = qobject_cast<QLineEdit*>(properties->Field("Symbol Attributes/Twice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->isReadOnly());
    const QString twiceBefore = twice->text();
    EXPECT_FALSE(twiceBefore.isEmpty());
    const int steps = view.ViewSnapshotManager.ChangeSetCount();
    edge->setFocus();
    edge->selectAll();
    QTest::keyClicks(edge, "500");
    QTest::keyClick(edge, Qt::Key_Return);
    ASSERT_TRUE(run.RunUntil([&] {
        return symbol->RenderInformations().size() == 1 &&
               std::fabs(symbol->ItemBounds().extents.x - 0.25F) < 0.01F;
    })) << "extent "
        << symbol->ItemBounds().extents.x;
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), steps + 1);
    ASSERT_TRUE(run.RunUntil([&] {
        twice = qobject_cast<QLineEdit*>(properties->Field("Symbol Attributes/Twice"));
        return twice != nullptr && !twice->text().isEmpty() && twice->text() != twiceBefore;
    })) << "the computed value follows: "
        << twiceBefore.toStdString();
    ASSERT_TRUE(symbol->DynamicProperties.contains("Symbol Attributes/L1"));
    EXPECT_EQ(symbol->DynamicProperties.at("Symbol Attributes/L1").value_or(""), "500")
        << "the file keeps it";

    // In move mode the symbol read from its workbook shows its edge's handle, at the edge's length.
    run.View().setFocus();
    QTest::keyClick(&run.View(), Qt::Key_M);
    const auto lengthHandle = [&]() -> sketches::modifiers::LinearHandleModifier* {
        if (view.HandleDrawer() == nullptr) {
            return nullptr;
        }
        for (auto* modifier : view.HandleDrawer()->Handles()) {
            if (auto* found = dynamic_cast<sketches::modifiers::LinearHandleModifier*>(modifier);
                found != nullptr && found->Item() == symbol) {
                return found;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(run.RunUntil([&] { return lengthHandle() != nullptr && lengthHandle()->Shown(); }))
        << "the selected symbol shows its parameter's handle";
    EXPECT_NEAR((lengthHandle()->transform().position() - symbol->transform().position()).magnitude(), 0.5F,
                0.01F)
        << "at the edge's length";

    // The handle dragged outward with the mouse lengthens the edge: a larger cube, one undo step. The camera
    // comes close to the symbol first: from afar the whole handle spans a few pixels.
    {
        math::types::Bounds near = symbol->ItemBounds();
        near.Expand(1.5F);
        ASSERT_NO_FATAL_FAILURE(Frame(near));
        ASSERT_TRUE(run.RunUntil([&] { return lengthHandle() != nullptr && lengthHandle()->Shown(); }));
        const int before = view.ViewSnapshotManager.ChangeSetCount();
        const math::types::Vector3 origin = symbol->transform().position();
        const math::types::Vector3 at = lengthHandle()->transform().position();
        const math::types::Vector3 outward = lengthHandle()->Direction();
        QPoint press = OnView(at);
        const QPoint far = OnView(at + outward * 0.5F);
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        // The symbol's own move handle may cover part of it: the pointer looks over the handle's box for
        // a point where the parameter's handle is the one under it.
        const QPoint centre = press;
        int probe = 0;
        ASSERT_TRUE(run.RunUntil([&] {
            if (views->CursorController()->HoveredHandle() == lengthHandle()) {
                return true;
            }
            const int offset = probe++ % 81;
            press = centre + QPoint(offset % 9 - 4, offset / 9 - 4) * 2;
            QTest::mouseMove(&run.View(), press);
            return false;
        })) << "the pointer rests on the handle";
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
        int step = 0;
        ASSERT_TRUE(run.RunUntil([&] {
            QTest::mouseMove(&run.View(), press + (far - press) * (++step % 4 + 1) / 8);
            return views->CursorController()->DraggingHandle();
        })) << "the first moves past the threshold drag the pressed handle";
        QTest::mouseMove(&run.View(), far);
        ASSERT_TRUE(run.RunUntil([&] {
            return lengthHandle() != nullptr &&
                   (lengthHandle()->transform().position() - origin).magnitude() > 0.7F;
        })) << "the handle follows the pointer";
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, far);
        ASSERT_TRUE(run.RunUntil([&] { return !views->CursorController()->DraggingHandle(); }));
        ASSERT_TRUE(run.RunUntil([&] { return symbol->ItemBounds().extents.x > 0.4F; }))
            << "the cube follows its lengthened edge: extent " << symbol->ItemBounds().extents.x;
        const std::string edge = symbol->DynamicProperties.at("Symbol Attributes/L1").value_or("");
        EXPECT_NE(edge, "500") << "the parameter changed";
        EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), before + 1) << "the drag is one undo step";
    }

    // The unreadable workbook is listed with its cause once opened; the rest stays usable.
    Press("Back");
    Press("Broken");
    Press("Back");
    ASSERT_TRUE(run.RunUntil(
        [&] { return Row("Broken") != nullptr && Row("Broken")->text().contains("cannot be used"); }));
    EXPECT_FALSE(Row("Broken")->toolTip().isEmpty());

    // The model dragged from its row into the view: its preview follows the pointer, the drop places it.
    const auto crates = [&] {
        int count = 0;
        for (auto* item : view.ItemsController()->Items()) {
            count += dynamic_cast<sketches::items::SketchCustomOBJ*>(item) != nullptr ? 1 : 0;
        }
        return count;
    };
    ASSERT_EQ(crates(), 1);
    {
        QListWidget* list = List();
        const QPoint from = list->visualItemRect(Row("Crate")).center();
        const QPoint onto = run.View().rect().center();
        bool dropped = false;
        QTimer::singleShot(200, list, [&] {
            auto* drag = list->viewport()->findChild<QDrag*>();
            if (drag == nullptr) {
                ADD_FAILURE() << "a drag runs";
                dropped = true;
                return;
            }
            QDragEnterEvent enter(onto, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(&run.View(), &enter);
            EXPECT_TRUE(enter.isAccepted());
            EXPECT_NE(views->DragPreview(), nullptr) << "the model's preview shows";
            QDropEvent drop(onto, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(&run.View(), &drop);
            dropped = true;
            drag->cancel();
        });
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(list->viewport(), from + QPoint(0, step * QApplication::startDragDistance()));
        }
        ASSERT_TRUE(run.RunUntil([&] { return dropped; }));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from);
    }
    ASSERT_TRUE(run.RunUntil([&] { return crates() == 2; })) << "the drop places a second crate";
    EXPECT_EQ(views->DragPreview(), nullptr);
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::None);
    Press("Crate");
    EXPECT_EQ(views->Controller().CursorType(), sketches::items::SketchItemType::CustomObj);

    // In the 3D tab the panel goes.
    shell::TabButtonController::Instance()->SwitchTo3DTab();
    ASSERT_TRUE(run.RunUntil([&] { return dock->isHidden(); }));
}

// A file the catalogue's index names and the package does not hold is named in the panel's note in the
// user's language, and again after a change of language while the panel is open.
TEST(SketchCatalogueNoteUiTest, AFileThePackageDoesNotHoldIsNamedInTheUsersLanguage) {
    test::SampleWindowRun run{"qzr-sketch-catalogue-note-ui", [](const std::filesystem::path& root) {
                                  std::filesystem::create_directories(root / "Data");
                                  std::ofstream(root / "Data" / "qzrsketchitemindex.txt")
                                      << "-include Data/missing.txt\n";
                              }};
    run.WaitUntilLoaded();
    sketches::SketchViewsController* views = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
    }));
    views->CreateView();
    auto* status = run.Window().findChild<QLabel*>("SketchCatalogueStatus");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return status->isVisible() && status->text().contains("missing.txt"); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith("Data/missing.txt: File not found")) << status->text().toStdString();
    struct English {
        ~English() { shell::TranslationManager::SetLanguage("en"); }
    } english;
    shell::TranslationManager::SetLanguage("de");
    EXPECT_TRUE(run.RunUntil([&] {
        return status->text().endsWith("Data/missing.txt: Datei nicht gefunden");
    })) << status->text().toStdString();
}

}  // namespace
}  // namespace qzr::app

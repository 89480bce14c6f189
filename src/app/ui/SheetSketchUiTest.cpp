// The sketch group of the sheet menu in the running window: a layer made from the name field and listed,
// a rectangle placed on it and seen in the window's picture, the layer renamed and deleted with its items
// after the question is answered.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/ui/WindowTestSupport.h"
#include "engine/render/Camera.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/DialogFrame.h"

namespace qzr::app {
namespace {

class SheetSketchUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        run.Window().SetAttributesPanelVisible(false);
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        ASSERT_NE(run.OpenFirstSheet(), nullptr);
        run.Frames(40);
        view = pid::SorviPidController::Instance()->CurrentView();
        ASSERT_NE(view, nullptr);
        auto* header = run.Window().findChild<QAbstractButton*>("HeaderSorviPidSketch");
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton);
        run.Frames(3);
    }
    void Click(const char* name) {
        auto* button = run.Window().findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(3);
    }
    void TypeLayerName(const QString& text) {
        auto* field = run.Window().findChild<QLineEdit*>("SorviPidLayerName");
        ASSERT_NE(field, nullptr);
        field->clear();
        QTest::keyClicks(field, text);
    }
    QStringList ListedLayers() {
        QStringList out;
        auto* list = run.Window().findChild<QListWidget*>("SorviPidLayerList");
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }
    QPushButton* Answer(const char* name) {
        for (auto* dialog : run.Window().findChildren<shell::DialogBackground*>()) {
            if (dialog->isVisible() && dialog->findChild<QPushButton*>(name) != nullptr) {
                return dialog->findChild<QPushButton*>(name);
            }
        }
        return nullptr;
    }
    // The window's colour where a sheet point (y up) is shown.
    QColor At(math::types::Vector2 p) {
        const auto s = view->SorviPidCamera->WorldToScreenPoint({p.x, p.y, 0});
        const engine::EngineView& engineView = run.View();
        const QPoint origin = engineView.mapTo(&run.Window(), QPoint(0, 0));
        const QImage shot = run.Window().grab().toImage();
        return shot.pixelColor(origin.x() + static_cast<int>(s.x),
                               origin.y() + engineView.height() - 1 - static_cast<int>(s.y));
    }

    test::SampleWindowRun run{"qzr-sheet-sketch-ui"};
    pid::SorviPidView* view = nullptr;
};

TEST_F(SheetSketchUiTest, ALayerIsMadeListedDrawnOnRenamedAndDeleted) {
    TypeLayerName("Pumps");
    Click("SorviPidCreateLayer");
    EXPECT_EQ(ListedLayers(), QStringList{"Pumps"});
    TypeLayerName("pumps");
    Click("SorviPidCreateLayer");
    QPushButton* ok = Answer("OkButton");
    ASSERT_NE(ok, nullptr) << "a repeated name is refused";
    QTest::mouseClick(ok, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(ListedLayers(), QStringList{"Pumps"});

    Click("SorviPidSketchRectangle");
    auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
    ASSERT_NE(layers, nullptr);
    auto* pumps = layers->GetLayer("Pumps");
    ASSERT_NE(pumps, nullptr);
    const auto& items = pid::sketch::SorviPidSketchItems::Of(*view).Items();
    pid::sketch::RectangleItem* rectangle = nullptr;
    for (auto* item : items) {
        if (auto* r = dynamic_cast<pid::sketch::RectangleItem*>(item)) {
            rectangle = r;
        }
    }
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->Layer, pumps) << "placed on the active layer";
    run.Frames(3);
    const auto corners = rectangle->VerticesWorld();
    const math::types::Vector2 topEdge = (corners[0] + corners[1]) / 2.0F;
    const QColor edge = At(topEdge);
    EXPECT_LT(edge.red() + edge.green() + edge.blue(), 3 * 128) << "the outline is drawn";

    TypeLayerName("Valves");
    Click("SorviPidEditLayerName");
    EXPECT_EQ(ListedLayers(), QStringList{"Valves"});

    Click("ResetLayer");
    QPushButton* yes = Answer("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(5);
    EXPECT_TRUE(ListedLayers().isEmpty());
    EXPECT_TRUE(items.empty()) << "its rectangle went with it";
}

}  // namespace
}  // namespace qzr::app

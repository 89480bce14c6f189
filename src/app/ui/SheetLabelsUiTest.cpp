// The automatic labels of a sheet as a user meets them: the sheet menu's label attributes command opens the
// two lists, the attribute "Type" is dragged from the available keys into the chosen ones (the default
// dragged out) and OK pressed; the labels switch then writes every element's type beside it, which
// poppler's pdftotext reads from the sheet's PDF page. Switched off the labels leave the page; another
// sheet has its own switch, and the first sheet's comes back with it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/export/SorviPidToPdfInput.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "testing/base/RunCommand.h"

namespace qzr::app {
namespace {

using pid::annotate::SorviPidAutomaticLabelingController;

QToolButton* MenuButton(MainWindow& window, const QString& name) {
    for (auto* button : window.findChildren<QToolButton*>()) {
        if (button->objectName().endsWith(name)) {
            return button;
        }
    }
    return nullptr;
}

int RowOf(QListWidget* list, const QString& key) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == key) {
            return i;
        }
    }
    return -1;
}

// Presses on a row, moves in steps to the middle of the other list's empty end and lets go there.
void Drag(test::SampleWindowRun& run, QListWidget* from, int row, QListWidget* to) {
    QWidget* start = from->viewport();
    const QPoint pressed = from->visualItemRect(from->item(row)).center();
    QTest::mousePress(start, Qt::LeftButton, {}, pressed);
    const QPoint begin = start->mapToGlobal(pressed);
    const QPoint end =
        to->viewport()->mapToGlobal(QPoint(to->viewport()->width() / 2, to->viewport()->height() - 8));
    const auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(start->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(start, &event);
    };
    for (int step = 1; step <= 8; ++step) {
        send(QEvent::MouseMove, begin + (end - begin) * step / 8, Qt::LeftButton);
        run.Frames(1);
    }
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    run.Frames(1);
}

// The text poppler reads from the sheet's PDF page.
std::string PageText(const pid::SorviPidView& view) {
    const auto size = view.ElementContainer->CalculatePidSize();
    EXPECT_TRUE(size.has_value());
    const auto parameters = pid::PidExportParameters::Calculate(size.value_or(math::types::Rect()));
    EXPECT_TRUE(parameters.has_value());
    if (!parameters) {
        return {};
    }
    const auto bytes = pid::SheetPdfWriter::Write(view, *parameters);
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_sheet_labels_" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    int status = 0;
    const std::string text = testing::RunCommand("pdftotext '" + path.string() + "' -", status);
    EXPECT_EQ(status, 0) << text;
    std::filesystem::remove(path);
    return text;
}

TEST(SheetLabelsUiTest, TheChosenAttributeLabelsEverySheetElementOnThePageAndTheSwitchIsPerSheet) {
    test::SampleWindowRun run("qzr-sheet-labels-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    pid::SorviPidView* view = pid::SorviPidController::Instance()->CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(PageText(*view).find("Equipment"), std::string::npos)
        << "no element type is drawn on the sheet";

    QToolButton* configure = MenuButton(run.Window(), "ConfigureSorviPidAutoLabelingAttributes");
    QToolButton* toggle = MenuButton(run.Window(), "SorviPidAutoLabeling");
    ASSERT_NE(configure, nullptr);
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return configure->isVisible() && toggle->isVisible(); }));
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(configure, Qt::LeftButton);
    run.Frames(2);
    auto* editor = run.Window().findChild<attributes::AttributeListEditor*>("SheetLabelAttributes");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    QListWidget* available = editor->AvailableKeys();
    QListWidget* chosen = editor->SelectedKeys();
    ASSERT_EQ(chosen->count(), 1) << "the default attribute";
    const QString defaultKey = chosen->item(0)->text();
    EXPECT_NE(defaultKey, "Type");
    ASSERT_GE(RowOf(available, "Type"), 0);
    Drag(run, chosen, 0, available);
    Drag(run, available, RowOf(available, "Type"), chosen);
    ASSERT_EQ(chosen->count(), 1);
    EXPECT_EQ(chosen->item(0)->text(), "Type");
    EXPECT_GE(RowOf(available, defaultKey), 0);
    QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
    run.Frames(2);
    auto& labelling = SorviPidAutomaticLabelingController::Instance();
    EXPECT_EQ(labelling.SelectedAttributes(), (std::vector<std::string>{"Type"}));

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !labelling.CurrentLabels().empty(); }));
    run.Frames(3);
    int equipment = 0;
    int pipes = 0;
    for (pid::annotate::SvgComment* label : labelling.CurrentLabels()) {
        EXPECT_TRUE(label->Visible());
        EXPECT_EQ(label->AttributeName, "Type");
        equipment += label->TextContent() == "Equipment" ? 1 : 0;
        pipes += label->TextContent() == "Pipe" ? 1 : 0;
        const auto at = SorviPidAutomaticLabelingController::LabelPosition(*view, label->RelatedObjectId);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(label->TextPosition(), *at);
    }
    EXPECT_GT(equipment, 0);
    EXPECT_GT(pipes, 0);
    EXPECT_EQ(equipment + pipes, static_cast<int>(labelling.CurrentLabels().size()));
    const std::string labelled = PageText(*view);
    EXPECT_NE(labelled.find("Equipment"), std::string::npos) << labelled;
    EXPECT_NE(labelled.find("Pipe"), std::string::npos);

    // Off: the labels stay on the sheet, hidden, and leave the page.
    QTest::mouseClick(toggle, Qt::LeftButton);
    run.Frames(3);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(PageText(*view).find("Equipment"), std::string::npos);
    QTest::mouseClick(toggle, Qt::LeftButton);
    run.Frames(3);
    const std::size_t count = labelling.CurrentLabels().size();
    EXPECT_NE(PageText(*view).find("Equipment"), std::string::npos) << "on again, without doubled labels";
    EXPECT_EQ(labelling.CurrentLabels().size(), count);

    // The second sheet comes up with its own switch off; back on the first, the switch is on again.
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    ASSERT_GE(repository->GetAllDrawings().size(), 2U);
    const auto second = repository->GetAllDrawings()[1];
    bool opened = false;
    pid::SorviPidController::Instance()->ViewLoadManager()->OpenPid(
        second, [&] { opened = true; }, std::nullopt);
    ASSERT_TRUE(run.RunUntil([&] { return opened; }));
    run.Frames(3);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(labelling.CurrentLabels().empty());
    opened = false;
    pid::SorviPidController::Instance()->ViewLoadManager()->OpenPid(
        sheet, [&] { opened = true; }, std::nullopt);
    ASSERT_TRUE(run.RunUntil([&] { return opened; }));
    run.Frames(3);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(labelling.CurrentLabels().size(), count);
}

// A label is a comment of the sheet: dragged by its text with the mouse, it moves with its leader line,
// whose end stays on its element while the origin goes to the point of the text nearest to that end.
TEST(SheetLabelsUiTest, ALabelDraggedByItsTextTakesItsLeaderLineAlongAndTheLineKeepsItsEnd) {
    test::SampleWindowRun run("qzr-sheet-labels-drag-ui");
    run.Window().SetAttributesPanelVisible(false);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    run.Frames(2);
    pid::SorviPidView* view = pid::SorviPidController::Instance()->CurrentView();
    ASSERT_NE(view, nullptr);
    QToolButton* toggle = MenuButton(run.Window(), "SorviPidAutoLabeling");
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return toggle->isVisible(); }));
    auto& labelling = SorviPidAutomaticLabelingController::Instance();
    // The switch is kept for each sheet as long as the program runs: an earlier window of this run may have
    // left it on. The sheet starts without one here.
    labelling.RemoveViewStatus(view->Drawing()->Path());
    labelling.CheckViewToggleStatus(*view->Drawing());
    run.Frames(2);
    if (toggle->isChecked()) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        run.Frames(2);
    }
    QTest::mouseClick(toggle, Qt::LeftButton);
    pid::annotate::SvgComment* label = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        for (pid::annotate::SvgComment* shown : labelling.CurrentLabels()) {
            if (label == nullptr && shown->Visible()) {
                label = shown;
            }
        }
        return label != nullptr;
    }));
    run.Frames(5);
    const auto toView = [&](math::types::Vector2 p) {
        const auto s = view->SorviPidCamera->WorldToScreenPoint({p.x, p.y, 0});
        return QPoint(static_cast<int>(s.x), run.View().height() - 1 - static_cast<int>(s.y));
    };
    const math::types::Vector2 before = label->Position();
    const math::types::Vector2 end = label->StartPosition();
    // Into the first letter: the letters stand on the baseline the position gives.
    const math::types::Vector2 grip = label->ToWorld({label->FontSize() * 0.25F, label->FontSize() * 0.4F});
    QTest::mouseMove(&run.View(), toView(grip));
    run.Frames(2);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, toView(grip));
    run.Frames(2);
    const math::types::Vector2 by(0, 40);
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseMove(&run.View(), toView(grip + by * (static_cast<float>(i) / 5.0F)));
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, toView(grip + by));
    run.Frames(3);
    EXPECT_NEAR(label->Position().x, before.x, 2.0F);
    EXPECT_NEAR(label->Position().y - before.y, 40.0F, 3.0F) << "the label follows the pointer";
    EXPECT_EQ(label->StartPosition(), end) << "the line's end stays on the element";
    const auto line = label->LeaderLineVertices();
    ASSERT_EQ(line.size(), 2U);
    EXPECT_EQ(line.back(), label->CalculateLeaderLineWorldOrigin(end));
}

}  // namespace
}  // namespace qzr::app

#pragma once

// The window of the sample plant with its PDF drawings and documents at hand, as their window tests drive
// it: a drawing or document opened from the hierarchy panel, points of the engine's pixels and of pages,
// wheel turns and drags, the PDF menu's buttons, and the desktop's opener recorded.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/ui/AttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/render/Camera.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/ClickableArea.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/PdfViewsController.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/ui/SheetSearchBar.h"
#include "pid/view/PdfTestSupport.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/TabButtonController.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::app::pdf_drawing_ui {

using math::types::Vector2;

inline QString Text(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

// The widget point of an engine screen pixel (origin bottom left).
inline QPoint WidgetPoint(test::SampleWindowRun& run, const Vector2& pixel) {
    const double scale = run.View().devicePixelRatioF();
    return {static_cast<int>(pixel.x / scale), run.View().height() - static_cast<int>(pixel.y / scale)};
}

inline Vector2 EnginePixel(test::SampleWindowRun& run, const QPoint& point) {
    const double scale = run.View().devicePixelRatioF();
    return {static_cast<float>(point.x() * scale),
            static_cast<float>((run.View().height() - point.y()) * scale)};
}

// Opens the hierarchy panel and double-clicks the first leaf of a side folder.
inline void OpenFirstLeaf(test::SampleWindowRun& run, int folderRow, const QString& leaf) {
    auto* show = run.Window().findChild<QAction*>("ShowModelHierarchy");
    ASSERT_NE(show, nullptr);
    auto* dock = run.Window().findChild<QDockWidget*>("ModelHierarchyDock");
    ASSERT_NE(dock, nullptr);
    if (!dock->isVisible()) {
        show->trigger();
    }
    ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible(); }));
    auto* tree = run.Window().findChild<QTreeView*>("ModelHierarchyTree");
    ASSERT_NE(tree, nullptr);
    auto* model = tree->model();
    ASSERT_TRUE(run.RunUntil([&] { return model->rowCount() == 4; }));
    const QModelIndex folder = model->index(folderRow, 0);
    // The folder opens from the keyboard once the panel has the focus.
    ASSERT_TRUE(run.RunUntil([&] {
        if (!tree->isExpanded(folder)) {
            tree->setFocus();
            tree->setCurrentIndex(folder);
            QTest::keyClick(tree, Qt::Key_Right);
        }
        return model->rowCount(folder) >= 2;
    }));
    const QModelIndex row = model->index(1, 0, folder);
    ASSERT_EQ(Text(row).trimmed(), leaf);
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The panel gives the view its width back.
    show->trigger();
}

inline void Wheel(test::SampleWindowRun& run, const QPoint& at, int steps) {
    QWheelEvent wheel(QPointF(at), QPointF(run.View().mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&run.View(), &wheel);
}

inline void Drag(test::SampleWindowRun& run, const QPoint& from, const QPoint& to) {
    QTest::mouseMove(&run.View(), from);
    run.Frames(1);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, from);
    run.Frames(1);
    for (int i = 1; i <= 4; ++i) {
        const QPoint step = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, QPointF(step), QPointF(run.View().mapToGlobal(step)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&run.View(), &move);
        run.Frames(1);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, to);
    run.Frames(1);
}

// Where a widget was each time it was shown.
struct ShowRecorder final : QObject {
    std::vector<QRect> shownAt;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shownAt.push_back(static_cast<QWidget*>(watched)->geometry());
        }
        return false;
    }
};

// Records the addresses the desktop is asked to open, in place of the desktop's opener.
struct RecordingOpener final : attributes::IUrlOpener {
    std::vector<std::string> opened;
    bool OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// Takes the desktop's opener's place; the test withdraws it at its end.
inline std::shared_ptr<RecordingOpener> RecordOpenedUrls() {
    auto opener = std::make_shared<RecordingOpener>();
    if (auto* desktop = core::InstanceLocator::Resolve<attributes::IUrlOpener>()) {
        core::InstanceLocator::UnregisterInstance<attributes::IUrlOpener>(desktop);
    }
    core::InstanceLocator::RegisterInstance<attributes::IUrlOpener>(opener, true);
    return opener;
}

// The widget point of a position on a page (fractions from its top-left corner).
inline QPoint OnPage(test::SampleWindowRun& run, const pid::PdfDrawingView& view, std::int32_t page,
                     const Vector2& at) {
    const Vector2 f = view.GetScreenFraction(page, at);
    const Vector2 size = view.ScreenSize();
    return WidgetPoint(run, {f.x * size.x, f.y * size.y});
}

// A menu button of the PDF menu or of the 3D viewer's General group, by its command.
inline QToolButton* MenuButton(test::SampleWindowRun& run, const char* menu, const char* command) {
    auto* place = run.Window().findChild<QWidget*>(menu);
    return place != nullptr ? place->findChild<QToolButton*>(command) : nullptr;
}

}  // namespace qzr::app::pdf_drawing_ui

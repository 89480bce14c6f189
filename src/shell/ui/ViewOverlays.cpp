/*
 * Creates the view aids once and lets them pull their state after each frame the view finishes.
 * The label and the loading circle ask `stats` again every time, so the statistics overlay may
 * appear or vanish between frames. Each handler changes its widget only where something differs.
 * The save dialog goes its own way, through the InstanceLocator, until the window is destroyed.
 */
#include "shell/ui/ViewOverlays.h"

#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <memory>

#include "core/services/InstanceLocator.h"
#include "engine/ui/EngineView.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/ui/MiniMapPanel.h"
#include "interaction/views/ModelStatsOverlay.h"
#include "interaction/views/ViewsManager.h"
#include "model/streaming/ModelStats.h"
#include "shell/settings/SettingsController.h"
#include "shell/ui/ConfigAreaSelection.h"

namespace qzr::shell {

namespace {

using interaction::views::IViewModel;
using interaction::views::IViewSaveDialog;
using interaction::views::ViewAreas;
// The save dialog of a view is the settings' view-area dialog: its name and the parts of the scene it
// keeps, preset from the view being edited. It answers once, when it closes; an empty name cancels.
class ViewSaveDialog final : public IViewSaveDialog {
public:
    explicit ViewSaveDialog(QWidget* parent) : _parent(parent) {}

    void Show(const std::string& defaultName, const IViewModel* preset, Answer answer) override {
        ViewModelAreaSelectionHandler::ShowSave(
            _parent, defaultName,
            [answer](std::optional<settings::ViewModelAreaSettings> areas, std::optional<std::string> name) {
                // A missing name becomes an empty one, and a name of blanks is trimmed to empty,
                // so both take the cancel path below, as missing areas do.
                const std::string chosen =
                    name ? QString::fromStdString(*name).trimmed().toStdString() : std::string();
                if (!areas || chosen.empty()) {
                    answer(std::nullopt, {});
                    return;
                }
                answer(settings::SettingsController::ToViewAreas(*areas), chosen);
            },
            preset);
    }

private:
    // Turns null by itself when the parent widget is destroyed, as the locator may still hold the
    // dialog then.
    QPointer<QWidget> _parent;
};

}  // namespace

LoadingCircle::LoadingCircle(QWidget* view) : QWidget(view) {
    setObjectName("LoadingCircle");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(36, 36);
    hide();
}

void LoadingCircle::Refresh(float fill) {
    const bool shown = fill > 0.0F && fill < 1.0F;
    // While hidden, the circle keeps the last fill it showed: at 0 or 1 `_fill` is not updated.
    if (shown) {
        // Placed anew on each shown refresh, so it follows a resized view. In a view of 800 by 600
        // the 36 pixel circle lands at (752, 552).
        move(parentWidget()->width() - width() - 12, parentWidget()->height() - height() - 12);
        if (fill != _fill) {
            _fill = fill;
            update();
        }
    }
    if (isVisible() != shown) {
        setVisible(shown);
        if (shown) {
            raise();
        }
    }
}

void LoadingCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 5 wide and reaches 2.5 pixels beyond the ring's line, so the inset of 4 keeps it
    // from being cut at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 5));
    painter.drawEllipse(ring);
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, hence the
    // start at 90 * 16 and the negative span. A fill of 0.25 gives -1440, a quarter turn
    // clockwise. The flat cap ends the arc exactly at the fill.
    painter.setPen(QPen(QColor(255, 140, 0), 5, Qt::SolidLine, Qt::FlatCap));
    // Clockwise from the top.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(_fill * 360.0F * 16.0F)));
}

void InstallViewOverlays(QMainWindow& window, engine::EngineView& view,
                         std::function<const interaction::views::ModelStatsOverlay*()> stats) {
    auto dialog = std::make_shared<ViewSaveDialog>(&window);
    core::InstanceLocator::MarkLongLived<IViewSaveDialog>();
    core::InstanceLocator::RegisterInstance<IViewSaveDialog>(dialog, false);
    // The handler holds a raw pointer, used to name the instance to withdraw, so the connection
    // does not share ownership of the dialog.
    QObject::connect(&window, &QObject::destroyed, [raw = dialog.get()] {
        core::InstanceLocator::UnregisterInstance<IViewSaveDialog>(raw);
    });

    // The statistics over the view's top left corner, while they are switched on.
    auto* statsText = new QLabel(&view);
    statsText->setObjectName("ModelStatsOverlay");
    statsText->setAttribute(Qt::WA_TransparentForMouseEvents);
    statsText->setStyleSheet("QLabel { background: rgba(0, 0, 0, 160); color: white; padding: 6px; }");
    statsText->move(8, 8);
    statsText->hide();
    // The loading circle in the view's bottom right corner while the model streams in.
    auto* loading = new LoadingCircle(&view);
    // It follows the statistics overlay's fill after each frame.
    QObject::connect(&view, &engine::EngineView::frameFinished, loading, [loading, stats] {
        // An empty function or a null overlay counts as a fill of 0, which hides the circle.
        const interaction::views::ModelStatsOverlay* overlay = stats ? stats() : nullptr;
        loading->Refresh(overlay != nullptr ? overlay->LoadingCircleThreshold() : 0.0F);
    });
    auto* minimap = new interaction::MiniMapPanel(&view, interaction::RegisteredMiniMapServices());
    QObject::connect(&view, &engine::EngineView::frameFinished, minimap, [minimap] { minimap->Refresh(); });

    QObject::connect(&view, &engine::EngineView::frameFinished, statsText, [stats, statsText] {
        const interaction::views::ModelStatsOverlay* overlay = stats ? stats() : nullptr;
        const bool shown = overlay != nullptr && model::streaming::ModelStats::ShowStats;
        // The text is brought up to date before the label is shown, so it does not reappear with
        // old figures. The comparison saves resizing the label on frames with the same text.
        if (shown) {
            const QString text = QString::fromStdString(overlay->Text());
            if (statsText->text() != text) {
                statsText->setText(text);
                statsText->adjustSize();
            }
        }
        if (statsText->isVisible() != shown) {
            statsText->setVisible(shown);
        }
    });
}

}  // namespace qzr::shell

#pragma once

// The frame every shell dialog shares: a dimmed background over the whole screen canvas, which reports
// clicks outside the dialog, and the dialog's panel in its middle.

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace qzr::shell {

class DialogBackground : public QWidget {
    Q_OBJECT

public:
    explicit DialogBackground(QWidget* parent);
    std::function<void()> Clicked;
    // Off: a fully transparent layer that only catches presses.
    bool Dimmed = true;

    // The panel in the middle: it keeps the size its dialog gave it. While the canvas has room for the
    // least size the panel needs, the panel is drawn in the canvas's middle. When the canvas is smaller
    // (side panels open, a large interface scale), the panel opens as a window of its own centred over the
    // canvas and kept within the screen's free area, so that the whole dialog shows; it goes back into
    // the canvas once the canvas has room again.
    void SetPanel(QWidget* panel);

    // The panel is a window of its own over the canvas.
    bool PanelIsOwnWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class DialogPanel;

    void FitPanel();
    void PlacePanelWindow();
    void SetPanelOwnWindow(bool own);

    QWidget* _panel = nullptr;
    QWidget* _watchedWindow = nullptr;
    QSize _wantedMinimum;
    QSize _wantedMaximum;
    bool _wantedKnown = false;
};

struct DialogFrame {
    DialogBackground* Background;
    QWidget* Panel;
    QVBoxLayout* Layout;
};

// Makes the frame under the screen canvas, named objectName.
DialogFrame MakeDialogFrame(const char* objectName);

}  // namespace qzr::shell

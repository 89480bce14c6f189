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

    // The panel in the middle: it keeps the minimum size its dialog gave it while the canvas is large
    // enough, and shrinks to the canvas when the canvas is smaller (side panels open, a large interface
    // scale), so that the whole dialog stays on the screen.
    void SetPanel(QWidget* panel);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitPanel();

    QWidget* _panel = nullptr;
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

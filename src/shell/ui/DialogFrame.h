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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

struct DialogFrame {
    DialogBackground* Background;
    QWidget* Panel;
    QVBoxLayout* Layout;
};

// Makes the frame under the screen canvas, named objectName.
DialogFrame MakeDialogFrame(const char* objectName);

}  // namespace qzr::shell

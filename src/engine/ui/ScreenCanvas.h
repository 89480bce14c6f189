#pragma once

// The transparent layer over the 3D view that stands for the screen canvas: the program's screen-space
// windows and panels are its children. Where it shows nothing, the 3D view's picture shows through and the
// pointer reaches the view. Each 3D view makes its own; those who show windows on it find it in the
// view's window.

#include <QWidget>

namespace qzr::engine {

class ScreenCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ScreenCanvas(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qzr::engine

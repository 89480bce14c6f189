#pragma once

// A widget drawn over the whole of a view that lets the pointer through to it: every 33 ms it asks
// whether it is to be shown, and while it is, it covers the view, stands above its other children and
// paints again.

#include <QWidget>

namespace qzr::engine {

class ViewOverlay : public QWidget {
public:
    ViewOverlay(QWidget& view, const char* name);

protected:
    virtual bool Shown() const = 0;

private:
    void Follow();
};

}  // namespace qzr::engine

#pragma once

// The attribute info pop-up over the 3D view: watches the pointer on `view`, and after half a second at
// rest shows the priority attributes of the object under it in a small plain-text box right of and below
// the pointer, kept on the screen. Any movement or leaving the view hides it.

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "attributes/panel/AttributeInfoViewer.h"

namespace qzr::attributes {

class AttributeInfoPopup : public QObject {
    Q_OBJECT
public:
    explicit AttributeInfoPopup(QWidget* view);
    ~AttributeInfoPopup() override;

    AttributeInfoViewer& Viewer() { return _viewer; }
    // The box; hidden while there is nothing to show.
    QLabel* InfoView() const { return _box; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const std::string& text);

    QPointer<QWidget> _view;
    QLabel* _box;
    AttributeInfoViewer _viewer;
    QTimer _rest;
    QPoint _pointer;
    core::Event<const std::string&>::Token _textToken = 0;
};

}  // namespace qzr::attributes

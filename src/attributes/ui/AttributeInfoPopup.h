#pragma once

// The attribute info pop-up over the 3D view or a P&ID sheet: watches the pointer on `view`, and after half
// a second at rest shows the priority attributes of the object under it in a small plain-text box right of
// and below the pointer, kept on the screen. Any movement or leaving the view hides it. Without a mouse
// (selection mode, 3D only) the box shows the attributes of the one selected object, centred below it,
// and follows it on the screen.

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <optional>

#include "attributes/panel/AttributeInfoViewer.h"
#include "interaction/selection/Selection.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::attributes {

// Makes the box of a pop-up: a frameless tool-tip window that shows its text as typed, never as markup,
// hidden until there is something to show. The pop-up owns the box it is given.
class InfoViewCreator {
public:
    QLabel* CreateNewInfoView() const;
};

class AttributeInfoPopup : public QObject {
    Q_OBJECT
public:
    // In selection mode it shows the objects of `selection` and stands below them as `camera`, the main
    // camera (or none), shows them; both outlive it. The viewer reaches the attributes through `services`.
    AttributeInfoPopup(QWidget* view, interaction::Selection& selection,
                       const interaction::IMainCameraInterface* camera, AttributesPanelServices services,
                       AttributeSource source = AttributeSource::Default);
    ~AttributeInfoPopup() override;

    AttributeInfoViewer& Viewer() { return _viewer; }
    // Whether a mouse is attached (the pop-up then works as a tooltip).
    static bool MousePresent();
    // Tooltip or selection mode; chosen at start from MousePresent.
    void SetUseTooltip(bool useTooltip);
    // The box; hidden while there is nothing to show.
    QLabel* InfoView() const { return _box; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const std::string& text);
    // Selection mode: the box centred below the selected objects as the camera shows them.
    void PlaceBelowSelection();

    QPointer<QWidget> _view;
    const interaction::IMainCameraInterface* _camera;
    QLabel* _box;
    AttributeInfoViewer _viewer;
    QTimer _rest;
    QTimer _follow;
    interaction::Selection& _selection;
    interaction::SelectionSubscription _selectionEvents;
    QPoint _pointer;
    core::Event<const std::string&>::Token _textToken = 0;
};

}  // namespace qzr::attributes

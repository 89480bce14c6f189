/*
 * Builds the sketch tree with its buttons above the property view, and decides whether that view
 * or the main window's attributes dock shows for the current selection. The tree's controller
 * picks the item whose properties are displayed, while PropertyAttributeToggle listens to the
 * selection on its own and changes only visibility. The panel may outlive the workspace it was
 * made for, so Sync checks a lifetime token before it lets the tree and the property view work on
 * the sketches.
 */
#include "sketches/ui/SketchPanel.h"

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "interaction/selection/ISelectable.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchTreeController.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"
namespace qzr::sketches {

using model::elements::ElementIdentifier;

// Both kinds of selection change lead to the same handler, which reads the whole selection afresh
// and ignores the event's arguments. Without a selection nothing is subscribed and the toggle
// stays idle.
PropertyAttributeToggle::PropertyAttributeToggle(QWidget& owner, interaction::Selection* selection,
                                                 QWidget* properties, std::function<QWidget*()> attributes)
    : QObject(&owner),
      Properties(properties),
      Attributes(std::move(attributes)),
      _owner(owner),
      _selection(selection) {
    if (selection == nullptr) {
        return;
    }
    _elements = selection->SubscribeElementSelectionChanged(
        [this](const interaction::ElementSelectionChangedEventArgs&) { SelectionChanged(); });
    _objects = selection->SubscribeSelectionChanged(
        [this](const interaction::SelectionChangedEventArgs&) { SelectionChanged(); });
}

// Model objects win over sketch items. A picked cube alone shows the properties and hides the
// attributes; a cube together with one model object gives showProperties false, so the attributes
// show instead. A selection holding only deleted items or a selection group counts as empty and
// changes nothing.
void PropertyAttributeToggle::SelectionChanged() {
    interaction::Selection* selection = _selection.Get();
    if (selection == nullptr || !_owner.isVisible()) {
        return;
    }
    bool sketchItem = false;
    for (interaction::ISelectable* selected : selection->SelectedElements()) {
        // The entry is asked for its item only after the selection confirms that it is still
        // alive.
        const items::SketchItem* item = selection->IsAlive(selected) ? items::PickedItem(selected) : nullptr;
        // Every kind but the selection group has properties of its own.
        if (item != nullptr && !item->Deleted() &&
            dynamic_cast<const items::SketchSelectionContainer*>(item) == nullptr) {
            sketchItem = true;
        }
    }
    const bool modelObjects = !selection->SelectedObjectIds().empty();
    if (!sketchItem && !modelObjects) {
        return;
    }
    const bool showProperties = sketchItem && !modelObjects;
    if (Properties) {
        Properties->setVisible(showProperties);
    }
    if (QWidget* attributes = Attributes ? Attributes() : nullptr) {
        attributes->setVisible(!showProperties);
        if (!showProperties) {
            // As a dock the attributes panel may be stacked in tabs with others, where being
            // visible does not yet bring it to the front.
            attributes->raise();
        }
    }
}

SketchPanel::SketchPanel(SketchViewsController& views, QWidget* parent) : QWidget(parent) {
    setObjectName("SketchPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new SketchTreeView(top);
    topLayout->addWidget(tree);
    auto* buttons = new QHBoxLayout;
    // The lambda below captures this pointer by reference, so pointing it at another layout sends
    // the buttons made afterwards into that row.
    QHBoxLayout* row = buttons;
    auto button = [&](const char* name, const char* textTerm, const char* tipTerm) {
        auto* made = new QPushButton(top);
        made->setObjectName(name);
        BindSketchTexts(made, textTerm, tipTerm);
        row->addWidget(made);
        return made;
    };
    QPushButton* create = button("SketchTreeCreateContainer", "Sketches/Panel/TT_NewContainer",
                                 "Sketches/Panel/TXT_NewContainerHint");
    QPushButton* active = button("SketchTreeSetActiveContainer", "Sketches/Panel/TT_SetActive",
                                 "Sketches/Panel/TXT_SetActiveHint");
    QPushButton* restore =
        button("SketchTreeRestoreHidden", "Sketches/Panel/TT_ShowAgain", "Sketches/Panel/TXT_ShowAgainHint");
    QPushButton* remove =
        button("SketchTreeDelete", "Sketches/Panel/TT_Delete", "Sketches/Panel/TXT_DeleteHint");
    restore->setVisible(false);
    topLayout->addLayout(buttons);
    auto* modelButtons = new QHBoxLayout;
    row = modelButtons;
    QPushButton* hide = button("SketchHideModelObjects", "Sketches/Panel/TT_HideModelObjects",
                               "Sketches/Panel/TXT_HideObjectsHint");
    QPushButton* showHidden = button("SketchShowDeletedObjects", "Sketches/Panel/TT_ShowHiddenObjects",
                                     "Sketches/Panel/TXT_ShowHiddenHint");
    topLayout->addLayout(modelButtons);
    _properties = new PropertiesViewController(splitter);
    // Adding the two in this order fixes their indexes, top 0 and properties 1, which the stretch
    // factors below refer to.
    splitter->addWidget(top);
    splitter->addWidget(_properties);
    // The properties of the picked item take the larger share: the tree holds few rows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter);
    // Sync tests this token rather than the workspace itself, which may be gone by then.
    _viewsAlive = views.lifetimeToken();
    _properties->SetViews(&views);
    _controller = std::make_unique<SketchTreeController>(views, *tree, *create, *active, *restore, *remove);
    _controller->SetModelObjectButtons(*hide, *showHidden);
    _controller->SelectionChanged = [this] {
        const std::vector<items::SketchItem*> selected = _controller->SelectedItems();
        // Properties are shown for exactly one item: with none or with two selected the view is
        // given null.
        _properties->Show(selected.size() == 1 ? selected.front() : nullptr);
    };
    // The program's attributes panel is a dock of the main window.
    _toggle = std::make_unique<PropertyAttributeToggle>(*this, views.Selection(), _properties, [this] {
        // The search runs at each call, so a dock added to the window later is still found. The
        // result is null while no main window is among the parents or it has no such dock.
        for (QWidget* at = parentWidget(); at != nullptr; at = at->parentWidget()) {
            if (auto* window = qobject_cast<QMainWindow*>(at)) {
                return static_cast<QWidget*>(window->findChild<QDockWidget*>("AttributesDock"));
            }
        }
        return static_cast<QWidget*>(nullptr);
    });
}

// Defined here, where SketchTreeController is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
SketchPanel::~SketchPanel() = default;

// Brings the tree up to date before the property view. Once the workspace has expired, both are
// emptied instead and the controller's own Sync is not reached.
void SketchPanel::Sync() {
    if (_viewsAlive.expired()) {
        // The sketch workspace went with its scene: the tree lets go of its sketches.
        if (_controller) {
            _controller->Model().Clear();
        }
        _properties->Show(nullptr);
        _properties->SetViews(nullptr);
        return;
    }
    _controller->Sync();
    _properties->Sync();
}

}  // namespace qzr::sketches

#pragma once

// The sketch panel below the catalogue: the sketch tree, its buttons and the property view of the
// selected item.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/messages/Lifetime.h"
#include "interaction/selection/Selection.h"

namespace qzr::sketches {

class PropertiesViewController;
class SketchTreeController;
class SketchViewsController;

// an empty selection leaves both as they are. It acts only while `owner` shows, that is in sketch tabs.
class PropertyAttributeToggle final : public QObject {
public:
    PropertyAttributeToggle(QWidget& owner, interaction::Selection* selection, QWidget* properties,
                            std::function<QWidget*()> attributes);
    QPointer<QWidget> Properties;
    // Found when needed: the attributes panel may come after the sketch panel.
    std::function<QWidget*()> Attributes;
    void SelectionChanged();

private:
    QWidget& _owner;
    interaction::SelectionHandle _selection;
    interaction::SelectionSubscription _elements;
    interaction::SelectionSubscription _objects;
};

// The sketch panel: the tree, its buttons and the property view of the selected item.
class SketchPanel final : public QWidget {
    Q_OBJECT
public:
    SketchPanel(SketchViewsController& views, QWidget* parent = nullptr);
    ~SketchPanel() override;
    SketchTreeController& Tree() { return *_controller; }
    PropertiesViewController& Properties() { return *_properties; }
    void Sync();

private:
    std::unique_ptr<SketchTreeController> _controller;
    core::OwnerToken _viewsAlive;
    PropertiesViewController* _properties = nullptr;
    std::unique_ptr<PropertyAttributeToggle> _toggle;
};

}  // namespace qzr::sketches

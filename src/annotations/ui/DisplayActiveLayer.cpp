/*
 * Keeps a label showing the active sketch, its drawing and the colour of the active layer. Start
 * registers the object as the display that sketches report to and fills the label once; later
 * updates arrive through UpdateActiveLayer, which works the text out from the active sketch, or
 * UpdatePIDSketchObject, which is handed the names. Both finish in SetColour. OnDestroy takes the
 * registration back and has to run before the object goes, since the destructor does not do it.
 */
#include "annotations/ui/DisplayActiveLayer.h"

#include <QLabel>

#include "annotations/sheets/PIDSketchObject.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/SorviPidLayerItem.h"

namespace qzr::annotations {

DisplayActiveLayer::DisplayActiveLayer(QLabel* label, std::function<pid::SorviPidController*()> viewer)
    : _label(label), _viewer(std::move(viewer)) {}

DisplayActiveLayer::~DisplayActiveLayer() = default;

void DisplayActiveLayer::Start() {
    // The first label of the window is the one the sketches tell.
    try {
        core::InstanceLocator::RegisterInstance<pid::sketch::IActiveLayerDisplay>(this, false);
        // Remembers whether this object holds the registration, so that OnDestroy does not remove
        // one made by another display.
        _registered = true;
    } catch (const base::ArgumentError&) {
        _registered = false;
    }
    // Runs whether or not the registration succeeded, so a further label still gets its first text
    // from the sketch active now.
    if (const auto& sketch = PIDSketchObject::ActivePIDSketchObject()) {
        UpdateActiveLayer(sketch->Layer());
    }
}

void DisplayActiveLayer::OnDestroy() {
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<pid::sketch::IActiveLayerDisplay>(this);
    }
    _registered = false;
}

std::string DisplayActiveLayer::AddPIDSketchName(const std::string& text,
                                                 const std::shared_ptr<PIDSketchObject>& pidSketchObject) {
    // A null argument means the active sketch. When there is none either, `text` is returned
    // unchanged; otherwise `text` is ignored and the result built anew. An unnamed sketch whose
    // drawing is called "A1" gives "PIDSketch (A1)", and one without a drawing gives "PIDSketch
    // ()".
    const std::shared_ptr<PIDSketchObject> sketch =
        pidSketchObject ? pidSketchObject : PIDSketchObject::ActivePIDSketchObject();
    if (!sketch) {
        return text;
    }
    const auto drawing = sketch->GetDrawingElement();
    return (sketch->Name().empty() ? std::string("PIDSketch") : sketch->Name()) + " (" +
           (drawing ? drawing->DisplayName.value_or(std::string()) : std::string()) + ")";
}

std::string DisplayActiveLayer::Text() const {
    return _label ? _label->text().toStdString() : std::string();
}

void DisplayActiveLayer::SetColour(const pid::sketch::SorviPidLayerItem* layer) {
    // With no usable layer the label keeps the colour it had.
    if (!_label || layer == nullptr || layer->isDestroyed()) {
        return;
    }
    // A black layer reads as the label's own text colour: its label colour is meant for dark grounds.
    const auto& c = layer->Color;
    // Only exact zero in all three channels counts as black; the empty style sheet then removes a
    // colour set earlier. A label colour of 1, 0, 0 becomes "color: #ff0000".
    const bool black = c.r == 0 && c.g == 0 && c.b == 0;
    const auto shown = layer->LabelColor();
    _label->setStyleSheet(
        black ? QString() : QString("color: %1").arg(QColor::fromRgbF(shown.r, shown.g, shown.b).name()));
}

void DisplayActiveLayer::UpdateActiveLayer(pid::sketch::SorviPidLayerItem* layer) {
    if (_label) {
        const auto sketch = PIDSketchObject::ActivePIDSketchObject();
        pid::SorviPidController* controller = _viewer ? _viewer() : nullptr;
        // Waiting for the sheet's name needs a controller to deliver it; without one the other
        // branch writes the text at once, with empty brackets.
        if (sketch && !sketch->GetDrawingElement() && controller != nullptr) {
            // The sheet is not known yet: the name now, the sheet once it is.
            _label->setText(
                QString::fromStdString(sketch->Name().empty() ? std::string("PIDSketch") : sketch->Name()));
            // The controller may use the two callbacks after this call has returned, so they hold
            // a guarded pointer to the label and not `this`.
            QPointer<QLabel> label = _label;
            controller->SetPIDSketchObjectName(
                sketch,
                pid::TextLabel{[label] { return label ? label->text().toStdString() : std::string(); },
                               [label](const std::string& text) {
                                   if (label) {
                                       label->setText(QString::fromStdString(text));
                                   }
                               }});
        } else {
            // The present text is passed in so that it stays when no sketch is active.
            _label->setText(QString::fromStdString(AddPIDSketchName(Text(), nullptr)));
        }
    }
    SetColour(layer);
}

void DisplayActiveLayer::UpdatePIDSketchObject(pid::sketch::SorviPidLayerItem* layer,
                                               const std::string& objectName,
                                               const std::string& drawingName) {
    if (_label) {
        // Uses the names as given without asking for the active sketch: "S1" and "A1" show as "S1
        // (A1)".
        _label->setText(QString::fromStdString(objectName + " (" + drawingName + ")"));
    }
    SetColour(layer);
}

}  // namespace qzr::annotations

/*
 * Equips each value field with a drag slider and a double-click handler, and changes the value at
 * a key through its ValueInput. Dragging writes numbers straight to the input. A double click is
 * first offered to the input, and a colour it does not take goes to the picker. Changes end in
 * Refresh(false), which keeps the tree rows and their fields. The handlers share one scene object,
 * made with the first field and destroyed by DropFieldClicks.
 */
#include "tools/ui/AnimationEditorPanel.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/SmallControls.h"
#include "tools/animation/AnimationValueInput.h"

// The value fields of the editor's rows: a drag slider on each, and the double clicks that switch a truth
// value or open the colour picker at a key.

namespace qzr::tools {

using animation::AnimationParameter;

// The map goes first because its handlers are components of the object destroyed next. The token
// tells whether that object still exists, as the scene may have destroyed it already. With the
// pointer back at null, the next EquipField makes a new object.
void AnimationEditorPanel::DropFieldClicks() {
    _fieldClicks.clear();
    if (_fieldClickObject != nullptr && !_fieldClickObjectAlive.expired()) {
        engine::Destroy(_fieldClickObject);
    }
    _fieldClickObject = nullptr;
}

// The row must have an input: the slider's callbacks use it without a null check.
void AnimationEditorPanel::EquipField(QLineEdit& field, AnimationParameter& parameter) {
    animation::ValueInput* input = parameter.Input;
    if (_fieldClickObject == nullptr) {
        _fieldClickObject = engine::SceneObject::Create("AnimationEditorValueFields");
        _fieldClickObjectAlive = _fieldClickObject->lifetimeToken();
    }
    auto* clicks = _fieldClickObject->AddComponent<shell::DoubleClickHandler>();
    clicks->OnDoubleClick.Subscribe(
        [this, row = &parameter](const QMouseEvent*) { FieldDoubleClicked(*row); });
    _fieldClicks[&field] = clicks;

    // Over a value at a key the cursor tells how it changes: a number is dragged, a switch or a colour
    // is clicked.
    const QPointer<QLineEdit> edit(&field);
    shell::DragSliderInput value;
    value.NumericValue = [input] { return input->NumericValue(); };
    value.SetNumericValue = [this, input](double number) {
        input->SetNumericValue(number);
        Refresh(false);
    };
    value.Highlighted = [input] { return input->Highlighted(); };
    value.IsClickValue = [input] {
        return input->Type == animation::ValueTypes::Boolean || input->Type == animation::ValueTypes::Color;
    };
    value.PointerDown = [this, input] {
        if (_controller) {
            _controller->SelectParameter(*input);
        }
    };
    value.Clicked = [input, edit] {
        if (edit && input->Highlighted() && input->Type != animation::ValueTypes::Boolean) {
            edit->selectAll();
        }
    };
    auto* slider = new shell::InputDragSlider(&field, std::move(value));
    slider->FinishedUpdatingValue = [this] { Refresh(false); };
}

void AnimationEditorPanel::FieldDoubleClicked(AnimationParameter& parameter) {
    animation::ValueInput* input = parameter.Input;
    if (input == nullptr || !input->Highlighted()) {
        return;  // only a value at a key is changed this way
    }
    if (input->DoubleClicked()) {
        Refresh(false);
        return;
    }
    shell::ColorPickerManager* pickers = ColorPickers();
    if (input->Type != animation::ValueTypes::Color || pickers == nullptr) {
        return;
    }
    const std::string previous = input->ColorValue();
    // The picker's callbacks can run after the editor was closed or its rows rebuilt, so they hold
    // a guarded pointer and ask alive() first. It compares the input's address with those of the
    // current rows and never reads through it.
    const QPointer<AnimationEditorPanel> self(this);
    auto alive = [self, input] {
        if (self.isNull() || !self->_controller) {
            return false;
        }
        for (const auto& [row, field] : self->_fields) {
            if (row->Input == input) {
                return true;
            }
        }
        return false;
    };
    pickers->ShowColorPicker(
        [previous] {
            // A text of fewer than eight characters, such as an empty one, starts the picker at
            // opaque magenta instead of being parsed.
            return previous.size() >= 8 ? animation::Animates::StringToColor(previous)
                                        : math::types::Color(1.0F, 0.0F, 1.0F, 1.0F);
        },
        [self, input, alive](const std::string& color, float opacity, bool) {
            if (alive()) {
                input->SetPickedColor(color, opacity);
                self->Refresh(false);
            }
        },
        [self, input, alive, previous] {
            // This callback and the next both put back the colour text read before the picker
            // opened, undoing picks already written.
            if (alive()) {
                input->SetColorValue(previous);
                self->Refresh(false);
            }
        },
        [self, input, alive, previous] {
            if (alive()) {
                input->SetColorValue(previous);
                self->Refresh(false);
            }
        });
}

}  // namespace qzr::tools

/*
 * Makes and renames sketch layers from the name field. Apply passes the field's text to the
 * current layer manager, which creates the layer, makes it active and displays it; the other
 * command renames the active layer. The manager is fetched on each call, and without one nothing
 * happens.
 */
#include "annotations/ui/EditLayerController.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "pid/sketch/SorviPidLayerItem.h"

namespace qzr::annotations {

using pid::sketch::SorviPidLayerManager;

EditLayerController::EditLayerController(QAbstractButton* applyButton, QAbstractButton* editedButton,
                                         QLineEdit* inputLayer)
    : ApplyButton(applyButton), EditedButton(editedButton), InputLayer(inputLayer) {}

EditLayerController::~EditLayerController() = default;

void EditLayerController::Start() {
    // Missing buttons are logged only; the field is still connected and registered.
    if (!ApplyButton || !EditedButton) {
        core::Logger().LogError("ApplyButton or EditedButton is null!");
    }
    if (InputLayer) {
        QObject::connect(InputLayer, &QLineEdit::textChanged, InputLayer,
                         [this](const QString& text) { OnValueChanged(text.toStdString()); });
    }
    // The first name field of the window is the one the sketches read.
    try {
        core::InstanceLocator::RegisterInstance<pid::sketch::ILayerNameField>(this, false);
        // Remembers that the registration succeeded, so that OnDestroy does not try to take out a
        // field registered by another controller.
        _registered = true;
    } catch (const base::ArgumentError&) {
        _registered = false;
    }
}

void EditLayerController::OnDestroy() {
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<pid::sketch::ILayerNameField>(this);
    }
    _registered = false;
}

// Without a field the name is empty, which AddEditLayer refuses.
std::string EditLayerController::Text() const {
    return InputLayer ? InputLayer->text().toStdString() : std::string();
}

void EditLayerController::OnValueChanged(const std::string&) {
    if (ApplyButton) {
        ApplyButton->setEnabled(true);
    }
}

void EditLayerController::OnApplyButtonClick() {
    AddEditLayer(Text());
}

void EditLayerController::AddEditLayer(const std::string& text) {
    SorviPidLayerManager* layers = SorviPidLayerManager::Current();
    if (layers == nullptr) {
        return;
    }
    if (text.empty()) {
        layers->ErrorMessage("NullError");
        return;
    }
    // When no layer comes back, the active layer and its label stay as they were.
    if (auto* layer = layers->Create(text)) {
        layers->SetActiveSorviPidLayer(layer);
        layers->DisplayActiveLayer(layer);
    }
}

void EditLayerController::EditLayerName() {
    SorviPidLayerManager* layers = SorviPidLayerManager::Current();
    if (layers == nullptr) {
        return;
    }
    if (auto* active = layers->ActiveSorviPidLayer()) {
        // The label is refreshed only after an accepted rename.
        if (layers->EditSorviPidLayer(Text(), active)) {
            layers->DisplayActiveLayer(active);
        }
    } else {
        layers->ErrorMessage("SelectError");
    }
}

void EditLayerController::SetLayerName(const std::string& name) {
    if (InputLayer) {
        // A changed text emits textChanged, so once Start has run this enables Apply just as
        // typing does.
        InputLayer->setText(QString::fromStdString(name));
    }
}

}  // namespace qzr::annotations

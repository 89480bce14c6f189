#pragma once

// The layer name field of the sheet menu's sketch group with its two buttons: one makes a layer of the
// typed name on the sheet in front, the other gives the active layer that name. Registered in the
// service locator, so that deleting a layer empties the field.

#include <string>

#include <QPointer>

#include "engine/scene/Component.h"
#include "pid/sketch/SorviPidLayerManager.h"

class QAbstractButton;
class QLineEdit;

namespace qzr::annotations {

class EditLayerController final : public engine::Component, public pid::sketch::ILayerNameField {
public:
    EditLayerController(QAbstractButton* applyButton, QAbstractButton* editedButton, QLineEdit* inputLayer);
    ~EditLayerController() override;

    QPointer<QAbstractButton> ApplyButton;
    QPointer<QAbstractButton> EditedButton;
    QPointer<QLineEdit> InputLayer;

    void OnValueChanged(const std::string& text);
    void OnApplyButtonClick();
    // An empty name is refused ("NullError"); otherwise a layer of that name on the sheet in front.
    void AddEditLayer(const std::string& text);
    // The active layer takes the typed name ("SelectError" without one).
    void EditLayerName();

    void SetLayerName(const std::string& name) override;
    std::string Text() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool _registered = false;
};

}  // namespace qzr::annotations

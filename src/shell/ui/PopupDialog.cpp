#include "shell/ui/PopupDialog.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

#include "core/time/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

SimpleFadeController::SimpleFadeController(QWidget* widget) : _widget(widget) {}

void SimpleFadeController::FadeIn() {
    _direction = 1;
    _opacity = 0.0F;
    Apply();
}

void SimpleFadeController::FadeOut() {
    _direction = -1;
}

bool SimpleFadeController::Step(double deltaTime) {
    if (_direction == 0) {
        return false;
    }
    const float step = Duration > 0.0F ? static_cast<float>(deltaTime) / Duration : 1.0F;
    _opacity = std::clamp(_opacity + static_cast<float>(_direction) * step, 0.0F, 1.0F);
    Apply();
    if (_direction > 0 && _opacity >= 1.0F) {
        _direction = 0;
    } else if (_direction < 0 && _opacity <= 0.0F) {
        _direction = 0;
        return true;
    }
    return false;
}

void SimpleFadeController::Apply() {
    if (!_widget) {
        return;
    }
    if (_effect == nullptr) {
        _effect = new QGraphicsOpacityEffect(_widget);
        _widget->setGraphicsEffect(_effect);
    }
    _effect->setOpacity(_opacity);
}

PopupDialog::PopupDialog(QWidget* window) : Animator(window), _window(window) {}

PopupDialog::~PopupDialog() {
    if (_window) {
        _window->hide();
        _window->deleteLater();
    }
}

void PopupDialog::Start() {
    Animator.FadeIn();
}

void PopupDialog::Update() {
    if (Animator.Step(core::Time::DeltaTime())) {
        PopupHidden();
    }
}

void PopupDialog::PopupHidden() {
    if (_window) {
        _window->hide();
    }
    if (!sceneObject().isDestroyed()) {
        sceneObject().ownerScene().Destroy(&sceneObject());
    }
}

void PopupDialog::SetFullscreen() {
    if (_window && _window->parentWidget() != nullptr) {
        StretchOverParent(_window);
    }
}

}  // namespace qzr::shell

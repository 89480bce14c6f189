#pragma once

// The part of popup windows that fades them in when they start and destroys them once they have faded
// out.

#include <QPointer>
#include <QWidget>

#include "engine/scene/Component.h"

class QGraphicsOpacityEffect;

namespace qzr::shell {

// Fades a widget's opacity in or out over Duration seconds of frame time.
class SimpleFadeController {
public:
    explicit SimpleFadeController(QWidget* widget);

    float Duration = 0.2F;

    void FadeIn();
    void FadeOut();
    // Advances the running fade; true when a fade-out ended in this step.
    bool Step(double deltaTime);
    float Opacity() const { return _opacity; }
    bool Fading() const { return _direction != 0; }

private:
    void Apply();

    QPointer<QWidget> _widget;
    QGraphicsOpacityEffect* _effect = nullptr;
    float _opacity = 1.0F;
    int _direction = 0;
};

class PopupDialog : public engine::Component {
public:
    explicit PopupDialog(QWidget* window);
    ~PopupDialog() override;

    SimpleFadeController Animator;

    void PopupShown() {}
    // The end of the fade-out: the window goes.
    void PopupHidden();
    // Starts the fade-out that ends in PopupHidden.
    void Hide() { Animator.FadeOut(); }
    // Covers the window's parent from now on.
    void SetFullscreen();

protected:
    void Start() override;
    void Update() override;

private:
    QPointer<QWidget> _window;
};

}  // namespace qzr::shell

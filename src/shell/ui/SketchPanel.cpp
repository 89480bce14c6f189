/*
 * Connects toggle buttons to the sheets' sketch modes in both directions.
 * AddPidSketchCreateToggles builds the buttons and puts a component behind each toggle; the
 * component's Start then subscribes to its toggle and to the message that announces the mode. A
 * switch by the user goes from the toggle to the mode object, and an announced mode comes back and
 * corrects the toggle. The mode object is asked for again at each action and not kept, so with no
 * sheets open the buttons do nothing.
 */
#include "shell/ui/SketchPanel.h"

#include <QBoxLayout>
#include <QToolButton>

#include <string>

#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "engine/scene/SceneObject.h"
#include "shell/Texts.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

void CreateSketchToggle::Start() {
    // The panel's own binding: a silent switch (another toggle took over) does not reach it.
    _toggle->OnValueChangedBound().Subscribe([this, alive = lifetimeToken()](const bool& on) {
        // The callback holds a bare this, so the token has to be checked before the component is
        // touched: the toggle may fire after the component is gone.
        if (!alive.expired()) {
            OnToggleButtonClick(on);
        }
    });
    core::InitializationObserver::Observe<core::MessageManager>(
        [this, alive = lifetimeToken()](core::MessageManager* messages) {
            // The manager arrives through a callback, by which time the component may have ended;
            // a null manager leaves the toggle without mode messages.
            if (alive.expired() || messages == nullptr) {
                return;
            }
            messages->Register<std::int32_t>(
                core::MessageType::SketchModeCreateTypeSorviPID, lifetimeToken(),
                [this](const std::int32_t& type, const core::MessageInfo&) { OnSketchMode(type); });
        },
        lifetimeToken());
}

// Both an empty source and a source that answers null end here without effect; the toggle itself
// keeps the position the user gave it.
void CreateSketchToggle::OnToggleButtonClick(bool on) {
    IPidSketchCreateModes* modes = _modes ? _modes() : nullptr;
    if (modes == nullptr) {
        return;
    }
    if (on) {
        modes->ActivateCreateMode(Type);
    } else {
        modes->DeactivateCreateMode();
    }
}

// Each create toggle hears the same message and compares it with its own number. If 6 is announced
// while the rectangle toggle (5) is on, the circle toggle (6) goes on if it was not already, and
// the rectangle toggle goes off.
void CreateSketchToggle::OnSketchMode(std::int32_t type) {
    if (type == Type) {
        if (!_toggle->IsOn()) {
            _toggle->SetIsOn(true);
        }
    } else {
        // Silent on purpose: a normal switch would run OnToggleButtonClick(false) and so
        // DeactivateCreateMode, ending the mode another toggle has just started.
        _toggle->SetValueSilently(false);
    }
}

ToggleSketchPanel::ToggleSketchPanel(QAbstractButton* header, QWidget* content)
    : ConfigWidgetMenuGroup(header, content, interaction::UIID::SorviPidShowSketchObjectsPanel) {}

void CreateSketchRotateToggle::Start() {
    _toggle->OnValueChangedBound().Subscribe([this, alive = lifetimeToken()](const bool& on) {
        if (!alive.expired()) {
            OnToggleButtonClick(on);
        }
    });
    ShowButton(true);
    core::InitializationObserver::Observe<core::MessageManager>(
        [this, alive = lifetimeToken()](core::MessageManager* messages) {
            if (alive.expired() || messages == nullptr) {
                return;
            }
            messages->Register<bool>(
                core::MessageType::RotateModeSorviPID, lifetimeToken(),
                [this](const bool& rotate, const core::MessageInfo&) { OnRotateMode(rotate); });
        },
        lifetimeToken());
}

void CreateSketchRotateToggle::OnToggleButtonClick(bool on) {
    if (IPidSketchCreateModes* modes = _modes ? _modes() : nullptr) {
        modes->SetRotateMode(on);
    }
}

// Silent, so that an announced rotate mode is not sent back to the modes through SetRotateMode.
void CreateSketchRotateToggle::OnRotateMode(bool rotate) {
    _toggle->SetValueSilently(rotate);
}

// Changes only whether the toggle reacts; it stays in the layout either way.
void CreateSketchRotateToggle::ShowButton(bool show) {
    _toggle->SetInteractable(show);
}

void AddPidSketchCreateToggles(engine::SceneObject* parent, QWidget* widget, QLayout* layout,
                               const SketchCreateModesSource& modes) {
    // The item types' numbers as the sketch model defines them.
    const struct {
        // This number is both what ActivateCreateMode receives and what announced modes are
        // compared with, so it must match the sketch model's.
        std::int32_t Type;
        const char* Name;
        const char* Term;
        const char* Fallback;
    } toggles[] = {
        {5, "CreateSketchRectangle", "RightMenu/Sketch/TT_Rectangle", "Rectangle"},
        {6, "CreateSketchCircle", "RightMenu/Sketch/TT_Circle", "Circle"},
        {4, "CreateSketchRouting", "RightMenu/Sketch/TT_Routing", "Routing"},
        {7, "CreateSketchValve", "RightMenu/Sketch/TT_Valve", "Valve"},
    };
    for (const auto& t : toggles) {
        auto* button = new QToolButton(widget);
        button->setObjectName(t.Name);
        // The term and fallback are copied into the callback because it can run again after this
        // function and its table are gone. Setting the text only in here lets caption and tooltip
        // change together.
        BindTerms(button, [button, term = std::string(t.Term), fallback = std::string(t.Fallback)] {
            const QString text = QString::fromStdString(MenuText(term, fallback));
            button->setText(text);
            button->setToolTip(text);
        });
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(button);
        auto* toggle = new UiToggle(button);
        // The component takes its own copy of the source, so the caller's function object need not
        // outlive this call.
        engine::SceneObject::Create(t.Name, parent)->AddComponent<CreateSketchToggle>(toggle, t.Type, modes);
    }
    auto* rotate = new QToolButton(widget);
    rotate->setObjectName("CreateSketchRotate");
    BindTerms(rotate, [rotate] {
        const QString text = QString::fromStdString(
            MenuText("LeftMenu/SketchMode/TT_RotateSelectedSketchObject", "Rotate selected object"));
        rotate->setText(text);
        rotate->setToolTip(text);
    });
    rotate->setToolButtonStyle(Qt::ToolButtonTextOnly);
    rotate->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(rotate);
    engine::SceneObject::Create("CreateSketchRotate", parent)
        ->AddComponent<CreateSketchRotateToggle>(new UiToggle(rotate), modes);

    // Breaks the selected sheet line at the point where it was clicked.
    auto* breakLine = new QToolButton(widget);
    breakLine->setObjectName("SorviPidBreakLine");
    BindTerms(breakLine, [breakLine] {
        const QString text =
            QString::fromStdString(MenuText("LeftMenu/SorviPIDMode/TT_BreakLine", "Break line"));
        breakLine->setText(text);
        breakLine->setToolTip(text);
    });
    breakLine->setToolButtonStyle(Qt::ToolButtonTextOnly);
    breakLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(breakLine);
    // A plain button without a component: the source is captured by copy and asked at each click,
    // and the button as context ends the connection when it is destroyed.
    QObject::connect(breakLine, &QToolButton::clicked, breakLine, [modes] {
        if (IPidSketchCreateModes* current = modes ? modes() : nullptr) {
            current->BreakLine();
        }
    });
}

}  // namespace qzr::shell

/*
 * Ties the fields and sliders of the camera menu to the GUI state, which holds lengths in metres
 * while the widgets show them in the user's unit. The position picker copies the camera into
 * fields and state at start and when its panel is shown; a typed number goes to the state alone,
 * and the camera moves only when the button applies what is stored. The clip sliders work both
 * ways: a moved handle writes both distances and a changed key moves its handle, with one flag
 * stopping the echo. Both components are attached where their panels are laid out, at the end.
 */
#include "shell/ui/CameraWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/units/UnitSystemConverter.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"
#include "shell/ui/EventAction.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/TwoLineButton.h"

namespace qzr::shell {

namespace {

// Entry i belongs to input i and to value i in InitializePosition, so the order, position before
// target, must stay the same in all three.
constexpr std::array<core::ConfigKey, 6> kPositionKeys = {
    core::ConfigKey::CamX,       core::ConfigKey::CamY,       core::ConfigKey::CamZ,
    core::ConfigKey::CamTargetX, core::ConfigKey::CamTargetY, core::ConfigKey::CamTargetZ};

// The source is asked anew on each call. When it answers null, the write is dropped.
void Store(const GuiStateSource& guiState, core::ConfigKey key, double value) {
    if (core::GuiStateHandler* store = guiState()) {
        store->Set(key, value);
    }
}

double Stored(const GuiStateSource& guiState, core::ConfigKey key) {
    const core::GuiStateHandler* store = guiState();
    return store != nullptr ? store->GetValue<double>(key) : 0.0;
}

// A length in the user's unit, as the inputs show it.
std::string UserText(double metres) {
    return math::ToInvariantString(core::UnitSystemConverter::ConvertToUserDefinedUnitDouble(metres));
}

}  // namespace

// --- CameraPositionPicker ----------------------------------------------------------------------------

CameraPositionPicker::CameraPositionPicker(std::array<QLineEdit*, 6> inputs, QPushButton* apply,
                                           interaction::IMainCameraInterface* camera, GuiStateSource guiState)
    : _camera(camera), _guiState(std::move(guiState)) {
    // A null input gets no handler but keeps its place in _inputs, so that an index still picks
    // the right key.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        _inputs[i] = inputs[i];
        if (inputs[i] == nullptr) {
            continue;
        }
        // A number the user types is a length in the user's unit; it is stored in metres.
        QObject::connect(inputs[i], &QLineEdit::editingFinished, inputs[i], [this, i] {
            bool ok = false;
            const double value = _inputs[i]->text().toDouble(&ok);
            if (ok) {
                Store(_guiState, kPositionKeys[i],
                      core::UnitSystemConverter::ConvertUIUnitToInternalUnit(value));
            }
        });
    }
    if (apply != nullptr) {
        QObject::connect(apply, &QPushButton::clicked, apply, [this] { ApplyStoredPosition(); });
    }
    // The fields show where the camera is whenever the user opens them, not only where it was when the
    // menu was built (before the model's start view).
    if (QWidget* fields = inputs[0] != nullptr ? inputs[0]->parentWidget() : nullptr) {
        // The widget can outlive this component, so the handler checks the lifetime token before
        // it touches `this`.
        new EventAction(fields, QEvent::Show, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                InitializePosition();
            }
        });
    }
}

void CameraPositionPicker::Start() {
    if (_camera != nullptr) {
        InitializePosition();
    }
}

// Converts the camera's scene coordinates to engineering coordinates and passes them through
// SetValue, which fills the fields and the state together. Numbers typed but not yet applied are
// overwritten.
void CameraPositionPicker::InitializePosition() {
    interaction::IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    const math::Vector3D position = math::Extensions::ToLargeEngineeringCoordinates(camera->Position());
    const math::Vector3D target = math::Extensions::ToLargeEngineeringCoordinates(camera->Target());
    const std::array<double, 6> values{position.X, position.Y, position.Z, target.X, target.Y, target.Z};
    for (int i = 0; i < 6; ++i) {
        SetValue(i, values[static_cast<std::size_t>(i)]);
    }
}

// `input` must be 0 to 5, as it indexes both arrays. setText does not emit editingFinished, so
// filling a field does not run the handler that parses typed text. The key is written even when
// the field is gone.
void CameraPositionPicker::SetValue(int input, double value) {
    const auto index = static_cast<std::size_t>(input);
    if (_inputs[index]) {
        _inputs[index]->setText(QString::fromStdString(UserText(value)));
    }
    Store(_guiState, kPositionKeys[index], value);
}

// Works from the state, not from the fields: a typed number counts here once its field has
// finished editing and the handler has stored it in metres.
void CameraPositionPicker::ApplyStoredPosition() {
    interaction::IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    const math::Vector3D position{Stored(_guiState, core::ConfigKey::CamX),
                                  Stored(_guiState, core::ConfigKey::CamY),
                                  Stored(_guiState, core::ConfigKey::CamZ)};
    const math::Vector3D target{Stored(_guiState, core::ConfigKey::CamTargetX),
                                Stored(_guiState, core::ConfigKey::CamTargetY),
                                Stored(_guiState, core::ConfigKey::CamTargetZ)};
    const math::types::Vector3 scenePosition = math::Extensions::ToSmallSceneCoordinates(position);
    const math::types::Vector3 sceneTarget = math::Extensions::ToSmallSceneCoordinates(target);
    camera->SetPosition(scenePosition);
    // With position and target at the same point there is no direction to look along, so the
    // camera then keeps its rotation. The threshold is a distance in scene coordinates.
    if ((sceneTarget - scenePosition).magnitude() > 1e-6F) {
        camera->SetRotation(math::types::Quaternion::LookRotation(sceneTarget - scenePosition));
    }
    camera->SetTarget(sceneTarget);
}

// --- ClippingPlaneRangeSlider ------------------------------------------------------------------------

ClippingPlaneRangeSlider::ClippingPlaneRangeSlider(QSlider* lower, QSlider* upper, QLabel* nearDisplay,
                                                   QLabel* farDisplay, GuiStateSource guiState)
    : _lower(lower),
      _upper(upper),
      _nearDisplay(nearDisplay),
      _farDisplay(farDisplay),
      _guiState(std::move(guiState)) {}

// Distance to slider position, the inverse of FromInternalValue: at a limit of 10000, a distance
// of 100 gives sqrt(0.01) * 10000 = 1000. A negative distance counts as 0, which keeps the root
// defined, and one above the limit ends at the limit. UpperLimit must be above 0, since it
// divides. The cast drops the fraction, so a distance may not survive the round trip exactly.
std::int32_t ClippingPlaneRangeSlider::ToInternalValue(float distance) const {
    const auto limit = static_cast<float>(UpperLimit);
    const float position = std::sqrt(std::max(distance, 0.0F) / limit) * limit;
    return static_cast<std::int32_t>(std::clamp(position, static_cast<float>(LowerLimit), limit));
}

// Slider position to distance, by squaring the position's share of the limit: 5000 of 10000 gives
// 0.5 * 0.5 * 10000 = 2500. UpperLimit is thus both the last position and the largest distance.
float ClippingPlaneRangeSlider::FromInternalValue(std::int32_t position) const {
    const auto limit = static_cast<float>(UpperLimit);
    const float share = static_cast<float>(position) / limit;
    return std::clamp(share * share * limit, static_cast<float>(LowerLimit), limit);
}

void ClippingPlaneRangeSlider::Start() {
    for (QSlider* slider : {_lower.data(), _upper.data()}) {
        if (slider != nullptr) {
            // The range comes before the values: a QSlider starts with 0 to 99 and would cut a
            // larger position down to that.
            slider->setRange(LowerLimit, UpperLimit);
        }
    }
    if (core::GuiStateHandler::IsInitialized()) {
        _silent = true;
        if (_lower) {
            _lower->setValue(
                ToInternalValue(static_cast<float>(Stored(_guiState, core::ConfigKey::NearClipPlane))));
        }
        if (_upper) {
            _upper->setValue(
                ToInternalValue(static_cast<float>(Stored(_guiState, core::ConfigKey::FarClipPlane))));
        }
        _silent = false;
    }
    // Connected after the handles are placed, so showing the stored distances writes nothing back,
    // not even for a distance the limit has cut.
    for (QSlider* slider : {_lower.data(), _upper.data()}) {
        if (slider != nullptr) {
            QObject::connect(slider, &QSlider::valueChanged, slider, [this](int) { OnChange(); });
        }
    }
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(args);
        },
        lifetimeToken());
}

void ClippingPlaneRangeSlider::OnDestroy() {
    for (QSlider* slider : {_lower.data(), _upper.data()}) {
        if (slider != nullptr) {
            // The handlers capture `this` and have the slider itself as context object, so
            // dropping the connections from the slider to itself removes them while the slider may
            // live on.
            QObject::disconnect(slider, nullptr, slider, nullptr);
        }
    }
}

void ClippingPlaneRangeSlider::OnChange() {
    if (_silent || !_lower || !_upper) {
        return;
    }
    // The handles do not cross: the lower one stays at or below the upper one.
    if (_lower->value() > _upper->value()) {
        // Moving the handle from here would re-enter this method through valueChanged, hence the
        // flag. Dragging the lower handle too far stops it at the upper one; dragging the upper
        // one from 60 to 30 with the lower at 50 takes the lower along to 30.
        _silent = true;
        _lower->setValue(_upper->value());
        _silent = false;
    }
    const float nearDistance = FromInternalValue(_lower->value());
    const float farDistance = FromInternalValue(_upper->value());
    if (_nearDisplay) {
        _nearDisplay->setText(QString::fromStdString(UserText(nearDistance)));
    }
    if (_farDisplay) {
        _farDisplay->setText(QString::fromStdString(UserText(farDistance)));
    }
    // Silent while storing, so that the change events of these two writes do not come back as
    // handle moves. Both keys are written whichever handle moved, so a far distance stored above
    // the limit drops to the limit when the near handle is moved.
    _silent = true;
    Store(_guiState, core::ConfigKey::NearClipPlane, nearDistance);
    Store(_guiState, core::ConfigKey::FarClipPlane, farDistance);
    _silent = false;
}

void ClippingPlaneRangeSlider::OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    if (_silent) {
        return;
    }
    QSlider* slider = args.Key == core::ConfigKey::NearClipPlane  ? _lower.data()
                      : args.Key == core::ConfigKey::FarClipPlane ? _upper.data()
                                                                  : nullptr;
    if (slider == nullptr) {
        return;
    }
    // Without the flag the move would run OnChange and replace the stored distance by its rounded
    // form: at a limit of 10000, 2 gives position 141, which reads back as 1.9881.
    _silent = true;
    slider->setValue(ToInternalValue(static_cast<float>(Stored(_guiState, args.Key))));
    _silent = false;
}

// --- The widgets -------------------------------------------------------------------------------------

void CreateCameraWidgets(QWidget* parent, engine::SceneObject* object,
                         interaction::IMainCameraInterface* camera, const GuiStateSource& guiState) {
    auto* picker = new QWidget(parent);
    picker->setObjectName("CameraPositionPicker");
    auto* grid = new QGridLayout(picker);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->addWidget(new QLabel(QString::fromStdString(
                                   MenuText("LeftMenu/CameraMode/CameraPositionPicker/TXT_Camera", "Camera")),
                               picker),
                    0, 0, 1, 3);
    grid->addWidget(new QLabel(QString::fromStdString(
                                   MenuText("LeftMenu/CameraMode/CameraPositionPicker/TXT_Target", "Target")),
                               picker),
                    2, 0, 1, 3);
    static constexpr const char* kNames[] = {"CamX",       "CamY",       "CamZ",
                                             "CamTargetX", "CamTargetY", "CamTargetZ"};
    std::array<QLineEdit*, 6> inputs{};
    for (int i = 0; i < 6; ++i) {
        auto* input = new QLineEdit(picker);
        input->setObjectName(kNames[i]);
        input->setMinimumWidth(40);
        // Rows 0 and 2 hold the captions, so inputs 0 to 2 fill row 1 and inputs 3 to 5 fill row
        // 3; input 4 lands in row 3, column 1.
        grid->addWidget(input, i < 3 ? 1 : 3, i % 3);
        inputs[static_cast<std::size_t>(i)] = input;
    }
    auto* apply = new TwoLineButton(
        [] {
            return MenuText("LeftMenu/CameraMode/TT_CameraPositionPicker", "Pick camera position and target");
        },
        picker);
    apply->setObjectName("ApplyCameraPosition");
    grid->addWidget(apply, 4, 0, 1, 3);
    // `parent` must already have a layout, here and for the range panel below; layout() is null
    // without one.
    parent->layout()->addWidget(picker);
    engine::SceneObject::Create("CameraPositionPicker", object)
        ->AddComponent<CameraPositionPicker>(inputs, apply, camera, guiState);

    auto* range = new QWidget(parent);
    range->setObjectName("ClippingPlaneRangeSlider");
    range->setToolTip(
        QString::fromStdString(MenuText("LeftMenu/CameraMode/TT_ClippingPlane", "Clipping plane")));
    auto* rangeLayout = new QGridLayout(range);
    rangeLayout->setContentsMargins(0, 2, 0, 2);
    auto* lower = new QSlider(Qt::Horizontal, range);
    lower->setObjectName("NearClipPlaneSlider");
    auto* upper = new QSlider(Qt::Horizontal, range);
    upper->setObjectName("FarClipPlaneSlider");
    auto* nearDisplay = new QLabel(range);
    nearDisplay->setObjectName("NearClipPlaneDisplay");
    auto* farDisplay = new QLabel(range);
    farDisplay->setObjectName("FarClipPlaneDisplay");
    rangeLayout->addWidget(lower, 0, 0);
    rangeLayout->addWidget(nearDisplay, 0, 1);
    rangeLayout->addWidget(upper, 1, 0);
    rangeLayout->addWidget(farDisplay, 1, 1);
    parent->layout()->addWidget(range);
    // The sliders are handed over with Qt's default range; the component's Start gives them their
    // limits and positions.
    engine::SceneObject::Create("ClippingPlaneRangeSlider", object)
        ->AddComponent<ClippingPlaneRangeSlider>(lower, upper, nearDisplay, farDisplay, guiState);
}

}  // namespace qzr::shell

#include "shell/ModeSetter.h"

#include <array>
#include <utility>

#include "core/state/GuiStateHandler.h"

namespace qzr::shell {

namespace {

constexpr std::array<std::pair<core::MessageType, core::ModeType>, 9> kModeMessages{{
    {core::MessageType::SketchMode, core::ModeType::SketchMode},
    {core::MessageType::DocumentMode, core::ModeType::DocumentMode},
    {core::MessageType::DrawingMode, core::ModeType::DrawingMode},
    {core::MessageType::SorviPidMode, core::ModeType::SorviPidMode},
    {core::MessageType::WorkflowMode, core::ModeType::WorkflowsMode},
    {core::MessageType::ScreenshotMode, core::ModeType::Screenshot},
    {core::MessageType::HelpMode, core::ModeType::Help},
    {core::MessageType::PhotoMode, core::ModeType::Photo},
    {core::MessageType::DrawingSvgMode, core::ModeType::DrawingSvg},
}};

}  // namespace

ModeSetter::ModeSetter(MessagesSource messages, GuiStateSource guiState)
    : _messages(std::move(messages)), _guiState(std::move(guiState)) {}

ModeSetter::~ModeSetter() = default;

void ModeSetter::SetActiveMode(core::ModeType mode) {
    _activeMode = mode;
    UpdateGuiState();
}

void ModeSetter::SwitchMode(core::ModeType mode) {
    if (mode != _activeMode) {
        SetActiveMode(mode);
    }
}

void ModeSetter::OnModeChange(bool newState, core::ModeType menu) {
    if (!newState && menu != _activeMode) {
        return;
    }
    const core::ModeType target = newState ? menu : core::ModeType::Default3DViewer;
    if (target != _activeMode) {
        SetActiveMode(target);
    }
}

void ModeSetter::UpdateGuiState() const {
    if (core::GuiStateHandler* store = _guiState()) {
        store->Set(core::ConfigKey::Mode, _activeMode);
    }
}

void ModeSetter::Start() {
    FollowBus();
}

void ModeSetter::Update() {
    FollowBus();
    // A store that came after the mode was set learns it once.
    if (!_storePublished && _guiState() != nullptr && _bus != nullptr) {
        _storePublished = true;
        UpdateGuiState();
    }
}

void ModeSetter::FollowBus() {
    core::MessageManager* bus = _messages();
    if (bus == _bus) {
        return;
    }
    _bus = bus;
    if (bus == nullptr) {
        return;
    }
    for (const auto& [message, mode] : kModeMessages) {
        bus->Register<bool>(
            message, lifetimeToken(), core::CallbackKey{this, "ModeSetter::OnModeChange"},
            [this, mode = mode](const bool& on, const core::MessageInfo&) { OnModeChange(on, mode); });
    }
    _storePublished = _guiState() != nullptr;
    if (_activeMode != core::ModeType::Default3DViewer) {
        SetActiveMode(core::ModeType::Default3DViewer);
    } else {
        UpdateGuiState();
    }
}

void ModeSetter::OnDestroy() {
    if (_bus != nullptr && _messages() == _bus) {
        for (const auto& [message, mode] : kModeMessages) {
            _bus->Unregister(message, core::CallbackKey{this, "ModeSetter::OnModeChange"});
        }
    }
    _bus = nullptr;
}

}  // namespace qzr::shell

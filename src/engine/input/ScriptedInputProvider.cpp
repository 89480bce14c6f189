#include "engine/input/ScriptedInputProvider.h"

#include "engine/input/Input.h"

namespace qzr::engine {

ScriptedInputProvider::ScriptedInputProvider() : _previous(Input::provider()) {
    Input::setProvider(this);
}

ScriptedInputProvider::~ScriptedInputProvider() {
    if (Input::provider() == this) {
        Input::setProvider(_previous);
    }
}

void ScriptedInputProvider::TapKey(KeyCode key) {
    PressKey(key);
    ReleaseKey(key);
}

void ScriptedInputProvider::ClickMouseButton(int button) {
    PressMouseButton(button);
    ReleaseMouseButton(button);
}

void ScriptedInputProvider::SetAxis(std::string name, float value) {
    _axes[std::move(name)] = value;
}

void ScriptedInputProvider::PressButton(std::string name) {
    _buttonsNext.insert(std::move(name));
}

void ScriptedInputProvider::BeginFrame() {
    BufferedInputProvider::BeginFrame();
    _buttonsDown.swap(_buttonsNext);
    _buttonsNext.clear();
}

bool ScriptedInputProvider::GetButtonDown(std::string_view buttonName) const {
    return _buttonsDown.contains(std::string(buttonName)) || BufferedInputProvider::GetButtonDown(buttonName);
}

float ScriptedInputProvider::GetAxis(std::string_view axisName) const {
    const auto it = _axes.find(std::string(axisName));
    return it != _axes.end() ? it->second : BufferedInputProvider::GetAxis(axisName);
}

}  // namespace qzr::engine

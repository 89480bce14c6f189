#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/input/BufferedInputProvider.h"

namespace qzr::engine {

// Input written by a test: events queued for the next frame as a window would deliver them, plus axes and
// virtual buttons set by name. Installs itself as Input's provider for its lifetime.
class ScriptedInputProvider final : public BufferedInputProvider {
public:
    ScriptedInputProvider();
    ~ScriptedInputProvider() override;
    ScriptedInputProvider(const ScriptedInputProvider&) = delete;
    ScriptedInputProvider& operator=(const ScriptedInputProvider&) = delete;

    // Press and release within the same frame.
    void TapKey(KeyCode key);
    void ClickMouseButton(int button);
    // The axis keeps the value until it is set again (it overrides a built-in axis of the same name).
    void SetAxis(std::string name, float value);
    // The virtual button goes down in the next frame only.
    void PressButton(std::string name);

    void BeginFrame() override;
    bool GetButtonDown(std::string_view buttonName) const override;
    float GetAxis(std::string_view axisName) const override;

private:
    IInputProvider* _previous;
    std::unordered_map<std::string, float> _axes;
    std::unordered_set<std::string> _buttonsNext;
    std::unordered_set<std::string> _buttonsDown;
};

}  // namespace qzr::engine

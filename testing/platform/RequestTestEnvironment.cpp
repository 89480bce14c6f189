#include "testing/platform/RequestTestEnvironment.h"

#include <algorithm>
#include <thread>

#include "core/services/InstanceLocator.h"

namespace qzr::testing {

void RecordingStatusBar::ShowError(const std::string& text, double fadeSeconds) {
    ++Calls;
    LastFadeSeconds = fadeSeconds;
    std::erase(Messages, text);
    Messages.push_back(text);
}

void RecordingStatusBar::ShowMessage(const std::string& text, double) {
    std::erase(InfoMessages, text);
    InfoMessages.push_back(text);
}

void ScriptedMessageBoxes::ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                                     platform::MessageBoxResult,
                                     std::function<void(platform::MessageBoxResult)> onClosed) {
    Questions.push_back(text);
    _onClosed = std::move(onClosed);
}

void ScriptedMessageBoxes::Answer(platform::MessageBoxResult answer) {
    auto onClosed = std::exchange(_onClosed, nullptr);
    if (onClosed) {
        onClosed(answer);
    }
}

void ScriptedMessageBoxes::CloseMessage() {
    if (_openMessages.empty()) {
        return;
    }
    auto onClosed = std::move(_openMessages.front());
    _openMessages.erase(_openMessages.begin());
    if (onClosed) {
        onClosed();
    }
}

RequestTestEnvironment::RequestTestEnvironment() {
    core::InstanceLocator::RegisterInstance<platform::IStatusBar>(&StatusBar, false);
    core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&MessageBoxes, false);
}

platform::RequestHandlerFactory RequestTestEnvironment::Handlers() {
    auto services = std::make_shared<platform::RequestServices>();
    services->StatusBar = [this] { return &StatusBar; };
    services->Boxes = [this] { return &MessageBoxes; };
    services->Streaming = [this] { return Streaming; };
    services->Host = [this] { return Host; };
    return platform::RequestHandlerFactory(std::move(services));
}

bool RequestTestEnvironment::RunUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Frames.RunFrame();
        // A short rest between frames, as the program's frames have: spinning here would take a core from
        // the workers the frames wait for.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

RequestTestEnvironment::~RequestTestEnvironment() {
    core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(&MessageBoxes);
    core::InstanceLocator::UnregisterInstance<platform::IStatusBar>(&StatusBar);
}

}  // namespace qzr::testing

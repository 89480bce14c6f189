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

RequestTestEnvironment::RequestTestEnvironment() {
    core::InstanceLocator::RegisterInstance<platform::IStatusBar>(&StatusBar, false);
    core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&MessageBoxes, false);
}

bool RequestTestEnvironment::RunUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Frames.RunFrame();
        std::this_thread::yield();
    }
    return true;
}

RequestTestEnvironment::~RequestTestEnvironment() {
    core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(&MessageBoxes);
    core::InstanceLocator::UnregisterInstance<platform::IStatusBar>(&StatusBar);
}

}  // namespace qzr::testing

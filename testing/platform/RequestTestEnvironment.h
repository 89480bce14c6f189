#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestHandlerFactory.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/FrameDriver.h"
#include "testing/platform/FakeHttpTransport.h"
#include "testing/platform/ScopedHttpTransport.h"

namespace qzr::testing {

// A status bar that keeps what it was asked to show, removing equal messages as the real one does.
class RecordingStatusBar final : public platform::IStatusBar {
public:
    void ShowError(const std::string& text, double fadeSeconds) override;
    void ShowMessage(const std::string& text, double fadeSeconds) override;
    std::vector<std::string> Messages;
    // The messages that were no errors, in the same way.
    std::vector<std::string> InfoMessages;
    int Calls = 0;
    double LastFadeSeconds = 0.0;
};

// A message box service that answers every question with a scripted answer, once a test releases it.
class ScriptedMessageBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string& title, platform::MessageBoxResult preselected,
                   platform::MessageBoxResult cancelButton,
                   std::function<void(platform::MessageBoxResult)> onClosed) override;
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    // Titled messages stay open, oldest first, until the test closes them.
    void ShowMessage(const std::string& text, const std::string& title,
                     std::function<void()> onClosed) override {
        Messages.push_back({title, text});
        _openMessages.push_back(std::move(onClosed));
    }
    // Closes the oldest open titled message.
    void CloseMessage();
    std::size_t OpenMessageCount() const { return _openMessages.size(); }
    struct TitledMessage {
        std::string Title;
        std::string Text;
    };
    std::vector<TitledMessage> Messages;
    // Closes the open box with the answer.
    void Answer(platform::MessageBoxResult answer);
    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
    bool IsOpen() const { return static_cast<bool>(_onClosed); }

private:
    std::function<void(platform::MessageBoxResult)> _onClosed;
    std::vector<std::function<void()>> _openMessages;
};

// What the data-access tests share: a job executor run frame by frame, a status bar and message boxes
// registered with the service locator and captured log lines.
class RequestTestEnvironment {
public:
    RequestTestEnvironment();
    ~RequestTestEnvironment();
    RequestTestEnvironment(const RequestTestEnvironment&) = delete;
    RequestTestEnvironment& operator=(const RequestTestEnvironment&) = delete;

    // Runs frames until the condition holds, for at most `limit` of real time: worker jobs and network
    // transfers finish on their own clock, not the frames'.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::seconds limit = std::chrono::seconds(30));

    // Handlers that report to this status bar and ask these boxes, hand data-channel files to `Streaming`
    // and send HTTP(S) requests through `Host` while those are set; they look nothing up.
    platform::RequestHandlerFactory Handlers();

    core::ExecutionController Executor;
    FrameDriver Frames{Executor};
    ScopedLogCapture Log;
    RecordingStatusBar StatusBar;
    ScriptedMessageBoxes MessageBoxes;
    platform::IRenderStreamingDownload* Streaming = nullptr;
    platform::IExternalHttpHost* Host = nullptr;
};

// The environment with the fake transport in place of the real client.
class FakeRequestTestEnvironment : public RequestTestEnvironment {
public:
    std::shared_ptr<FakeHttpTransport> Transport = std::make_shared<FakeHttpTransport>();

private:
    ScopedHttpTransport _scope{Transport};
};

}  // namespace qzr::testing

#pragma once
// The streaming instance's central object: the browser clients' connections in order of arrival, which of
// them holds remote control, the streaming configuration and the instance information, the lock for one
// client, and the end of the program after the last client has gone. The media layer reports connections
// (GetConnection, RemoveConnection, ClearAll, SetSignalingStatus); everything else hears the events.
// Main thread only; its routines advance once per frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "math/types/Vector2.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IRenderStreamingDownload.h"
#include "remote/signalling/RenderStreamingConfig.h"

namespace qzr::platform {
class IFileDownloader;
}

namespace qzr::remote::signalling {
class SignalingLog;
}

namespace qzr::remote::streaming {

class RenderStreamingManager;
class RemoteBackLink;
struct RemoteKeyEventArgs;
struct RemoteTextField;
struct ReInitButtonClickEventArgs;

// One client connection. The remote input is attached once the client's input channel is open; the
// first connection of a session takes remote control as soon as it has one.
class RenderStreamingConnectionInfo {
public:
    RenderStreamingConnectionInfo(std::string id, bool connected, bool remoteControlDefault,
                                  RenderStreamingManager* manager);

    const std::string Id;
    bool Connected = false;

    bool HasRemoteInput() const { return _hasRemoteInput; }
    // Attaching takes remote control by default for the session's first connection; detaching clears it.
    void SetRemoteInput(bool attached);
    // None until the client's back link is open.
    std::shared_ptr<RemoteBackLink> BackLink;
    bool HasBackLink() const { return static_cast<bool>(BackLink); }
    bool HasCommandChannel = false;
    // The remote input, the back link and the command channel are all there.
    bool IsConnected() const { return _hasRemoteInput && HasBackLink() && HasCommandChannel; }
    // False without a remote input; writing without one is ignored. A change tells the manager.
    bool AllowRemoteControl() const { return _hasRemoteInput && _allowRemoteControl; }
    void SetAllowRemoteControl(bool allow);
    std::string ToString() const;

private:
    RenderStreamingManager* _manager;
    bool _hasRemoteInput = false;
    bool _allowRemoteControl = false;
    bool _remoteControlDefault = false;
};

class RenderStreamingManager final : public platform::IBrowserClientServices,
                                     public platform::IRenderStreamingDownload {
public:
    using ConfigPtr = std::shared_ptr<const signalling::RenderStreamingConfig>;
    struct Collaborators {
        // Ends the program at once, without asking.
        std::function<void()> CloseApplication;
        // A message in the status bar: text, marked as an error, seconds until it fades.
        std::function<void(const std::string&, bool, double)> ShowStatus;
        // The instance information's clock (lock times, idle time); none: the system clock.
        signalling::RenderStreamingInfo::Clock InfoClock;
        // An error message box (text, title) with one OK button.
        std::function<void(const std::string&, const std::string&)> ShowError;
        // A file downloader for reading the file a link names; none: such links send nothing.
        std::function<std::shared_ptr<platform::IFileDownloader>()> MakeDownloader;
        // The folder whose files a link may send to the client (the loaded model's data); none: no file.
        std::function<std::optional<std::filesystem::path>()> LinkedFilesFolder;
    };
    // The largest file a link may send to the client: it is read into memory whole.
    static constexpr std::uintmax_t MaxLinkedFileBytes = std::uintmax_t{256} << 20U;

    RenderStreamingManager(const signalling::SignalingLog& log, Collaborators collaborators);
    ~RenderStreamingManager() override;
    RenderStreamingManager(const RenderStreamingManager&) = delete;
    RenderStreamingManager& operator=(const RenderStreamingManager&) = delete;

    core::Event<> SignalingStarted;
    core::Event<> SignalingStopped;
    core::Event<const RenderStreamingConnectionInfo&> StreamingConnectionChanged;
    // (active, remoteControl): some client is connected; some client holds remote control.
    using StreamingActiveDelegate = core::Event<bool, bool>::Handler;
    // (current, previous); previous is null for the first configuration.
    using ConfigChangedDelegate = core::Event<const ConfigPtr&, const ConfigPtr&>::Handler;
    core::Event<bool, bool> StreamingActive;
    core::Event<const ConfigPtr&, const ConfigPtr&> ConfigChanged;
    // A client asks for a new resolution.
    core::Event<const ReInitButtonClickEventArgs&> ResizeApp;

    const std::vector<std::shared_ptr<RenderStreamingConnectionInfo>>& ConnectionIds() const {
        return _connections;
    }
    bool UseBrowserClientIO() const override { return _info.IsInUse(); }
    bool IsStreamingOnly() const override { return _config && _config->AutoConnect; }
    bool HasRemoteControl() const override;
    const ConfigPtr& Config() const { return _config; }
    // Refused (with a warning) while a client is connected; the same configuration again does nothing.
    void SetConfig(ConfigPtr config);
    signalling::RenderStreamingInfo& Info() { return _info; }
    const signalling::RenderStreamingInfo& Info() const { return _info; }

    bool HasConnection(const std::string& id) const;
    RenderStreamingConnectionInfo& GetConnection(const std::string& id);
    void RemoveConnection(const std::string& id);
    void ClearAll();
    void SetSignalingStatus(bool connected);

    void NotifyRemoteControlChange(const std::string& id, bool allowRemoteControl);
    void HandOverRemoteControl(const std::string& id);
    void RequestRemoteControl(const std::string& connectionId);
    void ForceResizeApp(const ReInitButtonClickEventArgs& eventArgs) { ResizeApp.Invoke(eventArgs); }
    // The local user takes control back.
    void ForceLocalInput();
    // The browser-client services go to the controlling connection (the first that holds remote control)
    // over its back link; without one they decline. Only web and mail links are sent to a client to open;
    // a link to a file of the loaded model's data sends the file's content as a download instead (other
    // files of this machine are not the client's to read).
    bool HandleOpenUrl(const std::string& url) override;
    bool HandleMailTo(const std::string& mailtoUrl, const std::string& body) override;
    // With uploads blocked the user sees why and the callback gets the error (once, after the box).
    void ProcessUploadFromClient(std::vector<std::string> extensions, FileSelected onFileSelected) override;
    void ProcessDownloadToClient(const std::string& fileName, std::vector<std::uint8_t> data) override;
    // A file saved for the client (a written browser-client request): from any thread, sent on the main
    // thread at its next step under the request's file name.
    void DownloadToClient(const platform::RequestPath& path) override;

    // An empty or missing id unlocks; a lock lasts 40 s unless renewed.
    void SetLockForClient(const std::optional<std::string>& streamingClientId);

    // How the program ends after the last client has gone; the window hands it in.
    void SetCloseApplication(std::function<void()> close) { _collaborators.CloseApplication = std::move(close); }
    // How the window takes a client's new resolution (width, height in pixels), within the display; the
    // window hands it in.
    std::function<void(std::int32_t, std::int32_t)> ResizeWindow;
    // Where the clients' text keys go: the focused text field of the window; the window hands it in.
    std::function<void(const RemoteKeyEventArgs&)> TypeIntoFocusedField;
    // The window's text field at a point of the view (pixels from the bottom left); the window hands it in.
    std::function<std::optional<RemoteTextField>(math::types::Vector2)> FindTextField;

    // Stops the routines this manager started.
    void Stop();

private:
    void SetStreamingActive(bool active, bool remoteControl);
    RenderStreamingConnectionInfo* Find(const std::string& id) const;
    // The back link of the first connection holding remote control; none without one.
    RemoteBackLink* ControllingBackLink() const;
    core::Routine Terminate();
    core::Routine WatchBlockedStatus();
    core::Routine ImportLinkedFile(std::string url);
    bool IsInsideLinkedFilesFolder(const std::filesystem::path& file) const;

    const signalling::SignalingLog& _log;
    Collaborators _collaborators;
    std::vector<std::shared_ptr<RenderStreamingConnectionInfo>> _connections;
    ConfigPtr _config;
    std::optional<std::string> _streamingClientId;
    signalling::RenderStreamingInfo _info;
    std::vector<core::RoutineHandle> _routines;
    // Jobs queued from other threads run only while this lives.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace qzr::remote::streaming

/*
 * Keeps the list of connected browser clients and decides which of them may control the program.
 * Changes to that list or to control pass through SetStreamingActive, which updates _info and
 * raises StreamingActive; StreamingConnectionChanged then reports the single connection. Links,
 * mails, uploads and downloads go to the back link of the client holding control, downloads from
 * workers by way of the main thread. Waiting work (file import, delayed shutdown, lock watch) runs
 * as routines whose handles gather in _routines until Stop. A new configuration is taken only
 * while streaming is not in use.
 */
#include "remote/streaming/RenderStreamingManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/uri/Uri.h"

#include "core/text/Format.h"
#include "core/time/Time.h"
#include "remote/signalling/MainThreadCall.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"

namespace qzr::remote::streaming {

// remoteControlDefault is merely stored here: control is granted later, when SetRemoteInput
// attaches an input. The manager pointer may be null, in which case changes of control are not
// reported.
RenderStreamingConnectionInfo::RenderStreamingConnectionInfo(std::string id, bool connected,
                                                             bool remoteControlDefault,
                                                             RenderStreamingManager* manager)
    : Id(std::move(id)),
      Connected(connected),
      _manager(manager),
      _remoteControlDefault(remoteControlDefault) {}

void RenderStreamingConnectionInfo::SetRemoteInput(bool attached) {
    if (attached == _hasRemoteInput) {
        return;
    }
    // Must be set before SetAllowRemoteControl below, which ignores calls for a connection without
    // remote input.
    _hasRemoteInput = attached;
    if (attached) {
        // Starting from false makes a default of true count as a change, so the manager is
        // notified; with a default of false nothing is raised.
        _allowRemoteControl = false;
        SetAllowRemoteControl(_remoteControlDefault);
    } else {
        // Control is dropped here without telling the manager, unlike a withdrawal through
        // SetAllowRemoteControl.
        _allowRemoteControl = false;
    }
}

// Repeating the current value ends here, so listeners hear of real changes only and a handler that
// sets the same value again causes no endless loop.
void RenderStreamingConnectionInfo::SetAllowRemoteControl(bool allow) {
    if (!_hasRemoteInput || allow == _allowRemoteControl) {
        return;
    }
    _allowRemoteControl = allow;
    // The flag is already changed at this point, because the manager works out the overall state
    // by asking the connections again. It looks this one up by Id, so it must be in the manager's
    // list by then.
    if (_manager != nullptr) {
        _manager->NotifyRemoteControlChange(Id, allow);
    }
}

std::string RenderStreamingConnectionInfo::ToString() const {
    return core::Format("Connection {0} = {1}; RemoteControl = {2}", Id, Connected, AllowRemoteControl());
}

// InfoClock is read from the member because the parameter has already been moved from;
// _collaborators must therefore stay declared before _info.
RenderStreamingManager::RenderStreamingManager(const signalling::SignalingLog& log,
                                               Collaborators collaborators)
    : _log(log), _collaborators(std::move(collaborators)), _info(log, _collaborators.InfoClock) {}

// The routines go on using this object whenever they resume, so they are stopped before its
// members go.
RenderStreamingManager::~RenderStreamingManager() {
    Stop();
}

void RenderStreamingManager::Stop() {
    for (const core::RoutineHandle handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
    _routines.clear();
}

bool RenderStreamingManager::HasRemoteControl() const {
    return std::any_of(_connections.begin(), _connections.end(),
                       [](const auto& connection) { return connection->AllowRemoteControl(); });
}

// Gives the first controlling connection in order of joining. Null has two meanings: no client
// holds control, or the one that does has no back link; callers that must tell them apart ask
// HasRemoteControl first.
RemoteBackLink* RenderStreamingManager::ControllingBackLink() const {
    for (const auto& connection : _connections) {
        if (connection->AllowRemoteControl()) {
            return connection->BackLink.get();
        }
    }
    return nullptr;
}

// True means that the link belongs to a remote client, even if it could not be delivered; false
// means that no client holds control and the link is still the caller's to open.
bool RenderStreamingManager::HandleOpenUrl(const std::string& url) {
    if (!HasRemoteControl()) {
        return false;
    }
    RemoteBackLink* backLink = ControllingBackLink();
    if (backLink == nullptr) {
        _log.Warning("The browser client holding remote control has no back link; " + url + " was not sent");
    } else if (!backLink->TrySendOpenUrlMessage(url)) {
        // The client's browser opens web and mail links only; a file of this machine goes to it as a
        // download.
        _routines.push_back(core::ExecutionController::StartRoutine(ImportLinkedFile(url)));
    }
    return true;
}

// Decides which local files may go to a browser. Without a configured folder, or when either path
// cannot be resolved, the answer is no.
bool RenderStreamingManager::IsInsideLinkedFilesFolder(const std::filesystem::path& file) const {
    const std::optional<std::filesystem::path> folder =
        _collaborators.LinkedFilesFolder ? _collaborators.LinkedFilesFolder() : std::nullopt;
    if (!folder || folder->empty()) {
        return false;
    }
    // Both with their links followed and their ".." resolved: the file itself must lie inside.
    std::error_code error;
    // canonical fails for a path that does not exist, so a missing folder or file ends in a
    // refusal rather than an exception.
    const std::filesystem::path root = std::filesystem::canonical(*folder, error);
    if (error) {
        return false;
    }
    const std::filesystem::path target = std::filesystem::canonical(file, error);
    if (error || !std::filesystem::is_regular_file(target, error)) {
        return false;
    }
    // Compares whole path components, not characters. With the root /models/a, the file
    // /models/a/x.pdf uses up the root and passes, while /models/ab/x.pdf differs at "a" against
    // "ab" and is refused, though its text starts the same.
    const auto [inRoot, inTarget] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return inRoot == root.end() && inTarget != target.end();
}

// The url is taken by value since the routine outlives the call that started it; a reference could
// dangle after the first wait.
core::Routine RenderStreamingManager::ImportLinkedFile(std::string url) {
    const std::optional<shared::Uri> uri = shared::Uri::TryParse(url);
    if (!uri || !uri->IsFile() || uri->IsUnc()) {
        _log.Warning(url + " seems to be no file");
        co_return;
    }
    const std::filesystem::path local = uri->LocalPath();
    if (!IsInsideLinkedFilesFolder(local)) {
        _log.Warning("Could not load local file data at " + url +
                     ": only files of the loaded model are sent to a browser client");
        co_return;
    }
    std::error_code error;
    // Asked before the download begins, so that a file over the limit is not read into memory
    // first. A file of exactly MaxLinkedFileBytes still passes.
    const std::uintmax_t size = std::filesystem::file_size(local, error);
    if (!error && size > MaxLinkedFileBytes) {
        _log.Warning(
            core::Format("Could not load local file data at {0}: the file has {1} bytes, more than the {2} "
                         "a browser client is sent",
                         url, size, MaxLinkedFileBytes));
        co_return;
    }
    std::shared_ptr<platform::IFileDownloader> downloader =
        _collaborators.MakeDownloader ? _collaborators.MakeDownloader() : nullptr;
    if (!downloader) {
        _log.Warning("Could not load local file data at " + url + ": files cannot be read here");
        co_return;
    }
    auto request = std::make_shared<platform::RequestPath>(url);
    downloader->Init(request);
    // The raw pointer in the condition stays valid because the routine's own shared pointer holds
    // the downloader across the wait.
    co_yield core::WaitUntil{[d = downloader.get()] { return d->IsDone(); }};
    if (const auto failure = downloader->ErrorMessage()) {
        _log.Warning("Could not load local file data at " + url + ": " + *failure);
        co_return;
    }
    const shared::ChunkedData bytes = downloader->Buffer();
    std::vector<std::uint8_t> data = bytes ? bytes->ToArray() : std::vector<std::uint8_t>();
    // An empty file ends here too, as it cannot be told from a read without data.
    if (data.empty()) {
        _log.Warning("No data found at " + url);
        co_return;
    }
    // Only the file's name goes along, not its folder on this machine. Control may have changed
    // hands during the wait; the client holding it now receives the file.
    ProcessDownloadToClient(local.filename().string(), std::move(data));
}

// The data and the name are copied out of the path here, so the posted call does not depend on the
// caller's object. The path's own file name wins; the suggested one fills in when it is empty.
void RenderStreamingManager::DownloadToClient(const platform::RequestPath& path) {
    std::vector<std::uint8_t> data;
    if (path.HttpRequestOptions && path.HttpRequestOptions->Data) {
        data.assign(path.HttpRequestOptions->Data->begin(), path.HttpRequestOptions->Data->end());
    }
    std::string name = path.FileName();
    if (name.empty() && path.SuggestedFileName) {
        name = *path.SuggestedFileName;
    }
    // Called on workers: the live executor takes the call to the main thread, if there still is one.
    const std::string shown = name;
    if (!core::ExecutionController::Post(std::make_shared<signalling::MainThreadCall>(
            [this, alive = std::weak_ptr<int>(_alive), name = std::move(name), data = std::move(data)] {
                if (!alive.expired()) {
                    ProcessDownloadToClient(name, data);
                }
            }))) {
        _log.Warning("The file " + shown + " cannot be sent to the browser client now");
    }
}

// As with HandleOpenUrl, true means that a remote client is responsible for the mail, not that it
// was sent.
bool RenderStreamingManager::HandleMailTo(const std::string& mailtoUrl, const std::string& body) {
    if (!HasRemoteControl()) {
        return false;
    }
    RemoteBackLink* backLink = ControllingBackLink();
    if (backLink == nullptr) {
        // The length is checked first because the comparison reads seven characters, the length of
        // "mailto:". Capitals in the link make no difference, so "MailTo:" passes.
        _log.Warning("The browser client holding remote control has no back link; the mail was not sent");
    } else if (mailtoUrl.size() < 7 || !std::equal(mailtoUrl.begin(), mailtoUrl.begin() + 7, "mailto:",
                                                   [](char a, char b) { return std::tolower(a) == b; })) {
        _log.Warning(mailtoUrl + " is no mail link; it was not sent to the browser client");
    } else {
        backLink->TrySendMailtoMessage(mailtoUrl, body);
    }
    return true;
}

void RenderStreamingManager::ProcessUploadFromClient(std::vector<std::string> extensions,
                                                     FileSelected onFileSelected) {
    RemoteBackLink* backLink = ControllingBackLink();
    if (backLink == nullptr) {
        return;
    }
    if (_config && _config->BlockClientUploads) {
        const std::string message = "Uploads from browser clients are not allowed";
        if (_collaborators.ShowError) {
            _collaborators.ShowError(message, "Error");
        }
        // The callback is answered with no file and the message, so that whoever waits for the
        // selection learns of the refusal.
        if (onFileSelected) {
            onFileSelected(std::nullopt, std::nullopt, message);
        }
        return;
    }
    backLink->SendUploadRequestMessage(std::move(extensions), std::move(onFileSelected));
}

// Both ways of sending a file, DownloadToClient and ImportLinkedFile, end here, so the
// configuration's block on downloads holds for both.
void RenderStreamingManager::ProcessDownloadToClient(const std::string& fileName,
                                                     std::vector<std::uint8_t> data) {
    RemoteBackLink* backLink = ControllingBackLink();
    if (backLink == nullptr) {
        return;
    }
    if (_config && _config->BlockClientDownloads) {
        if (_collaborators.ShowError) {
            _collaborators.ShowError("Downloads to browser clients are not allowed", "Error");
        }
        return;
    }
    ClientDownload download;
    download.FileName = fileName;
    download.Data = std::move(data);
    backLink->SendDownloadMessage(download);
}

void RenderStreamingManager::SetConfig(ConfigPtr config) {
    // Compares pointers, not contents: a new object with equal values counts as a change and
    // raises ConfigChanged.
    if (config == _config) {
        return;
    }
    // A refused configuration is not kept for later; it has to be set again once streaming is no
    // longer in use.
    if (_info.IsInUse()) {
        _log.Warning(
            "Rejecting config update for render streaming because there active connections were found");
        return;
    }
    ConfigPtr previous = std::move(_config);
    _config = std::move(config);
    // A null configuration is accepted: _info keeps what it had, and the listeners receive null as
    // the current one.
    if (_config) {
        _info.UpdateFromConfig(*_config);
    }
    ConfigChanged.Invoke(_config, previous);
}

RenderStreamingConnectionInfo* RenderStreamingManager::Find(const std::string& id) const {
    for (const auto& connection : _connections) {
        if (connection->Id == id) {
            return connection.get();
        }
    }
    return nullptr;
}

bool RenderStreamingManager::HasConnection(const std::string& id) const {
    return Find(id) != nullptr;
}

// Finds or adds. The first client to join an empty list gets control by default once its input is
// attached, later ones do not; when all have left, the next one counts as first again. The
// returned reference survives further additions, as the list holds pointers.
RenderStreamingConnectionInfo& RenderStreamingManager::GetConnection(const std::string& id) {
    if (RenderStreamingConnectionInfo* found = Find(id)) {
        return *found;
    }
    const bool first = _connections.empty();
    _connections.push_back(std::make_shared<RenderStreamingConnectionInfo>(id, true, first, this));
    RenderStreamingConnectionInfo& added = *_connections.back();
    if (first) {
        SetStreamingActive(true, added.AllowRemoteControl());
    }
    return added;
}

void RenderStreamingManager::RemoveConnection(const std::string& id) {
    const auto at = std::find_if(_connections.begin(), _connections.end(),
                                 [&id](const auto& connection) { return connection->Id == id; });
    if (at == _connections.end()) {
        return;
    }
    // Holds the connection beyond the erase, since the event at the end still passes it on.
    std::shared_ptr<RenderStreamingConnectionInfo> removed = *at;
    removed->Connected = false;
    // The two answers differ only if the removed client was the one in control. If A controls and
    // B watches, removing A gives true then false, and control moves to B or is reported lost;
    // removing B gives true twice and StreamingActive is not raised.
    const bool before = HasRemoteControl();
    _connections.erase(at);
    const bool after = HasRemoteControl();
    if (_connections.empty()) {
        SetStreamingActive(false, false);
        if (_config && _config->QuitAfterDisconnect) {
            _routines.push_back(core::ExecutionController::StartRoutine(Terminate()));
        }
    } else if (before != after) {
        if (_config && _config->AllowScreenSharing) {
            HandOverRemoteControl(_connections.front()->Id);
        } else {
            SetStreamingActive(true, after);
        }
    }
    // Raised after the erase, so a listener that asks HasConnection for this id gets false.
    StreamingConnectionChanged.Invoke(*removed);
}

void RenderStreamingManager::ClearAll() {
    if (_connections.empty()) {
        return;
    }
    // A copy, so that a listener may change the list during the loop. Here the events come before
    // the list is emptied, and unlike RemoveConnection no shutdown is started.
    const auto connections = _connections;
    for (const auto& connection : connections) {
        connection->Connected = false;
        StreamingConnectionChanged.Invoke(*connection);
    }
    _connections.clear();
    SetStreamingActive(false, false);
}

void RenderStreamingManager::SetSignalingStatus(bool connected) {
    if (!connected) {
        _info.HasSignalingConnection = false;
        SignalingStopped.Invoke();
        return;
    }
    // Applies a lock that SetLockForClient noted while there was no signalling connection. It must
    // run before the flag below is set, as it acts only on the change from unconnected to
    // connected, and the reset keeps it from being applied twice.
    if (!_info.HasSignalingConnection && _streamingClientId && !_streamingClientId->empty()) {
        _info.SetBlocked(_streamingClientId, true);
        _streamingClientId.reset();
    }
    _info.HasSignalingConnection = true;
    SignalingStarted.Invoke();
}

void RenderStreamingManager::NotifyRemoteControlChange(const std::string& id, bool allowRemoteControl) {
    RenderStreamingConnectionInfo* connection = Find(id);
    if (connection == nullptr) {
        _log.Warning("No connection info found for ID " + id);
        return;
    }
    _log.Debug(core::Format("{0} remote control: {1}", id, allowRemoteControl));
    // Reports whether any client holds control, not this one's new value. In a handover from A to
    // B the listeners first hear false, when A gives it up, then true, when B gets it.
    SetStreamingActive(true, HasRemoteControl());
    StreamingConnectionChanged.Invoke(*connection);
}

// Control is taken from the others before it is granted, so two clients do not hold it at once
// during the change.
void RenderStreamingManager::HandOverRemoteControl(const std::string& id) {
    // Each withdrawal raises events whose listeners may alter the list, so the loop runs on a copy
    // and the target is looked up afresh afterwards.
    const auto connections = _connections;
    for (const auto& connection : connections) {
        if (connection->Id != id && connection->AllowRemoteControl()) {
            connection->SetAllowRemoteControl(false);
        }
    }
    if (RenderStreamingConnectionInfo* target = Find(id); target != nullptr && target->HasRemoteInput()) {
        target->SetAllowRemoteControl(true);
    }
}

void RenderStreamingManager::RequestRemoteControl(const std::string& connectionId) {
    if (HasConnection(connectionId)) {
        HandOverRemoteControl(connectionId);
    }
}

void RenderStreamingManager::ForceLocalInput() {
    const auto connections = _connections;
    for (const auto& connection : connections) {
        if (connection->AllowRemoteControl()) {
            connection->SetAllowRemoteControl(false);
        }
    }
    SetStreamingActive(true, false);
}

// A null or empty id lifts the lock. Without a signalling connection the id is also remembered,
// and SetSignalingStatus sets the lock again on connecting.
void RenderStreamingManager::SetLockForClient(const std::optional<std::string>& streamingClientId) {
    const bool blocked = streamingClientId && !streamingClientId->empty();
    _info.SetBlocked(streamingClientId, blocked);
    if (!_info.HasSignalingConnection) {
        _streamingClientId = streamingClientId;
    }
    _routines.push_back(core::ExecutionController::StartRoutine(WatchBlockedStatus()));
}

// _info is updated before the event, so listeners that read it see the new state. Without a
// configuration the default value of QuitAfterDisconnect applies.
void RenderStreamingManager::SetStreamingActive(bool active, bool remoteControl) {
    _info.SetIsInUse(active);
    _info.IsAbandoned =
        _config ? _config->QuitAfterDisconnect : signalling::RenderStreamingConfig{}.QuitAfterDisconnect;
    StreamingActive.Invoke(active, remoteControl);
}

// Closes the program once the delay has passed with nobody connected. The delay is in milliseconds
// and the clock in seconds: with 5000, the loop ends when five seconds have gone by. With 0, or no
// configuration, it does not wait at all.
core::Routine RenderStreamingManager::Terminate() {
    const double start = core::Time::RealtimeSinceStartup();
    const int delay = _config ? _config->QuitAfterDisconnectDelay : 0;
    const std::string starting = core::Format("Initiating shut down in {0} milliseconds", delay);
    _log.Warning(starting);
    if (_collaborators.ShowStatus) {
        _collaborators.ShowStatus(starting, true, 10.0);
    }
    while ((core::Time::RealtimeSinceStartup() - start) * 1000.0 < delay) {
        co_yield nullptr;
    }
    // Looked at again after the wait, because a client may have joined in the meantime; that calls
    // the shutdown off.
    if (!_connections.empty()) {
        const std::string aborted = core::Format("Shutdown aborted due to {0} active connections.",
                                                 static_cast<int>(_connections.size()));
        if (_collaborators.ShowStatus) {
            _collaborators.ShowStatus(aborted, false, 10.0);
        }
        _log.Debug(aborted);
        co_return;
    }
    if (_collaborators.CloseApplication) {
        _collaborators.CloseApplication();
    }
}

// Runs while a client id is set in _info and ends by itself at the first look that finds it gone.
// The id is tested before each wait, so a call that lifts the lock can end at once.
core::Routine RenderStreamingManager::WatchBlockedStatus() {
    while (_info.ClientId && !_info.ClientId->empty()) {
        co_yield core::WaitForSeconds{40.5};
        _info.CheckBlockedStatus();
    }
}

}  // namespace qzr::remote::streaming

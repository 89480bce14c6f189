#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJsonFwd.h"

namespace qzr::platform {
class IBackchannel;
}

namespace qzr::remote {

namespace signalling {
class SignalingLog;
class SignalingSession;
}  // namespace signalling

/// The services of the remote library, created with their collaborators by `InstallRemote`.
struct RemoteServices {
    /// The signalling side's log; it hands everything on to the program's log.
    std::shared_ptr<signalling::SignalingLog> SignalingLog;
    /// Carries the signalling and identity requests (the program's own downloads).
    std::shared_ptr<platform::IBackchannel> Backchannel;
    /// The streaming instance's signalling session, once the configuration asked for one.
    std::shared_ptr<signalling::SignalingSession> Session;
    core::RoutineHandle SessionRoutine;

    /// Stops the session's routine and drops the session's connection.
    void Uninstall();
};

/// Creates the remote library's services; the start-up calls it once and keeps what it returns.
RemoteServices InstallRemote();

/// Makes this program a render-streaming instance when the configuration's "RenderStreaming" setting
/// names a signalling service ("UrlSignaling"): it signs in, connects and creates its session (under the
/// instance id of the command line, when given). A setting that cannot be read is logged and changes
/// nothing. Main thread, with the job executor running.
///
/// `runApiCommand` is the command entry of the external API (a JSON command message), called on the main
/// thread for each command the signalling hub pushes, and only when the setting's
/// "AllowRemoteApiCommands" is on; otherwise such commands are refused and logged.
void StartRenderStreaming(RemoteServices& services, const std::optional<core::OrderedJson>& setting,
                          std::function<void(const std::string& command)> runApiCommand = {});

}  // namespace qzr::remote

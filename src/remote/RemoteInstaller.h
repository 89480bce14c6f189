#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json/OrderedJsonFwd.h"
#include "remote/streaming/DataChannels.h"

namespace qzr::platform {
class IBackchannel;
}

namespace qzr::remote {

namespace signalling {
class SignalingLog;
}  // namespace signalling

namespace streaming {
class RenderStreamingFactory;
class RenderStreamingManager;
}  // namespace streaming

/// The services of the remote library, created with their collaborators by `InstallRemote`.
struct RemoteServices {
    /// The signalling side's log; it hands everything on to the program's log.
    std::shared_ptr<signalling::SignalingLog> SignalingLog;
    /// Carries the signalling and identity requests (the program's own downloads).
    std::shared_ptr<platform::IBackchannel> Backchannel;
    /// The streaming instance's connections, configuration and instance information; registered in the
    /// service locator for the whole run.
    std::shared_ptr<streaming::RenderStreamingManager> Manager;
    /// Makes the streaming (signalling session, video streams, frame capture) once a configuration names a
    /// signalling service.
    std::shared_ptr<streaming::RenderStreamingFactory> Factory;

    /// Ends the streaming and the manager's routines.
    void Uninstall();
};

/// Creates the remote library's services; the start-up calls it once and keeps what it returns.
RemoteServices InstallRemote();

/// Makes this program a render-streaming instance when the configuration's "RenderStreaming" setting
/// names a signalling service ("UrlSignaling"): the manager takes the configuration, and the streaming
/// set-up signs in, connects and creates its session (under the instance id of the command line, when
/// given), answers the browsers' offers with the rendered picture as video. A setting that cannot be read
/// is logged and changes nothing. Main thread, with the job executor running.
///
/// `runApiCommand` is the command entry of the external API (a JSON command message), called on the main
/// thread for each command the signalling hub pushes, and only when the setting's
/// "AllowRemoteApiCommands" is on; otherwise such commands are refused and logged.
void StartRenderStreaming(RemoteServices& services, const std::optional<core::OrderedJson>& setting,
                          streaming::RemoteApiCommandEntry runApiCommand = {});

}  // namespace qzr::remote

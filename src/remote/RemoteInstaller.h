#pragma once

namespace qzr::remote {

/// The services of the remote library, created with their collaborators by `InstallRemote`.
struct RemoteServices {};

/// Creates the remote library's services; the start-up calls it once and keeps what it returns.
RemoteServices InstallRemote();

}  // namespace qzr::remote

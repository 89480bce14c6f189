#pragma once

namespace qzr::platform {

class RequestPath;

// Sends a file to the remote client in control of a render-streaming session; the streaming manager
// registers itself under this interface. Does nothing when no client is in control. Runs on a worker
// thread and raises its failures.
class IRenderStreamingDownload {
public:
    virtual ~IRenderStreamingDownload() = default;
    virtual void DownloadToClient(const RequestPath& path) = 0;
};

}  // namespace qzr::platform

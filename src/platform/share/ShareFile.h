#pragma once

#include <functional>
#include <string>

namespace qzr::platform {

class IFileDownloader;

// Hands a finished file to the system's share function. Linux desktops have no share sheet, so the
// default opens the folder that holds the file in the file manager; the app or a test may install
// another sink.
class ShareFile {
public:
    using Sink = std::function<void(const std::string& localPath)>;

    // A request that ended with an error is not shared: the reason goes to the error log.
    static void Share(const IFileDownloader& finishedRequest);
    // The path or file URL of a file to share (a leading "file://" is removed).
    static void Share(const std::string& url);

    static void SetSink(Sink sink);
    static void ResetSink();

    // The default sink: opens the containing folder with xdg-open, without a shell, so the path can
    // never be read as a command.
    static void OpenContainingFolder(const std::string& localPath);
};

}  // namespace qzr::platform

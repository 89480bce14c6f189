#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qzr::platform {

// What a desktop does locally, done for the browser client that holds remote control of a streaming
// instance: opening a web link or a mail, choosing a file to open, saving a file. The streaming library
// registers it in the locator; while no client holds control every call declines (returns false or does
// nothing) and the caller goes on with the desktop's own way. Main thread only.
class IBrowserClientServices {
public:
    // File name, bytes, or the error; called once per request.
    using FileSelected =
        std::function<void(std::optional<std::string> fileName, std::optional<std::vector<std::uint8_t>> data,
                           std::optional<std::string> error)>;

    virtual ~IBrowserClientServices() = default;
    // Some browser client holds remote control.
    virtual bool HasRemoteControl() const = 0;
    // Some browser client is connected: files are chosen and saved on the client's side.
    virtual bool UseBrowserClientIO() const = 0;
    // The instance only serves browser clients: quitting asks the local user nothing.
    virtual bool IsStreamingOnly() const = 0;
    // True when the controlling client took the link.
    virtual bool HandleOpenUrl(const std::string& url) = 0;
    // True when the controlling client took the mail (address, subject and body).
    virtual bool HandleMailTo(const std::string& mailtoUrl, const std::string& body) = 0;
    // Asks the controlling client for a file with one of the extensions; nothing without one.
    virtual void ProcessUploadFromClient(std::vector<std::string> extensions, FileSelected onFileSelected) = 0;
    // Sends the file to the controlling client; nothing without one.
    virtual void ProcessDownloadToClient(const std::string& fileName, std::vector<std::uint8_t> data) = 0;
};

}  // namespace qzr::platform

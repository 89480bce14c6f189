/*
 * Passes the file chooser's open requests to the controlling browser client and turns the client's
 * optional results into the plain strings that the chooser's callback takes. Whether a client has
 * control is asked of the services at each call, so a change takes effect at once. The services
 * are held by reference and must outlive this object.
 */
#include "remote/ui/BrowserClientFileIO.h"

#include <memory>
#include <utility>

#include "platform/IBrowserClientServices.h"

namespace qzr::remote::ui {

BrowserClientFileIO::BrowserClientFileIO(platform::IBrowserClientServices& services,
                                         std::filesystem::path cacheFolder)
    : _services(services), _cacheFolder(std::move(cacheFolder)) {}

bool BrowserClientFileIO::UseBrowserClientIO() const {
    return _services.HasRemoteControl();
}

std::vector<std::string> BrowserClientFileIO::ClientExtensions(const std::string& extensions) {
    std::vector<std::string> list;
    std::string current;
    const auto take = [&] {
        // Strips every leading dot before one is put back, so "pdf" and "..pdf" both give ".pdf",
        // while a lone dot or the gap between two separators adds nothing.
        while (!current.empty() && current.front() == '.') {
            current.erase(current.begin());
        }
        if (!current.empty()) {
            list.push_back("." + current);
        }
        current.clear();
    };
    for (const char c : extensions) {
        if (c == '|' || c == ',' || c == ';' || c == ' ' || c == '\t') {
            take();
        } else {
            current += c;
        }
    }
    // The last extension has no separator after it.
    take();
    return list;
}

void BrowserClientFileIO::ProcessUploadFromClient(const std::string& extensions, UploadAnswer answer) {
    // Control may have been lost since the chooser asked, so it is checked again; the refusal is
    // answered before this returns.
    if (!_services.HasRemoteControl()) {
        if (answer) {
            answer({}, {}, "No browser client holds remote control");
        }
        return;
    }
    _services.ProcessUploadFromClient(
        ClientExtensions(extensions),
        [answer = std::move(answer)](std::optional<std::string> fileName,
                                     std::optional<std::vector<std::uint8_t>> data,
                                     std::optional<std::string> error) {
            if (!answer) {
                return;
            }
            std::string content;
            if (data) {
                content.assign(data->begin(), data->end());
            }
            // An empty error means that both name and data came. An empty file counts as sent,
            // since its data is present with no bytes.
            answer(fileName.value_or(""), content,
                   error.value_or(fileName && data ? std::string() : std::string("The client sent no file")));
        });
}

}  // namespace qzr::remote::ui

#pragma once

// The file chooser's road to the streaming client's own file dialogs: while a browser client holds
// remote control of the instance, opening a file asks the client for one (it uploads it) and a saved
// file goes to the client as a download (the chooser names it in a folder of this instance; nothing is
// written there). Without a controlling client the chooser shows its own dialog.

#include <filesystem>
#include <string>
#include <vector>

#include "shell/ui/FileChooserManager.h"

namespace qzr::platform {
class IBrowserClientServices;
}

namespace qzr::remote::ui {

class BrowserClientFileIO final : public shell::IBrowserClientFileIO {
public:
    BrowserClientFileIO(platform::IBrowserClientServices& services, std::filesystem::path cacheFolder);

    bool UseBrowserClientIO() const override;
    // `extensions` as the chooser has them ("xlsx|json"); the client is asked for ".xlsx", ".json".
    void ProcessUploadFromClient(const std::string& extensions, UploadAnswer answer) override;
    std::string TemporaryCachePath() const override { return _cacheFolder.string(); }

    static std::vector<std::string> ClientExtensions(const std::string& extensions);

private:
    platform::IBrowserClientServices& _services;
    std::filesystem::path _cacheFolder;
};

}  // namespace qzr::remote::ui

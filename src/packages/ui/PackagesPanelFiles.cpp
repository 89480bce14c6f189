// The packages panel's file commands: loading package files (asked for, or the model's default ones)
// and saving all packages to a file.
#include <QPointer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "packages/PackagesIOManager.h"
#include "packages/ui/PackagesPanel.h"
#include "platform/access/IFileDownloader.h"
#include "platform/download/PackageFileFetch.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::packages {

namespace {

using TreeTexts = shell::ScriptLocalization::UIScripts_Packages_PackagesTreeView;
using SaveTexts = shell::ScriptLocalization::RightMenu_Package_Buttons;
using Own = shell::ScriptLocalization::Packages_PackagesPanel;

// Puts `value` in place of the first `key` only; a text without the key comes back unchanged. The
// inserted value is not searched again, so a path that itself contains "{0}" stays as it is.
std::string Replace(std::string text, std::string_view key, const std::string& value) {
    if (const auto at = text.find(key); at != std::string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

void PackagesPanel::LoadPackages() {
    // Without a window there is no chooser, and the command ends without a message.
    auto* files = FileChooser();
    if (files == nullptr) {
        return;
    }
    try {
        // A browser client in control gives its upload instead, read from a temporary file.
        files->ShowWithClientRoute(
            shell::OpenSaveEnum::Open, "xlsx|json",
            shell::FileChooserManager::StringCallback(
                [alive = QPointer<PackagesPanel>(this)](const std::string& path) {
                    // The answer may come after the panel is gone. `QPointer` turns null when the
                    // widget is destroyed, so the late answer is dropped instead of reaching a
                    // dead panel.
                    if (alive != nullptr) {
                        alive->LoadFile(path);
                    }
                }),
            shell::FileChooserManager::PathCallback(
                [alive = QPointer<PackagesPanel>(this)](const platform::RequestPath& upload) {
                    // The panel is tested inside the inner callback, when the path arrives, and
                    // not when the upload is handed over.
                    shell::ReadForClient(upload, [alive](const std::string& path) {
                        if (alive != nullptr) {
                            alive->LoadFile(path);
                        }
                    });
                }));
    } catch (const base::InvalidOperationError& error) {
        // A chooser that throws this error costs only a log entry; the user sees no message box.
        core::Logger().LogWarning(error.what());
    }
}

bool PackagesPanel::LoadFile(const std::string& path, std::string* error) {
    // The name is checked before the file is opened, so an unknown extension is reported as
    // unsupported even when no such file exists.
    if (PackagesIOManager::FormatOf(path) == PackagesIOManager::Format::None) {
        const std::string message = Replace(Own::TXT_UnsupportedFile(), "{0}", path);
        if (error != nullptr) {
            *error = message;
        }
        ShowError(message);
        return false;
    }
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The input stream is tested, not `text`: copying an empty file sets the fail bit of `text`
    // only, so an empty file still goes on to the reader, while a file that could not be opened
    // stops here.
    if (!in) {
        const std::string message = Replace(Own::TXT_CannotRead(), "{0}", path);
        if (error != nullptr) {
            *error = message;
        }
        ShowError(message);
        return false;
    }
    return LoadContent(path, text.str(), error);
}

bool PackagesPanel::LoadContent(const std::string& url, const std::string& bytes, std::string* error) {
    std::string message;
    const LoadingResult result = PackagesIOManager::LoadContent(
        url, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        message);
    // Any message means the whole file is refused: the return comes before the tree is touched, so
    // no part of it is added.
    if (!message.empty()) {
        if (error != nullptr) {
            *error = message;
        }
        ShowError(message);
        return false;
    }
    // Content without packages gives false but no message; `error` then keeps what the caller had
    // in it.
    if (!result.HasContent()) {
        return false;
    }
    _tree->AddFromFolder(*result.RootFolder);
    // The tree must hold the new packages before the run starts, since this run is what counts
    // them.
    StartPackageExecutor(PackageExecutor::Mode::RefreshOnly);
    return true;
}

void PackagesPanel::TryLoadDefaultPackageFiles(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                               std::vector<platform::RequestPath> files) {
    for (auto& file : files) {
        // One routine per file, so each file is added when it arrives, whatever the others do.
        // `files` is the method's own copy and may be moved from; `downloaders` is shared by all
        // routines.
        _fetches.push_back(core::ExecutionController::StartRoutine(platform::FetchPackageFile(
            downloaders, std::move(file),
            [alive = QPointer<PackagesPanel>(this)](const std::string& url, const std::string& bytes) {
                if (alive != nullptr) {
                    // No `error` is passed, yet a faulty default file is still shown, since
                    // LoadContent itself opens the message.
                    alive->LoadContent(url, bytes);
                }
            })));
    }
}

void PackagesPanel::SavePackages() {
    // A tree with nothing but proxies is turned away before a file is asked for.
    if (!_tree->HasNonProxyElements()) {
        ShowMessage(TreeTexts::TXT_CreatePackageToSave(), TreeTexts::TXT_NoPackagesFound());
        return;
    }
    auto* files = FileChooser();
    if (files == nullptr) {
        return;
    }
    // For a browser client in control the file is written for it and sent as a download.
    const auto choose = [files](const std::string& filter, std::function<void(const std::string&)> save) {
        try {
            files->ShowWithClientRoute(
                shell::OpenSaveEnum::Save, filter, shell::FileChooserManager::StringCallback(save),
                shell::FileChooserManager::PathCallback(
                    [save](const platform::RequestPath& target) { shell::WriteForClient(target, save); }),
                {}, std::string("Packages.json"));
        } catch (const base::InvalidOperationError& error) {
            core::Logger().LogWarning(error.what());
        }
    };
    PackagesIOManager::SavePackage(
        choose,
        [alive = QPointer<PackagesPanel>(this)]() -> const PackageFolder* {
            // The root is asked for through the panel pointer, so a panel that has gone by then
            // yields null instead of a dangling tree.
            return alive != nullptr ? &alive->_tree->Root() : nullptr;
        },
        [alive = QPointer<PackagesPanel>(this)](const std::string& message, bool isError) {
            if (alive == nullptr) {
                return;
            }
            if (isError) {
                alive->ShowError(message);
            } else {
                alive->ShowMessage(message, SaveTexts::TT_SavePackage());
            }
        });
}

bool PackagesPanel::SaveFile(const std::string& path, std::string* error) {
    std::string message;
    std::string notice;
    // `message` is used on failure and `notice` on success: a notice is shown but the save still
    // returns true.
    if (PackagesIOManager::SaveFile(path, _tree->Root(), message, &notice)) {
        if (!notice.empty()) {
            ShowMessage(notice, SaveTexts::TT_SavePackage());
        }
        return true;
    }
    if (error != nullptr) {
        *error = message;
    }
    ShowError(message);
    return false;
}

}  // namespace qzr::packages

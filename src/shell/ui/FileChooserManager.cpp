/*
 * Lets the user pick a file or folder for opening or saving and hands the result to a callback,
 * either as a plain local path or as a request. The request can stand for a local path, an upload
 * into the open ticket, or a file that is exchanged with a browser client. When a client is in
 * use, the local dialog is skipped and the request goes through a temporary folder, so that code
 * which works on paths can still read or write it. The overloads of Show narrow down to one that
 * creates the dialog. That one stores the dialog and the state of its toggles in members, and the
 * callbacks of the outer overloads read these after the dialog has closed.
 */
#include "shell/ui/FileChooserManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Templates.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/FileUtils.h"
#include "shell/FileChooserValidation.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/DropDownList.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

// The extension without leading and trailing dots.
std::string WithoutDots(std::string extension) {
    // Dots inside the text stay: "..tar.gz." becomes "tar.gz". Text made of dots alone becomes
    // empty, and PrepareClientFile then falls back to "txt".
    while (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    while (!extension.empty() && extension.back() == '.') {
        extension.pop_back();
    }
    return extension;
}

// Shows the extensions as a list and answers later through exactly one of the two callbacks. The
// extension serves as both the ID and the label of its entry, so the ID can be handed straight to
// the caller.
void AskFromList(const std::vector<std::string>& extensions, const std::function<void(std::string)>& chosen,
                 const std::function<void()>& cancelled) {
    std::vector<DropDownListItemPtr> items;
    for (const std::string& extension : extensions) {
        items.push_back(std::make_shared<DropDownListItem>(extension, extension));
    }
    const DropDownListItemPtr first = items.empty() ? nullptr : items.front();
    RegisterDialogTemplates();
    DropDownListFactory::Create(
        FileChooserManager::ExtensionListTemplatePath, std::move(items),
        [chosen, cancelled](const DropDownListItemPtr& item, bool wasCancelled) {
            // An answer without an item counts as cancelled even if the list does not report a
            // cancel, so the caller still hears that nothing was chosen.
            if (!wasCancelled && item) {
                chosen(item->ID);
            } else if (cancelled) {
                cancelled();
            }
        },
        first);
}

// Where the screen canvas does not show (the start screen stands in front of the 3D view, or a tab over
// the view covers it), the browser is a dialog window of the active window instead, in front of what
// the user sees.
void HostOutsideTheCanvas(FileBrowser& browser) {
    // With a visible, uncovered canvas the browser stays a child of it and nothing below applies.
    QWidget* canvas = ScreenCanvasWidget();
    if (canvas != nullptr && canvas->isVisible() && !CoveredInItsWindow(*canvas)) {
        return;
    }
    // Qt hides a widget when its parent changes, so the modality set below takes effect when the
    // dialog is next shown. Without an active window the parent is null and the overlay becomes a
    // top-level dialog of its own.
    browser.overlay->setParent(QApplication::activeWindow(), Qt::Dialog);
    browser.overlay->Dimmed = false;
    browser.overlay->setWindowModality(Qt::WindowModal);
    browser.overlay->resize(760, 540);
}

}  // namespace

// Marks a path as picked by the user: the file is not optional, so a failure is to be reported in
// the status rather than passed over.
platform::RequestPath UserInputPath(const std::string& path) {
    platform::RequestPath request(path);
    request.IsOptionalFile = false;
    request.IsModelFile = false;
    request.ShowErrorInStatus = true;
    return request;
}

// For a file URI the local path is taken from the parsed URI, not from the URL text, which still
// carries the scheme. Any other request gives its Url unchanged.
std::string ChosenFileName(const platform::RequestPath& chosen) {
    if (chosen.IsFileScheme() && chosen.HttpRequestOptions && chosen.HttpRequestOptions->Uri) {
        return chosen.HttpRequestOptions->Uri->LocalPath();
    }
    return chosen.Url;
}

// The result is a view that owns nothing, so the request's data must stay alive while it is used.
// A request without options or data gives an empty view.
std::span<const std::uint8_t> ClientUploadBytes(const platform::RequestPath& upload) {
    if (!upload.HttpRequestOptions || !upload.HttpRequestOptions->Data) {
        return {};
    }
    return *upload.HttpRequestOptions->Data;
}

// Hands the bytes over and reports through done, which may be empty. Done gets no value on success
// and a complete sentence on failure, whether the failure comes back with the answer or is thrown
// while the sending starts.
void SendToClient(const platform::RequestPath& target, std::vector<std::uint8_t> bytes,
                  std::function<void(std::optional<std::string> failure)> done) {
    // The name is copied into the message builder because the answer may arrive after the caller's
    // target is gone.
    const std::string name = target.FileName();
    const auto failed = [name](const std::string& cause) {
        return "The file " + name + " cannot be sent to the browser client: " + cause;
    };
    try {
        platform::FileUtils::SaveAsync(
            std::make_shared<platform::RequestPath>(target), std::move(bytes),
            [done, failed](const std::shared_ptr<platform::IFileDownloader>& sent) {
                // A missing answer object is turned into an error text, whereas an answer with no
                // message or an empty one counts as success.
                const auto error = sent ? sent->ErrorMessage() : std::optional<std::string>("no answer");
                if (done) {
                    done(error && !error->empty() ? std::optional<std::string>(failed(*error))
                                                  : std::nullopt);
                }
            });
    } catch (const std::exception& error) {
        if (done) {
            done(failed(error.what()));
        }
    }
}

namespace {

// The log gets the text in every case; the message box appears if such a service is registered.
void ShowClientFileError(const std::string& text) {
    core::Logger().LogError(text);
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

}  // namespace

ClientFileFolder::ClientFileFolder(std::shared_ptr<QTemporaryDir> folder, platform::RequestPath clientFile,
                                   std::string path)
    : _folder(std::move(folder)), _file(std::move(clientFile)), _path(std::move(path)) {}

// Creates the temporary folder and works out the path inside it, but writes no file yet. Copies of
// the result share one folder through the shared pointer, and Qt deletes it with its contents when
// the last copy goes. Gives no value, after telling the user, if the folder cannot be created.
std::optional<ClientFileFolder> ClientFileFolder::For(const platform::RequestPath& clientFile) {
    std::string name = ClientDisplayName(clientFile.FileName());
    // Joined to the folder, "." would name the folder itself and ".." its parent, and an empty
    // name would leave no file to write. All three become "file".
    if (name.empty() || name == "." || name == "..") {
        name = "file";
    }
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        ShowClientFileError("The file " + name + " has no temporary folder on this computer: " +
                            folder->errorString().toStdString());
        return std::nullopt;
    }
    std::string path = (std::filesystem::path(folder->path().toStdString()) / name).string();
    return ClientFileFolder(std::move(folder), clientFile, std::move(path));
}

// Puts the uploaded bytes at the path so that code which reads files can open them. An upload
// without data is written as an empty file; false means the write failed and the user has been
// told.
bool ClientFileFolder::HoldUpload() const {
    const std::span<const std::uint8_t> bytes = ClientUploadBytes(_file);
    try {
        platform::CustomIO::FileWriteAllBytes(_path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        ShowClientFileError("The file " + _file.FileName() + " cannot be read: " + e.what());
        return false;
    }
    return true;
}

// Sends what the writer left in the folder, not just the expected path, because one export can
// produce several files. Subfolders are not searched.
void ClientFileFolder::SendToClient() const {
    const std::filesystem::path where = _folder->path().toStdString();
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(where)) {
        if (entry.is_regular_file()) {
            written.push_back(entry.path());
        }
    }
    // The directory iterator gives no fixed order, so sorting makes the sending order repeatable.
    std::sort(written.begin(), written.end());
    if (written.empty()) {
        core::Logger().LogWarning("Nothing was written for the browser client's file " + _file.FileName());
    }
    for (const std::filesystem::path& file : written) {
        std::vector<std::uint8_t> bytes;
        try {
            // The whole file is read into memory before it is sent, so a transfer still under way
            // does not depend on the temporary folder.
            bytes = platform::CustomIO::FileReadAllBytes(file.string());
        } catch (const std::exception& e) {
            ShowClientFileError("The file " + _file.FileName() + " cannot be read back: " + e.what());
            // Ends the loop: files earlier in the order have already been handed over, later ones
            // are not sent.
            return;
        }
        platform::RequestPath part = _file;
        // Keeps the folder of the requested target and takes the name of the written file. With
        // the target "cache/plan.obj" and a written "plan.mtl", this part's Url becomes
        // "cache/plan.mtl".
        part.Url = (std::filesystem::path(_file.Url).parent_path() / file.filename()).string();
        const std::string name = part.FileName();
        shell::SendToClient(part, std::move(bytes), [name](const std::optional<std::string>& failure) {
            if (failure) {
                ShowClientFileError(*failure);
            } else {
                core::Logger().Log("The file " + name + " was sent to the browser client");
            }
        });
    }
}

// The write callback must have finished its files when it returns, because the folder is read
// right afterwards and then released. If no folder can be made, the callback is not run.
void WriteForClient(const platform::RequestPath& target,
                    const std::function<void(const std::string& path)>& write) {
    if (const auto folder = ClientFileFolder::For(target)) {
        write(folder->Path());
        folder->SendToClient();
    }
}

// The folder lives just as long as this call, so the read callback must be done with the path when
// it returns. It is not run if the upload could not be placed on disk.
void ReadForClient(const platform::RequestPath& upload,
                   const std::function<void(const std::string& path)>& read) {
    if (const auto folder = ClientFileFolder::For(upload); folder && folder->HoldUpload()) {
        read(folder->Path());
    }
}

// Gives the caller a path to write to, whichever route the choice took. A local choice is the real
// target; a client choice is a path in a temporary folder that is remembered until Ended is called
// with the same path. No value means there is nothing to write: no chooser, a cancel, no temporary
// folder or another open dialog.
void ClientSaveTargets::Choose(const std::string& extension,
                               std::function<void(std::optional<std::string>)> chosen,
                               std::optional<std::string> suggestedFileName) {
    FileChooserManager* chooser = _files ? _files() : nullptr;
    if (chooser == nullptr) {
        chosen(std::nullopt);
        return;
    }
    try {
        chooser->ShowWithClientRoute(
            OpenSaveEnum::Save, extension,
            FileChooserManager::StringCallback([chosen](const std::string& path) { chosen(path); }),
            FileChooserManager::PathCallback(
                [pending = _pending, chosen](const platform::RequestPath& target) {
                    // The lambda holds the shared map rather than this object, so a late answer
                    // can still be stored.
                    const auto folder = ClientFileFolder::For(target);
                    if (!folder) {
                        chosen(std::nullopt);
                        return;
                    }
                    // This entry keeps the temporary folder alive between the choice and the end
                    // of the writing. It has to be stored before the path is handed out, since the
                    // caller may write and call Ended at once.
                    pending->insert_or_assign(folder->Path(), *folder);
                    chosen(folder->Path());
                }),
            [chosen] { chosen(std::nullopt); }, std::move(suggestedFileName));
    } catch (const std::exception& error) {
        // Another file dialog is open.
        core::Logger().LogWarning(error.what());
        chosen(std::nullopt);
    }
}

// Callers can report every path here: one chosen locally is not in the map and is ignored. If
// writing failed or was given up, the entry is dropped unsent and its folder goes with it.
void ClientSaveTargets::Ended(const std::string& path, bool written) {
    const auto found = _pending->find(path);
    if (found == _pending->end()) {
        return;
    }
    // The copy keeps the folder on disk after the entry is erased; without it the files could be
    // deleted before they are read for sending.
    const ClientFileFolder folder = found->second;
    _pending->erase(found);
    if (written) {
        folder.SendToClient();
    }
}

IBrowserClientFileIO* FileChooserManager::BrowserClient() const {
    return _clients.BrowserClient ? _clients.BrowserClient() : nullptr;
}

IOpenTicketFiles* FileChooserManager::Tickets() const {
    return _clients.Tickets ? _clients.Tickets() : nullptr;
}

bool FileChooserManager::IsOpen() const {
    // A dialog that went with its scene (a reset of the program) no longer counts as open.
    return _isOpen && _currentFileBrowser;
}

FileBrowser* FileChooserManager::CurrentFileBrowser() const {
    return _currentFileBrowser.Get();
}

// Wraps the plain path dialog so that the caller receives a request. A client in use takes
// precedence, and the ticket choice is then not offered.
void FileChooserManager::Show(OpenSaveEnum methode, const std::string& extension, PathCallback yesCallback,
                              NoCallback noCallback, std::optional<std::string> suggestedFileName,
                              bool selectDirectory, bool supportsWorkflow) {
    IBrowserClientFileIO* client = BrowserClient();
    if (client != nullptr && client->UseBrowserClientIO()) {
        ShowForClient(methode, extension, yesCallback, noCallback, suggestedFileName, selectDirectory,
                      *client);
        return;
    }
    // The ticket is offered just for saving a single file, and only if the caller supports it.
    auto* tickets =
        supportsWorkflow && methode == OpenSaveEnum::Save && !selectDirectory ? Tickets() : nullptr;
    const std::optional<std::string> ticket = tickets != nullptr ? tickets->OpenTicketName() : std::nullopt;
    // The explicit StringCallback picks the overload that deals in paths. When this lambda runs,
    // the dialog is already closed, so it relies on the toggle states kept in _lastIntoTicket and
    // _lastAttachToTree.
    Show(methode, extension, StringCallback([this, yesCallback](const std::string& path) {
             if (_lastIntoTicket) {
                 // Only the name counts: the file goes into the ticket's folder on the server.
                 IOpenTicketFiles* open = Tickets();
                 auto upload = open != nullptr
                                   ? open->TicketUploadPath(std::filesystem::path(path).filename().string())
                                   : std::nullopt;
                 if (!upload) {
                     // Not written somewhere the user did not choose.
                     core::Logger().LogError("The ticket is no longer open: " + path + " was not saved");
                     return;
                 }
                 if (yesCallback) {
                     yesCallback(std::move(*upload));
                 }
                 return;
             }
             platform::RequestPath request = UserInputPath(path);
             request.AttachToTree = _lastAttachToTree;
             if (yesCallback) {
                 yesCallback(std::move(request));
             }
         }),
         std::move(noCallback), std::move(suggestedFileName), selectDirectory);
    // The toggle belongs to the dialog that was just created, so it can be set up only after Show
    // returns. Making it visible also matters later: a hidden toggle is not counted as chosen.
    if (ticket && _currentFileBrowser) {
        auto* toggle = _currentFileBrowser->toTicketToggle;
        toggle->setText(QCoreApplication::translate("FileChooserManager", "Into the open ticket %1")
                            .arg(QString::fromStdString(*ticket)));
        toggle->show();
    }
}

// For callers that treat the two cases differently: local gets the path as text, client gets the
// request. Exactly one route is taken, decided when the dialog is asked for.
void FileChooserManager::ShowWithClientRoute(OpenSaveEnum methode, const std::string& extension,
                                             StringCallback local, PathCallback client, NoCallback noCallback,
                                             std::optional<std::string> suggestedFileName) {
    IBrowserClientFileIO* io = BrowserClient();
    if (io != nullptr && io->UseBrowserClientIO()) {
        ShowForClient(methode, extension, client, noCallback, suggestedFileName, false, *io);
        return;
    }
    Show(methode, extension, std::move(local), std::move(noCallback), std::move(suggestedFileName));
}

void FileChooserManager::Show(OpenSaveEnum methode, const std::string& extension, StringCallback yesCallback,
                              NoCallback noCallback, std::optional<std::string> suggestedFileName,
                              bool selectDirectory, bool supportsWorkflow) {
    // A folder choice or a blank extension such as "  " lists everything. The extension is then
    // not passed on either, so the type choice of the dialog is left as it is.
    const bool everything = selectDirectory || extension.find_first_not_of(" \t\r\n") == std::string::npos;
    Show(methode, std::move(yesCallback), everything ? AcceptEverything() : ExtensionValidator(extension),
         selectDirectory, std::move(noCallback), std::move(suggestedFileName),
         everything ? std::nullopt : std::optional<std::string>(extension), supportsWorkflow);
}

// Returns false when no dialog is open, so the caller can tell whether there was one to bring
// forward.
bool FileChooserManager::BringOpenDialogForward() const {
    if (!IsOpen() || _currentFileBrowser.Get() == nullptr) {
        return false;
    }
    // The order matters: the window is raised after the overlay and so ends up above it.
    // Activation applies to top-level widgets; one inside the canvas just needs raising.
    for (QWidget* widget :
         {static_cast<QWidget*>(_currentFileBrowser->overlay), _currentFileBrowser->window}) {
        if (widget != nullptr) {
            widget->raise();
            if (widget->isWindow()) {
                widget->activateWindow();
            }
        }
    }
    return true;
}

// The other overloads end here for the local dialog. It returns as soon as the dialog is shown;
// the answer comes through the callbacks, each of which closes the dialog before it calls the
// caller, so the caller may open the next one from there.
void FileChooserManager::Show(OpenSaveEnum methode, StringCallback yesCallback, FileValidator validator,
                              bool selectDirectory, NoCallback noCallback,
                              std::optional<std::string> suggestedFileName,
                              std::optional<std::string> extension, bool) {
    // Checked before anything is created, so a refused call leaves the open dialog and its
    // callbacks untouched.
    if (IsOpen()) {
        throw base::InvalidOperationError("Only one Dialog can be open at a time");
    }
    RegisterDialogTemplates();
    auto* browser = engine::Templates::Instantiate<FileBrowser>(TemplatePath, ScreenCanvasObject());
    _currentFileBrowser = browser;
    HostOutsideTheCanvas(*browser);
    browser->selectDirectory = selectDirectory;
    browser->saveFile = methode == OpenSaveEnum::Save;
    browser->canCancel = true;
    using Titles = ScriptLocalization::UIScripts_MessageBox_FileChooserManager;
    browser->title = selectDirectory     ? ScriptLocalization::App_FileChooser::TXT_ChooseDirectory()
                     : browser->saveFile ? Titles::TXT_SaveFile()
                                         : Titles::TXT_OpenFile();
    browser->toTreeToggle->setEnabled(browser->saveFile);
    browser->toTreeToggle->hide();
    if (extension && !extension->empty()) {
        browser->SetAvailableFileFormats(*extension);
    }
    if (suggestedFileName) {
        browser->FilenameInput->setText(QString::fromStdString(*suggestedFileName));
    }
    // The callback must have been added before this point, because the share choice is connected
    // while the dialog is being set up.
    if (_shareCallback) {
        browser->FileShareSelected = [this](const std::string& path) {
            // Close clears _shareCallback, so a copy is taken first.
            PathCallback share = _shareCallback;
            Close();
            if (share) {
                share(UserInputPath(path));
            }
        };
    }
    browser->Show(
        [this, yesCallback](std::string path) {
            // Both toggles must be read before Close, which lets go of the dialog they belong to.
            _lastAttachToTree = _currentFileBrowser && _currentFileBrowser->toTreeToggle->isChecked();
            _lastIntoTicket = _currentFileBrowser && !_currentFileBrowser->toTicketToggle->isHidden() &&
                              _currentFileBrowser->toTicketToggle->isChecked();
            Close();
            // Removes one trailing dot, as left by a name without an extension: "plan." becomes
            // "plan".
            if (!path.empty() && path.back() == '.') {
                path.pop_back();
            }
            if (yesCallback) {
                yesCallback(path);
            }
        },
        std::move(validator),
        [this, noCallback] {
            Close();
            if (noCallback) {
                noCallback();
            }
        });
    _isOpen = true;
}

// Also withdraws the share callback, which therefore serves one dialog and must be added again for
// the next. Calling this with no dialog open still clears it.
void FileChooserManager::Close() {
    _shareCallback = nullptr;
    _isOpen = false;
    if (FileBrowser* browser = _currentFileBrowser.Get()) {
        browser->DestroyWindow();
    }
    _currentFileBrowser.Reset();
}

// Asks for an extension without a file dialog. The list must hold at least one entry after
// splitting, otherwise it throws before anything is shown.
void FileChooserManager::AskExtension(StringCallback yesCallback, NoCallback noCallback,
                                      const std::string& extensions) {
    const std::vector<std::string> list = SplitExtensions(extensions);
    if (list.empty()) {
        throw base::ArgumentError("At least one extension is needed.");
    }
    AskFromList(
        list, [yesCallback](const std::string& chosen) { yesCallback(chosen); }, noCallback);
}

void FileChooserManager::AddShareCallback(PathCallback sharePath) {
    _shareCallback = std::move(sharePath);
}

// Replaces the local dialog when a browser client is in use. Folders are refused and reported as a
// cancel, opening waits for an upload, and saving just prepares a target whose bytes are sent
// later.
void FileChooserManager::ShowForClient(OpenSaveEnum methode, const std::string& extension,
                                       const PathCallback& yesCallback, const NoCallback& noCallback,
                                       const std::optional<std::string>& suggestedFileName,
                                       bool selectDirectory, IBrowserClientFileIO& client) {
    if (selectDirectory) {
        const std::string refusal = ScriptLocalization::App_FileChooser::TXT_NoClientDirectories();
        if (_boxes != nullptr) {
            _boxes->ShowMessage(refusal, ScriptLocalization::App_FileChooser::TXT_Error(), {});
        } else {
            core::Logger().LogWarning(refusal);
        }
        if (noCallback) {
            noCallback();
        }
        return;
    }
    if (methode == OpenSaveEnum::Open) {
        client.ProcessUploadFromClient(extension, [yesCallback, noCallback, suggestedFileName](
                                                      const std::string& path, const std::string& content,
                                                      const std::string& error) {
            // The client's path only names the file to the user: it never reaches our file system.
            const std::string name = ClientDisplayName(path);
            // Each of these ends as a cancel for the caller, an empty file included. Content of
            // exactly MaxClientUploadBytes is still accepted.
            if (name.empty() || content.empty() || !error.empty() || content.size() > MaxClientUploadBytes) {
                if (noCallback) {
                    noCallback();
                }
                return;
            }
            platform::RequestPath request(name, std::make_shared<platform::HttpRequestOptions>());
            request.Url = name;
            request.IsWebRtcRequest = true;
            request.SuggestedFileName = suggestedFileName;
            // The bytes are copied into shared data because the content belongs to the upload
            // callback, while the request can outlive it.
            request.HttpRequestOptions->Data =
                std::make_shared<platform::ByteArray>(content.begin(), content.end());
            if (yesCallback) {
                yesCallback(std::move(request));
            }
        });
        return;
    }
    const std::vector<std::string> extensions = SplitExtensions(extension);
    // With one extension there is nothing to ask; with none, "txt" is used.
    if (extensions.size() <= 1) {
        PrepareClientFile(extensions.empty() ? std::string("txt") : extensions.front(), yesCallback,
                          suggestedFileName, client);
        return;
    }
    AskFromList(
        extensions,
        [this, yesCallback, suggestedFileName, &client](const std::string& chosen) {
            PrepareClientFile(chosen, yesCallback, suggestedFileName, client);
        },
        noCallback);
}

// Builds the request for a file to be sent to the client and writes nothing itself. The suggestion
// "plan" with the extension ".pdf" gives "plan.pdf" in the client's cache folder.
void FileChooserManager::PrepareClientFile(const std::string& extension, const PathCallback& yesCallback,
                                           const std::optional<std::string>& suggestedFileName,
                                           IBrowserClientFileIO& client) {
    // A suggested name may come from the client: only a plain name of it is joined into the cache folder.
    std::string name = suggestedFileName ? ClientDisplayName(*suggestedFileName) : std::string();
    if (name.empty()) {
        // Without a usable suggestion a new GUID serves as the name, so unnamed files do not
        // collide in the shared cache folder.
        name = core::Guid::NewGuid().ToString();
    }
    // The extension goes through the same name filter as the suggestion, since it too becomes part
    // of the path.
    const std::string safeExtension = ClientDisplayName(WithoutDots(extension));
    const std::string file = name + "." + (safeExtension.empty() ? std::string("txt") : safeExtension);
    const std::string path = (std::filesystem::path(client.TemporaryCachePath()) / file).string();
    platform::RequestPath request(path, std::make_shared<platform::HttpRequestOptions>());
    request.Url = path;
    request.IsWebRtcRequest = true;
    request.SuggestedFileName = suggestedFileName;
    request.HttpRequestOptions->Method = platform::HttpMethod::Post;
    if (yesCallback) {
        yesCallback(std::move(request));
    }
}

}  // namespace qzr::shell

#pragma once

// The one service behind every file dialog of the program: open, save and folder dialogs, each limited
// to a list of extensions ("xlsx|xls"), answered through a callback after the dialog has closed. The
// dialog is the shell's file browser on the screen canvas. When the picture goes to a remote browser
// client, open and save use the client's own file dialogs through IBrowserClientFileIO instead.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "platform/access/RequestPath.h"
#include "shell/FileChooserValidation.h"

class QTemporaryDir;

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell {

class FileBrowser;

// The file dialogs of a remote browser client, offered by the render streaming while it serves one.
class IBrowserClientFileIO {
public:
    // The client's answer: the path it names (only a display name to us), the file's bytes, an error.
    using UploadAnswer =
        std::function<void(const std::string& path, const std::string& content, const std::string& error)>;

    virtual ~IBrowserClientFileIO() = default;
    virtual bool UseBrowserClientIO() const = 0;
    virtual void ProcessUploadFromClient(const std::string& extensions, UploadAnswer answer) = 0;
    // The folder of files prepared for the client to download.
    virtual std::string TemporaryCachePath() const = 0;
};

// The workflow ticket open in the workflow panel, into whose folder on the workflow server a save dialog
// can put its file instead of on this computer.
class IOpenTicketFiles {
public:
    virtual ~IOpenTicketFiles() = default;
    // The open ticket's name; none when no ticket is open or it has no folder on the server yet.
    virtual std::optional<std::string> OpenTicketName() const = 0;
    // The upload of a file of this name into the open ticket's folder; none when no ticket takes it.
    virtual std::optional<platform::RequestPath> TicketUploadPath(const std::string& fileName) = 0;
};

// Who else may answer or take a dialog's file, each read when a dialog opens (an empty getter, or one that
// answers null: nobody): a remote browser client's dialogs and the workflow ticket open in its panel.
struct FileChooserClients {
    std::function<IBrowserClientFileIO*()> BrowserClient;
    std::function<IOpenTicketFiles*()> Tickets;
};

class FileChooserManager {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/Ferrowick";
    static constexpr const char* ExtensionListTemplatePath = "Prefabs/UI/DropDownListPopup";
    // A client's upload larger than this is refused: it would be held in memory whole.
    static constexpr std::size_t MaxClientUploadBytes = std::size_t{256} << 20U;

    using PathCallback = std::function<void(platform::RequestPath path)>;
    using StringCallback = std::function<void(const std::string& path)>;
    using NoCallback = std::function<void()>;

    // A remote client's folder dialog, which clients do not have, is refused in `boxes`; a chooser
    // without boxes (one that serves no client) only logs the refusal. The dialogs go to the browser client
    // of `clients` while it holds control, and a save dialog offers the ticket open there.
    explicit FileChooserManager(platform::IMessageBoxService* boxes = nullptr,
                                FileChooserClients clients = {})
        : _boxes(boxes), _clients(std::move(clients)) {}

    // With `supportsWorkflow` (a caller that writes the chosen path through platform::FileUtils) a save
    // dialog offers, while a workflow ticket is open, to put the file into the ticket's folder instead: the
    // callback then gets the upload into the ticket.
    void Show(OpenSaveEnum methode, const std::string& extension, PathCallback yesCallback,
              NoCallback noCallback = {}, std::optional<std::string> suggestedFileName = std::nullopt,
              bool selectDirectory = false, bool supportsWorkflow = false);
    void Show(OpenSaveEnum methode, const std::string& extension, StringCallback yesCallback,
              NoCallback noCallback = {}, std::optional<std::string> suggestedFileName = std::nullopt,
              bool selectDirectory = false, bool supportsWorkflow = false);
    // For a caller that reads or writes this computer's files itself: `local` gets the path chosen in the
    // file browser; while a remote browser client holds control the client's own dialog answers instead and
    // `client` gets its file (an upload that carries the bytes, or a file to send with SendToClient).
    void ShowWithClientRoute(OpenSaveEnum methode, const std::string& extension, StringCallback local,
                             PathCallback client, NoCallback noCallback = {},
                             std::optional<std::string> suggestedFileName = std::nullopt);
    // Opens the browser with the caller's validator. A second dialog while one is open is an
    // InvalidOperationError "Only one Dialog can be open at a time".
    void Show(OpenSaveEnum methode, StringCallback yesCallback, FileValidator validator, bool selectDirectory,
              NoCallback noCallback = {}, std::optional<std::string> suggestedFileName = std::nullopt,
              std::optional<std::string> extension = std::nullopt, bool supportsWorkflow = false);
    // Lets the user pick one extension of the list; the list needs at least one.
    void AskExtension(StringCallback yesCallback, NoCallback noCallback, const std::string& extensions);
    // Arms a share action for the next dialog.
    void AddShareCallback(PathCallback sharePath);

    bool IsOpen() const;
    // Raises the open dialog in front of everything else of the program; false when none is open.
    bool BringOpenDialogForward() const;
    FileBrowser* CurrentFileBrowser() const;

private:
    void Close();
    void ShowForClient(OpenSaveEnum methode, const std::string& extension, const PathCallback& yesCallback,
                       const NoCallback& noCallback, const std::optional<std::string>& suggestedFileName,
                       bool selectDirectory, IBrowserClientFileIO& client);
    void PrepareClientFile(const std::string& extension, const PathCallback& yesCallback,
                           const std::optional<std::string>& suggestedFileName, IBrowserClientFileIO& client);

    IBrowserClientFileIO* BrowserClient() const;
    IOpenTicketFiles* Tickets() const;

    platform::IMessageBoxService* _boxes;
    FileChooserClients _clients;
    bool _isOpen = false;
    bool _lastAttachToTree = false;
    bool _lastIntoTicket = false;
    PathCallback _shareCallback;
    engine::Ref<FileBrowser> _currentFileBrowser;
};

// A chosen local path as the data access reads or writes it for the user: errors shown in the status bar.
platform::RequestPath UserInputPath(const std::string& path);

// The chosen file as the user names it: a local file's path, a browser client's file name.
std::string ChosenFileName(const platform::RequestPath& chosen);

// The bytes a browser client's upload carries; empty when it carries none.
std::span<const std::uint8_t> ClientUploadBytes(const platform::RequestPath& upload);

// A temporary folder of this instance that stands in for a browser client's file while a command that reads
// or writes this computer's files works on it, for as long as the command takes: the folder goes with the
// last copy.
class ClientFileFolder {
public:
    // None when no temporary folder can be made (logged and shown with the file's name).
    static std::optional<ClientFileFolder> For(const platform::RequestPath& clientFile);
    // The file in the folder under the client's plain file name.
    const std::string& Path() const { return _path; }
    // Writes the upload's bytes to Path(); false when they cannot be (logged and shown).
    bool HoldUpload() const;
    // Every file written into the folder (a writer of several parts names each after Path()) goes to the
    // client as one download; nothing written is logged. Failures are logged and shown by the file's name.
    void SendToClient() const;

private:
    ClientFileFolder(std::shared_ptr<QTemporaryDir> folder, platform::RequestPath clientFile,
                     std::string path);
    std::shared_ptr<QTemporaryDir> _folder;
    platform::RequestPath _file;
    std::string _path;
};

// For a command that writes a chosen path itself and tells when its work there ended: while a browser client
// holds control the path is a ClientFileFolder's, kept by the path until then, and what was written goes to
// the client.
class ClientSaveTargets {
public:
    // The dialogs are those of the chooser `files` answers (none: every choice is cancelled).
    explicit ClientSaveTargets(std::function<FileChooserManager*()> files) : _files(std::move(files)) {}

    // Asks for the file to save: `chosen` gets the path, or none when the user cancels or another dialog is
    // open.
    void Choose(const std::string& extension, std::function<void(std::optional<std::string>)> chosen,
                std::optional<std::string> suggestedFileName = std::nullopt);
    // The work on `path` ended; when it was `written` for a client, the file goes as its download. The
    // temporary folder goes in either case.
    void Ended(const std::string& path, bool written);

private:
    std::function<FileChooserManager*()> _files;
    // Shared with the dialog's answer, which may come after the owner went.
    std::shared_ptr<std::map<std::string, ClientFileFolder>> _pending =
        std::make_shared<std::map<std::string, ClientFileFolder>>();
};

// For a command that writes this computer's files itself, once a browser client's save dialog answered
// `target`: `write` gets the path of a ClientFileFolder and has written when it returns; what it wrote goes
// to the client, and the folder goes.
void WriteForClient(const platform::RequestPath& target,
                    const std::function<void(const std::string& path)>& write);
// For a command that reads this computer's files itself, once a browser client's file is uploaded: `read`
// gets the path of a ClientFileFolder holding the upload's bytes, which goes when `read` returns.
void ReadForClient(const platform::RequestPath& upload,
                   const std::function<void(const std::string& path)>& read);

// Sends `bytes` as the file `target` (a save dialog's answer for a remote browser client) to the client.
// `done` gets the failure, named with the file, or none once the file went out.
void SendToClient(const platform::RequestPath& target, std::vector<std::uint8_t> bytes,
                  std::function<void(std::optional<std::string> failure)> done = {});

}  // namespace qzr::shell

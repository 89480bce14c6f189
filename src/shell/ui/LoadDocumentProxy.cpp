/*
 * Brings link and colour files from an address or a user's choice to their parsers. Paths from the
 * user go through ChooseFile, while addresses given by a package or command first pass
 * IsAllowedAddress. Link files and chosen colour files are fetched by a FileDownload job; colour
 * files given by URI are fetched by a routine that waits on a downloader. Links then go to the
 * cache of their source, and colours become a ColorLoader job on the same executor. Work that
 * outlasts a call either holds copies of what it needs, checks the shared _alive flag, or is
 * stopped by the destructor.
 */
#include "shell/ui/LoadDocumentProxy.h"

#include <QApplication>
#include <QPushButton>
#include <QUrl>

#include <exception>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "model/LinkServicesInstaller.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/Uri.h"
#include "shell/CommandTable.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ColorFileSelectionHandler.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/ListSelection.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

using model::AttributeSource;
using Texts = ScriptLocalization::JSProxy_LoadDocumentProxy;

// One chooser for the whole process, shared by all loaders. It starts empty, and empty means that
// the window's own file dialog is used.
LoadDocumentProxy::FileChooser& Chooser() {
    static LoadDocumentProxy::FileChooser chooser;
    return chooser;
}

// Turns both an empty getter and one that answers null into a null pointer, so callers need a
// single check. Callers read again at each use instead of keeping the pointer, because the service
// may change or go between two steps.
template <class Service>
Service* Read(const std::function<Service*()>& getter) {
    return getter ? getter() : nullptr;
}

// The shell's file chooser: the one place of this library that asks the user for a file. While a remote
// browser client holds control its own dialog answers, and the upload, which carries the file's bytes, is
// read instead of a file of this computer.
void ChooseFileWithDialog(FileChooserManager* files, const std::string& filter,
                          std::function<void(std::shared_ptr<platform::RequestPath>)> onChosen) {
    // Without a file chooser the request ends here and onChosen is not called.
    if (files == nullptr) {
        return;
    }
    try {
        files->ShowWithClientRoute(
            OpenSaveEnum::Open, filter,
            FileChooserManager::StringCallback([onChosen](const std::string& path) {
                // The dialog answers with a plain local path; it is turned into a file URI so that
                // the download receives an address.
                onChosen(std::make_shared<platform::RequestPath>(
                    QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString()));
            }),
            FileChooserManager::PathCallback([onChosen](platform::RequestPath upload) {
                onChosen(std::make_shared<platform::RequestPath>(std::move(upload)));
            }));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

void ShowInformation(platform::IMessageBoxService& boxes, const std::string& text) {
    platform::MessageBoxRequest information;
    information.text = text;
    information.title = Texts::TXT_Information();
    information.preselected = platform::MessageBoxResult::Ok;
    boxes.Show(std::move(information));
}

void ShowCantOpen(platform::IMessageBoxService& boxes, const std::exception& error) {
    boxes.ShowError(Texts::TXT_CantOpenFile() + ": " + error.what());
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// ending. Only ASCII endings such as ".txt" are passed in this code.
bool EndsWithIgnoreCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           core::Utf8::EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// A non-empty error message or a response code from 400 up counts as failure. Code 404 fails,
// while 200 passes, and so does 0 when there is no message.
bool Failed(const platform::IFileDownloader& downloader) {
    const auto error = downloader.ErrorMessage();
    return (error && !error->empty()) || downloader.ResponseCode() > 399;
}

// A null buffer becomes an empty vector, so the parsers receive a value in either case.
std::vector<std::uint8_t> Bytes(const shared::ChunkedData& data) {
    return data ? data->ToArray() : std::vector<std::uint8_t>();
}

// XLSX when the name ends with ".xlsx" (any case), otherwise legacy XLS.
std::shared_ptr<shared::IExcelElement> OpenWorkbook(std::string_view name,
                                                    const std::vector<std::uint8_t>& bytes) {
    if (EndsWithIgnoreCase(name, ".xlsx")) {
        return shared::ExcelWrapper::OpenXlsx(bytes);
    }
    return shared::ExcelWrapper::OpenXls(bytes);
}

// Without an executor the job is dropped silently.
void Enqueue(core::ExecutionController* executor, std::shared_ptr<core::IExecutable> job) {
    if (executor != nullptr) {
        executor->EnqueueJob(std::move(job));
    }
}

}  // namespace

LoadDocumentProxy::LoadDocumentProxy(platform::IMessageBoxService& boxes, DocumentLoadingServices services)
    : _boxes(boxes), _services(std::move(services)) {}

LoadDocumentProxy::~LoadDocumentProxy() {
    *_alive = false;
    // A waiting LoadFromUri routine uses the loader's members when it resumes, so it has to be
    // stopped before they are destroyed.
    for (const auto handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
}

void LoadDocumentProxy::SetFileChooser(FileChooser chooser) {
    Chooser() = std::move(chooser);
}

void LoadDocumentProxy::ChooseFile(
    std::function<void(std::shared_ptr<platform::RequestPath>)> onChosen) const {
    // A chooser that was set takes precedence and answers with an address, which is wrapped
    // unchanged.
    if (Chooser()) {
        Chooser()(FileFilter, [onChosen = std::move(onChosen)](const std::string& chosen) {
            onChosen(std::make_shared<platform::RequestPath>(chosen));
        });
    } else {
        ChooseFileWithDialog(Read(_services.Files), FileFilter, std::move(onChosen));
    }
}

void LoadDocumentProxy::Enqueue(std::shared_ptr<core::IExecutable> job) const {
    // The qualified name is needed: inside the class, the member Enqueue hides the free function
    // of the same name and would call itself.
    qzr::shell::Enqueue(Read(_services.Executor), std::move(job));
}

bool LoadDocumentProxy::IsAllowed(std::string_view address) const {
    return IsAllowedAddress(address, Read(_services.Paths));
}

void LoadDocumentProxy::LoadDocumentLinkFile(AttributeSource source) {
    // Checked before the chooser opens, so the user is not asked for a file that has nowhere to
    // go. The callback reads the caches again, since the model may have been closed while the
    // dialog was open.
    if (Read(_services.LinkCaches) == nullptr) {
        return;
    }
    ChooseFile([this, source, alive = _alive](std::shared_ptr<platform::RequestPath> path) {
        if (!*alive) {
            return;
        }
        model::DocumentLinkCacheManager* caches = Read(_services.LinkCaches);
        if (caches == nullptr) {
            return;
        }
        try {
            const auto load = [this, path, source, alive](AppendOrReplaceOption option) {
                // The option can arrive long after the file was chosen, so the flag is tested
                // again here. None means that nothing is loaded.
                if (!*alive || option == AppendOrReplaceOption::None) {
                    return;
                }
                // Replace passes true for clear, and Append passes false.
                LoadLinks(path, source, option == AppendOrReplaceOption::Replace,
                          [boxes = &_boxes](model::LinkLoaderResult result) {
                              ShowInformation(*boxes, result.ToString());
                          });
            };
            // With no links present for this source, appending and replacing give the same result,
            // so the user is not asked.
            if ((*caches)[source].ElementsWithLink().empty()) {
                load(AppendOrReplaceOption::Replace);
            } else {
                // Static, so that it outlives this callback while the question waits for its
                // answer.
                static AppendOrReplaceOptionMessageManager question;
                question.Show(AppendOrReplaceLabeling::LoadLinks, load);
            }
        } catch (const std::exception& error) {
            ShowCantOpen(_boxes, error);
            // Passed on after the message, so the caller of the callback learns of the failure
            // too.
            throw;
        }
    });
}

void LoadDocumentProxy::LoadLinks(std::shared_ptr<platform::RequestPath> path, AttributeSource source,
                                  bool clear, model::DocumentLinkCache::LoadedCallback onLoaded) {
    // The job captures the getter for the caches and not the loader, so it can finish after the
    // loader is destroyed.
    Enqueue(std::make_shared<platform::FileDownload>(
        path, [path, source, clear, onLoaded,
               linkCaches = _services.LinkCaches](std::shared_ptr<platform::IFileDownloader> downloader) {
            model::DocumentLinkCacheManager* caches = Read(linkCaches);
            // A failed download ends here without calling onLoaded and leaves the existing links
            // as they are.
            if (caches == nullptr || downloader == nullptr || Failed(*downloader)) {
                return;
            }
            model::DocumentLinkCache& cache = (*caches)[source];
            // The ending of the address picks the parser: "a.TXT" is read as text, "a.xlsx" as
            // XLSX and any other name as XLS.
            if (EndsWithIgnoreCase(path->Url, ".txt")) {
                cache.ParseFileContent(downloader->Text(), clear, model::LinkSource::UserConfig, onLoaded);
            } else {
                const auto workbook = OpenWorkbook(path->Url, Bytes(downloader->Buffer()));
                cache.ParseFileContent(*workbook, clear, model::LinkSource::UserConfig, onLoaded);
            }
        }));
}

void LoadDocumentProxy::LoadColorMapping(AttributeSource source) {
    ChooseFile([this, source, alive = _alive](std::shared_ptr<platform::RequestPath> path) {
        if (!*alive) {
            return;
        }
        try {
            LoadColorMappingFileWithPath(std::move(path), true, source);
        } catch (const std::exception& error) {
            ShowCantOpen(_boxes, error);
            throw;
        }
    });
}

std::shared_ptr<model::render::ColorLoader> LoadDocumentProxy::CreateColorLoader(
    AttributeSource source, bool isText, const std::string& workbookName,
    const std::vector<std::uint8_t>& content, model::render::ColorLoader::Callback callback) {
    // Text content is copied byte for byte without converting its encoding, and workbookName is
    // not used. For a workbook the name decides the format, and opening it here means that an
    // unreadable one throws before any job exists.
    if (isText) {
        return std::make_shared<model::render::ColorLoader>(model::RegisteredColorLoaderServices(),
                                                            std::string(content.begin(), content.end()),
                                                            source, std::move(callback));
    }
    return std::make_shared<model::render::ColorLoader>(model::RegisteredColorLoaderServices(),
                                                        OpenWorkbook(workbookName, content), source,
                                                        std::move(callback));
}

void LoadDocumentProxy::LoadColorMappingFileWithPath(std::shared_ptr<platform::RequestPath> path,
                                                     bool showResult, AttributeSource source) {
    // Stays empty when no result is to be shown.
    model::render::ColorLoader::Callback handler;
    if (showResult) {
        handler = [this, alive = _alive](model::render::ColorLoaderResult result) {
            if (*alive) {
                HandleColorLoaderResult(result);
            }
        };
    }
    Enqueue(std::make_shared<platform::FileDownload>(
        path,
        [path, source, handler, boxes = &_boxes, executor = _services.Executor](shared::ChunkedData content) {
            if (!content) {
                return;
            }
            try {
                // Parsing the colours is a second job, queued once the download has delivered its
                // content.
                qzr::shell::Enqueue(
                    Read(executor),
                    CreateColorLoader(source, EndsWithIgnoreCase(path->Extension().value_or(""), "txt"),
                                      path->Url, Bytes(content), handler));
            } catch (const std::exception& error) {
                core::Logger().LogError(
                    core::Format("Colour file {0} cannot be read: {1}", path->FileName(), error.what()));
                // Shown even when showResult is false: that flag governs the loader's result, not
                // a file that cannot be opened.
                ShowCantOpen(*boxes, error);
            }
        }));
}

void LoadDocumentProxy::LoadColorMappingFileWithPath(const std::string& path) {
    if (!IsAllowed(path)) {
        core::Logger().LogWarning("Colour file refused: its address leaves the package");
        return;
    }
    LoadColorMappingFileWithPath(std::make_shared<platform::RequestPath>(path), false,
                                 AttributeSource::Default);
}

bool LoadDocumentProxy::IsAllowedAddress(std::string_view address,
                                         const model::ModelFilePathProvider* package) {
    // A bare absolute path or drive is no package-relative name, and no address either.
    if (!address.empty() &&
        (address.front() == '/' || address.front() == '\\' || (address.size() > 1 && address[1] == ':'))) {
        return false;
    }
    // Texts that parse as a URI are judged by scheme alone: http and https pass, file depends on
    // the package, and the rest are refused. Texts that do not parse are treated as paths inside
    // the package.
    if (const auto uri = shared::Uri::TryParse(address)) {
        const std::string scheme = uri->Scheme();
        if (scheme == "http" || scheme == "https") {
            return true;
        }
        if (scheme != "file") {
            return false;
        }
        // Local files only for a package that is a local folder itself.
        const std::string prefix = package != nullptr ? package->ModelPath().value_or("") : std::string();
        // A package path that does not parse as a URI counts as a plain local folder. An empty
        // path or a missing package refuses file addresses.
        const auto packageUri = shared::Uri::TryParse(prefix);
        return !prefix.empty() && (!packageUri || packageUri->Scheme() == "file");
    }
    // The query and fragment are cut off before the path check: "colors/a.txt?v=2" is checked as
    // "colors/a.txt". Without either mark, find_first_of gives npos and the whole text is checked.
    return shared::PathHelper::IsSafeRelativePath(address.substr(0, address.find_first_of("?#")));
}

void LoadDocumentProxy::LoadColorMappingFileFromUri(const std::string& uri, AttributeSource source) {
    if (!IsAllowed(uri)) {
        core::Logger().LogWarning("Colour file refused: its address leaves the package");
        return;
    }
    // The handle is kept so that the destructor can stop the routine.
    _routines.push_back(core::ExecutionController::StartRoutine(LoadFromUri(uri, source)));
}

// Both parameters are taken by value because the coroutine runs on after its caller returns, when
// a reference to the caller's string could dangle.
core::Routine LoadDocumentProxy::LoadFromUri(std::string uri, AttributeSource source) {
    const model::ModelFilePathProvider* paths = Read(_services.Paths);
    platform::IFileDownloaderFactory* factory = Read(_services.Downloads);
    if (factory == nullptr) {
        co_return;
    }
    // With the model's paths at hand, the address is resolved through them; otherwise it is used
    // as given.
    const std::string address = paths != nullptr ? paths->GetLinkUrl(uri) : uri;
    std::shared_ptr<platform::IFileDownloader> downloader = factory->Create();
    downloader->Init(address);
    while (!downloader->IsDone()) {
        // The wait condition may hold a raw pointer because the coroutine's own shared pointer
        // keeps the downloader alive across the yield.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    if (Failed(*downloader)) {
        co_return;
    }
    // The format is judged by the uri as given, not by the resolved address. The callback does
    // nothing, as this entry shows no result.
    Enqueue(CreateColorLoader(source, EndsWithIgnoreCase(uri, ".txt"), uri, Bytes(downloader->Buffer()),
                              [](model::render::ColorLoaderResult) {}));
}

void LoadDocumentProxy::LoadLinkFileFromUri(std::shared_ptr<platform::RequestPath> path,
                                            AttributeSource source,
                                            model::DocumentLinkCache::LoadedCallback onLoaded) {
    // The null test must come first, since the address is read from the path.
    if (!path || !IsAllowed(path->Url)) {
        core::Logger().LogWarning("Link file refused: its address leaves the package");
        return;
    }
    LoadLinks(std::move(path), source, true, std::move(onLoaded));
}

void LoadDocumentProxy::HandleColorLoaderResult(const model::render::ColorLoaderResult& result) {
    const std::string text = result.ToString();
    // Without related drawings there is nothing to ask. A result with no skipped entries goes to
    // the log and the status bar, while one with at least one skipped entry opens a message box.
    if (!result.RelatedSorvipids || result.RelatedSorvipids->empty()) {
        if (result.SkippedCount < 1) {
            core::Logger().Log(text);
            Statusbar::Register(text, std::nullopt, 5.0, false, true);
        } else {
            ShowInformation(_boxes, text);
        }
        return;
    }
    const std::string question =
        core::Format(ScriptLocalization::Shell_LoadDocumentProxy::TXT_OpenRelatedDrawings(), text + "\n",
                     result.RelatedSorvipids->size());
    _boxes.ShowYesNo(
        question, Texts::TXT_Information(), platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
        [drawings = *result.RelatedSorvipids, targets = _services.Sheets](platform::MessageBoxResult answer) {
            if (answer != platform::MessageBoxResult::Yes) {
                return;
            }
            if (model::render::ISorviPidColorFileTarget* sheets = Read(targets)) {
                sheets->OpenDrawings(drawings);
            }
        });
}

void ColorGroupSelection::SelectGroups(
    const std::vector<std::string>& groups,
    std::function<void(std::optional<std::vector<std::string>>)> onClosed) {
    // Every group is offered ticked; the dialog writes the user's clicks into this map, which lives as
    // long as the dialog's callback.
    auto settings = std::make_shared<ListSelection::Settings_t>();
    for (const std::string& group : groups) {
        settings->emplace(group, true);
    }
    ListSelection::Show(*settings, [settings, groups, onClosed](ListSelection::Settings_t& chosen, bool ok) {
        if (!ok) {
            // Cancelling gives nullopt, which differs from OK with no box ticked: that gives an
            // empty list.
            onClosed(std::nullopt);
            return;
        }
        std::vector<std::string> ticked;
        // Walks the original list and not the map, so the ticked groups keep the order in which
        // they were given.
        for (const std::string& group : groups) {
            if (const auto found = chosen.find(group); found != chosen.end() && found->second) {
                ticked.push_back(group);
            }
        }
        onClosed(std::move(ticked));
    });
}

void InstallColorCommands(const ShellServices& services) {
    using interaction::UIID;
    CommandTable& commands = *services.Commands;
    LoadDocumentProxy* loader = services.Documents;
    // The handlers keep this raw pointer, so the loader must outlive the commands in the table.
    // Without a loader these four commands are not set.
    if (loader != nullptr) {
        commands.Set(UIID::LoadColorFile,
                     [loader] { ColorFileSelectionHandler::Show(*loader, AttributeSource::Default); });
        commands.Set(UIID::SorviPidLoadColorFile,
                     [loader] { ColorFileSelectionHandler::Show(*loader, AttributeSource::SorviPid); });
        commands.Set(UIID::LoadLinkFile,
                     [loader] { loader->LoadDocumentLinkFile(AttributeSource::Default); });
        commands.Set(UIID::SorviPidLoadLinkFile,
                     [loader] { loader->LoadDocumentLinkFile(AttributeSource::SorviPid); });
    }
    if (services.ColorPickers != nullptr) {
        InstallColorPickerCommands(commands, *services.ColorPickers, services.GuiState);
    }
}

}  // namespace qzr::shell

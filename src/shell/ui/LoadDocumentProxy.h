#pragma once

// The one entry through which the user, the command API and a hosting page load document link files and
// colour files into the running model: it picks the parser by the file name, starts the download or the
// file chooser, hands the content to the link cache or the colour loader as a job and reports the result.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "model/files/AttributeSource.h"
#include "model/files/DocumentLinkCache.h"
#include "model/render/ColorLoader.h"

namespace qzr::model {
class DocumentLinkCacheManager;
class ModelFilePathProvider;
}  // namespace qzr::model
namespace qzr::platform {
class IFileDownloaderFactory;
class IMessageBoxService;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::shell {

class FileChooserManager;
struct ShellServices;

// What the document loader reaches, each read when it acts (an empty getter, or one that answers null,
// is passed over): the window's file chooser, the job executor, and the open model's link caches, file
// paths, downloads and P&ID sheets.
struct DocumentLoadingServices {
    std::function<FileChooserManager*()> Files;
    std::function<core::ExecutionController*()> Executor;
    std::function<model::DocumentLinkCacheManager*()> LinkCaches;
    std::function<const model::ModelFilePathProvider*()> Paths;
    std::function<platform::IFileDownloaderFactory*()> Downloads;
    std::function<model::render::ISorviPidColorFileTarget*()> Sheets;
};

class LoadDocumentProxy {
public:
    // The filter of the file chooser for both kinds of file.
    static constexpr const char* FileFilter = "txt|xls|xlsx";
    // Asks the user for a local file with these extensions and calls back with its address (a file URI),
    // or not at all when the user cancels.
    using FileChooser = std::function<void(const std::string& filter, std::function<void(std::string)>)>;

    // Results and failures are shown in `boxes`, which outlives the loader's work.
    LoadDocumentProxy(platform::IMessageBoxService& boxes, DocumentLoadingServices services);
    ~LoadDocumentProxy();
    LoadDocumentProxy(const LoadDocumentProxy&) = delete;
    LoadDocumentProxy& operator=(const LoadDocumentProxy&) = delete;

    // The chooser of the program (a Qt file dialog) unless a test gives its own.
    static void SetFileChooser(FileChooser chooser);

    // Menu commands LoadLinkFile and SorviPidLoadLinkFile.
    void LoadDocumentLinkFile(model::AttributeSource source);
    // "Open local file" of the colour file selection.
    void LoadColorMapping(model::AttributeSource source);
    void LoadColorMappingFileWithPath(std::shared_ptr<platform::RequestPath> path, bool showResult,
                                      model::AttributeSource source);
    // A hosting page's entry: the 3D model, without result display.
    void LoadColorMappingFileWithPath(const std::string& path);
    // The command API's entry: an absolute address or a path inside the package, without result display.
    void LoadColorMappingFileFromUri(const std::string& uri, model::AttributeSource source);
    // Replaces the links of the source with those of the file.
    void LoadLinkFileFromUri(std::shared_ptr<platform::RequestPath> path, model::AttributeSource source,
                             model::DocumentLinkCache::LoadedCallback onLoaded);
    void HandleColorLoaderResult(const model::render::ColorLoaderResult& result);
    // A text colour file, or the workbook of that name (XLSX when it ends in ".xlsx", else XLS).
    static std::shared_ptr<model::render::ColorLoader> CreateColorLoader(
        model::AttributeSource source, bool isText, const std::string& workbookName,
        const std::vector<std::uint8_t>& content, model::render::ColorLoader::Callback callback);

    // Whether a package or command may load a colour or link file from `address`: a path inside the
    // package, or an http(s) address; a file address only when `package`, the open package's paths, is a
    // local folder.
    static bool IsAllowedAddress(std::string_view address, const model::ModelFilePathProvider* package);

    const DocumentLoadingServices& Services() const { return _services; }
    // The loader outlives the window that made it: a later window hands it its run's executor.
    void SetExecutor(std::function<core::ExecutionController*()> executor) {
        _services.Executor = std::move(executor);
    }

private:
    void LoadLinks(std::shared_ptr<platform::RequestPath> path, model::AttributeSource source, bool clear,
                   model::DocumentLinkCache::LoadedCallback onLoaded);
    core::Routine LoadFromUri(std::string uri, model::AttributeSource source);
    void ChooseFile(std::function<void(std::shared_ptr<platform::RequestPath>)> onChosen) const;
    void Enqueue(std::shared_ptr<core::IExecutable> job) const;
    bool IsAllowed(std::string_view address) const;

    platform::IMessageBoxService& _boxes;
    DocumentLoadingServices _services;
    std::vector<core::RoutineHandle> _routines;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Asks which groups of a colour file to load, in the list selection dialog: every group ticked, OK applies
// the ticked ones.
class ColorGroupSelection final : public model::render::IColorGroupSelection {
public:
    void SelectGroups(const std::vector<std::string>& groups,
                      std::function<void(std::optional<std::vector<std::string>>)> onClosed) override;
};

// The menu commands of colour and link files (run by the shell's document loader) and of the colour
// popups, rows of the shell's command table.
void InstallColorCommands(const ShellServices& services);

}  // namespace qzr::shell

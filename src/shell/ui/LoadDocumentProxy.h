#pragma once

// The one entry through which the user, the command API and a hosting page load document link files and
// colour files into the running model: it picks the parser by the file name, starts the download or the
// file chooser, hands the content to the link cache or the colour loader as a job and reports the result.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "model/files/AttributeSource.h"
#include "model/files/DocumentLinkCache.h"
#include "model/render/ColorLoader.h"

namespace qzr::platform {
class IMessageBoxService;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::shell {

class CommandTable;

class LoadDocumentProxy {
public:
    // The filter of the file chooser for both kinds of file.
    static constexpr const char* FileFilter = "txt|xls|xlsx";
    // Asks the user for a local file with these extensions and calls back with its address (a file URI),
    // or not at all when the user cancels.
    using FileChooser = std::function<void(const std::string& filter, std::function<void(std::string)>)>;

    // Results and failures are shown in `boxes`, which outlives the loader's work.
    explicit LoadDocumentProxy(platform::IMessageBoxService& boxes);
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
    // package, or an http(s) address; a file address only when the package itself is a local folder.
    static bool IsAllowedAddress(std::string_view address);

private:
    void LoadLinks(std::shared_ptr<platform::RequestPath> path, model::AttributeSource source, bool clear,
                   model::DocumentLinkCache::LoadedCallback onLoaded);
    core::Routine LoadFromUri(std::string uri, model::AttributeSource source);

    platform::IMessageBoxService& _boxes;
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

// Registers the document loader, which shows its results in `boxes`, and the group question in the
// service locator (long-lived).
void InstallDocumentLoading(platform::IMessageBoxService& boxes);
// The menu commands of colour and link files and of the colour popups.
void InstallColorCommands(CommandTable& commands);

}  // namespace qzr::shell

#pragma once

// The start-up of the custom attributes: the definition workbooks of the package (or one the user
// chooses) are read, checked and turned into live attributes of their source's store, and each step
// leaves its lines in the source's load log.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "attributes/search/QueryServices.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "math/types/Color.h"
#include "platform/access/RequestPath.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::platform {
class IFileDownloaderFactory;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::attributes {

// What the custom attributes ask of the user interface; each hook may be empty (then only the log
// hears of it). The window's custom attributes panel registers it in the service registry, and the window
// gives it the file chooser; without one nothing is asked or shown.
struct CustomAttributeUserInterface {
    // Asks for a path to open (save false) or save to, of the extension filter "xls|xlsx" and the like;
    // `chosen` is called with the path once the user has chosen one, never when the user cancels.
    std::function<void(bool save, const std::string& extensions, const std::string& suggestedName,
                       std::function<void(const std::string& path)> chosen)>
        ChooseFile;
    // The same where a remote browser client in control answers with its own dialog: `forClient` then gets
    // its file (an upload that carries the bytes, or the file to send it with SendFile). When it is set
    // it asks instead of ChooseFile.
    std::function<void(bool save, const std::string& extensions, const std::string& suggestedName,
                       std::function<void(const std::string& path)> chosen,
                       std::function<void(platform::RequestPath file)> forClient)>
        ChooseFileOrClient;
    // Sends `bytes` as a browser client's file; `done` gets the failure, named with the file, or none.
    std::function<void(const platform::RequestPath& file, std::vector<std::uint8_t> bytes,
                       std::function<void(std::optional<std::string> failure)> done)>
        SendFile;
    std::function<void(const std::string& text)> ShowInformation;
    std::function<void(const std::string& text, const std::string& title)> ShowError;
    std::function<void(const std::string& text)> ShowWarning;
    // The loading screen: shown or hidden, its text and its share done.
    std::function<void(bool shown, const std::string& text, float progress)> Progress;
    // The text of a term key; without it the term's name stands in.
    std::function<std::string(const std::string& key)> Localize;
};

// The file the user chose for a workbook or changeset: a path on this computer, or a remote browser
// client's file (its upload, or the file to send it) named by its file name.
struct ChosenAttributeFile {
    // A path on this computer; implicit so that a path names its file.
    ChosenAttributeFile(std::string path);  // NOLINT(google-explicit-constructor)
    ChosenAttributeFile(const char* path)
        : ChosenAttributeFile(std::string(path)) {}  // NOLINT(google-explicit-constructor)
    explicit ChosenAttributeFile(platform::RequestPath client);

    std::string Name;
    std::shared_ptr<platform::RequestPath> Client;

    // What a downloader reads: the client's upload, or the local file.
    std::shared_ptr<platform::RequestPath> Request() const;
};

// Asks the user interface's chooser for a file: the client-aware one when it is set.
void ChooseAttributeFile(const CustomAttributeUserInterface& ui, bool save, const std::string& extensions,
                         const std::string& suggestedName,
                         std::function<void(ChosenAttributeFile file)> chosen);

class CustomAttributeLog {
public:
    std::vector<std::string> InfoLines;
    std::vector<std::string> ErrorLines;

    const std::string& MergedText() const { return _mergedText; }
    void SetMergedText(std::string text);
    void AddMergedTextLine(const std::string& line);
    void RefreshMergedText();
    void Reset();
    void PrintAll();

    core::Event<> OnMergedTextChanged;

private:
    std::string _mergedText = "No data was loaded";
};

struct LogContainer {
    AttributeSource Source = AttributeSource::Default;
    CustomAttributeLog ConfigurationLog;
    CustomAttributeLog DataLog;
    CustomAttributeLog ChangeSetLog;
    void Reset();
};

// Reads definition workbooks, of the package's defaults or of a chosen path, and reports each.
class CustomAttributeExcelRepository {
public:
    // The user interface the workbooks are asked for and their errors shown in, while there is one.
    using UserInterfaceGetter = std::function<const CustomAttributeUserInterface*()>;

    // Read workbooks become the definitions of the stores of `stores`.
    CustomAttributeExcelRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                   std::shared_ptr<CustomAttributeRepositoryManager> stores,
                                   UserInterfaceGetter userInterface);

    // The package's four optional workbooks, ".xls" and ".xlsx" of each source.
    void LoadDefaults();
    void StartLoad(std::shared_ptr<platform::RequestPath> path, AttributeSource source);
    // The file chooser's pick for the source; nothing when cancelled.
    void OpenLoadDialog(AttributeSource source);
    bool IsLoading(AttributeSource source) const;
    bool Error() const { return _error; }
    void ParseConfigurationFile(shared::IExcelElement& file, AttributeSource source);

    core::Event<const CustomAttributeExcelReaderResult&> OnDefinitionLoaded;

private:
    core::Routine LoadFile(std::shared_ptr<platform::RequestPath> path, AttributeSource source);

    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<CustomAttributeRepositoryManager> _stores;
    UserInterfaceGetter _userInterface;
    std::unordered_map<AttributeSource, int> _runningDefinitionLoaders;
    bool _error = false;
    // A file dialog answered after the repository went finds it gone.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

// Turns read workbooks into the attributes of their source's store.
class CustomAttributeController {
public:
    static constexpr math::types::Color EditModeColor{0.82F, 0.73F, 0.05F, 1.0F};

    // Shows the custom attributes panels' buttons in `guiState` (none: nowhere) once a source's attributes
    // are initiated; the definitions' filters are run as queries over what `queries` gives, and calculated
    // attributes read `calculations`.
    CustomAttributeController(std::shared_ptr<CustomAttributeRepositoryManager> stores,
                              std::shared_ptr<CustomAttributeExcelRepository> repository,
                              core::GuiStateHandler* guiState, std::function<QueryServices()> queries,
                              CalculationServices calculations);
    ~CustomAttributeController();

    LogContainer& Logs(AttributeSource source);
    void InitiateCustomAttributes(const CustomAttributeExcelReaderResult& result);
    // The definitions of the command interface; appended to or replacing the store's.
    core::Routine InitiateCustomAttributes(std::vector<CustomAttributeDefinition> definitions, bool append,
                                           AttributeSource attributeSource);
    // True while an initialisation of the source runs.
    bool IsInitializing(AttributeSource source) const;

    // Runs the initialisation of the store; at the end the package's default attribute state is read
    // when `loadDefault` is set.
    core::Routine LoadCustomAttributeData(
        AttributeSource source, std::vector<CustomAttributeDefinition> definitions,
        std::unordered_map<std::string, std::vector<std::optional<std::string>>> filterGroups,
        std::unordered_map<std::string, std::string> meta,
        std::vector<std::shared_ptr<LinkedCodeListTree>> trees, bool loadDefault, bool append);

    // Called once a store's initialisation ended with default data asked for.
    std::function<void(AttributeSource)> LoadDefaultAttributeState;

private:
    // The stores' InitDefinition, a source outside the enumeration logged.
    void InitDefinition(AttributeSource source);
    core::Routine Initialize(std::shared_ptr<CustomAttributeStore> store,
                             std::vector<CustomAttributeDefinition> definitions, AttributeSource source,
                             bool append);

    std::shared_ptr<CustomAttributeRepositoryManager> _stores;
    std::shared_ptr<CustomAttributeExcelRepository> _repository;
    core::GuiStateHandler* _guiState;
    std::function<QueryServices()> _queries;
    CalculationServices _calculations;
    std::unordered_map<AttributeSource, LogContainer> _logs;
    std::unordered_map<AttributeSource, int> _initializing;
    std::uint64_t _subscription = 0;
};

}  // namespace qzr::attributes

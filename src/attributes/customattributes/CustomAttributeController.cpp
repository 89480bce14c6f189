/*
 * Turns spreadsheets that define custom attributes into live attributes in a per-source store. The
 * repository downloads a file, has it parsed and raises OnDefinitionLoaded; the controller,
 * subscribed to that event, builds code lists, filter groups and definitions from the result and
 * starts a routine that fills the store. The long steps are coroutines that yield while downloads,
 * queries and set loads run, so their state lives in parameters held by value and in shared
 * pointers. Running counters and the store's loading flag are raised before the work and must come
 * down on each way out. Problems found on the way are gathered in the per-source logs.
 */
#include "attributes/customattributes/CustomAttributeController.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <sstream>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/MultiSearchQuery.h"
#include "attributes/sets/AttributeSet.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"
#include "shared/spreadsheet/ExcelWrapper.h"

namespace qzr::attributes {

namespace {

constexpr const char* kLineEnd = "\n";

// Any source other than SorviPid gives "Default"; the text is used for the log line in Initialize.
std::string SourceName(AttributeSource source) {
    return source == AttributeSource::SorviPid ? "SorviPid" : "Default";
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    // The size test must come first: with a text shorter than the suffix the unsigned subtraction
    // would wrap. For "a.XLSX" and ".xlsx" it is 6 - 5 = 1, and the tail ".XLSX" matches.
    return text.size() >= suffix.size() &&
           core::Utf8::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The elements a query of the source finds.
core::Routine RunQuery(QueryServices services, std::string query, AttributeSource source,
                       std::shared_ptr<std::unordered_set<ElementIdentifier>> found) {
    // The callback inserts into the shared set and does not replace it, so running several clauses
    // with the same `found` gives their union. The shared pointer keeps the set valid for the
    // callback whichever side finishes first.
    auto job = std::make_shared<MultiSearchQuery>(
        services, std::move(query), source,
        [found](std::vector<ElementIdentifier> elements) { found->insert(elements.begin(), elements.end()); },
        std::vector<std::string>{}, false, true);
    co_yield RunJob(job);
}

}  // namespace

// The other methods change the text through here, so listeners hear of each change. The event is
// raised even when the new text equals the old one.
void CustomAttributeLog::SetMergedText(std::string text) {
    _mergedText = std::move(text);
    OnMergedTextChanged();
}

// The line goes into the merged text alone, not into InfoLines or ErrorLines, so the next
// RefreshMergedText drops it.
void CustomAttributeLog::AddMergedTextLine(const std::string& line) {
    SetMergedText(_mergedText + line + kLineEnd);
}

// Rebuilds the text from the two line lists, errors first. Code that pushes to ErrorLines or
// InfoLines has to call this afterwards, or the shown text stays as it was.
void CustomAttributeLog::RefreshMergedText() {
    std::string text;
    if (ErrorLines.empty()) {
        text = std::string("No errors") + kLineEnd + kLineEnd;
    } else {
        text = std::string(kLineEnd) + "Error loading custom attributes: (" +
               std::to_string(ErrorLines.size()) + ")" + kLineEnd + kLineEnd;
        for (const auto& line : ErrorLines) {
            text += line + kLineEnd;
        }
    }
    text += std::string(kLineEnd) + "Info:" + kLineEnd + kLineEnd;
    for (const auto& line : InfoLines) {
        text += line + kLineEnd;
    }
    constexpr std::size_t kLimit = 10000;
    // Keeps the last 10000 bytes and puts a notice in front. A text of 10500 bytes loses its first
    // 500, and as errors stand at the top they are the first to go. The result is a little longer
    // than the limit because the notice is added after cutting.
    if (text.size() > kLimit) {
        text = std::string("Previous log removed...") + kLineEnd + text.substr(text.size() - kLimit);
    }
    SetMergedText(std::move(text));
}

// After a reset the merged text is not empty: it holds the "No errors" and "Info:" headings.
void CustomAttributeLog::Reset() {
    InfoLines.clear();
    ErrorLines.clear();
    RefreshMergedText();
}

void CustomAttributeLog::PrintAll() {
    // Refreshing first brings lines pushed since the last refresh into the printed text.
    RefreshMergedText();
    core::Logger().LogDebug(std::string("CustomAttribute initation log: ") + kLineEnd + _mergedText);
}

void LogContainer::Reset() {
    ConfigurationLog.Reset();
    DataLog.Reset();
    ChangeSetLog.Reset();
}

CustomAttributeExcelRepository::CustomAttributeExcelRepository(
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
    std::shared_ptr<CustomAttributeRepositoryManager> stores, UserInterfaceGetter userInterface)
    : _fileDownloaderFactory(std::move(downloaders)),
      _stores(std::move(stores)),
      _userInterface(std::move(userInterface)) {
    // The counts start at zero for both sources; LoadFile raises and lowers them, and IsLoading
    // reads them.
    _runningDefinitionLoaders[AttributeSource::Default] = 0;
    _runningDefinitionLoaders[AttributeSource::SorviPid] = 0;
}

// Requests both spreadsheet formats for each source. Either may be absent: LoadFile then writes a
// log line and raises no event.
void CustomAttributeExcelRepository::LoadDefaults() {
    const auto paths = AttributeServices::Paths();
    const auto start = [this](platform::RequestPath path, AttributeSource source) {
        StartLoad(std::make_shared<platform::RequestPath>(std::move(path)), source);
    };
    start(paths->GetCustomAttributeFile(), AttributeSource::Default);
    start(paths->GetCustomAttributeFileXlsx(), AttributeSource::Default);
    start(paths->GetSorviPidCustomAttributeFile(), AttributeSource::SorviPid);
    start(paths->GetSorviPidCustomAttributeFileXlsx(), AttributeSource::SorviPid);
}

void CustomAttributeExcelRepository::StartLoad(std::shared_ptr<platform::RequestPath> path,
                                               AttributeSource source) {
    core::ExecutionController::StartRoutine(LoadFile(std::move(path), source));
}

ChosenAttributeFile::ChosenAttributeFile(std::string path) : Name(std::move(path)) {}

// Members are initialised in the order of their declaration, so Name has to be declared before
// Client; otherwise Url would be read from a path already moved from.
ChosenAttributeFile::ChosenAttributeFile(platform::RequestPath client)
    : Name(client.Url), Client(std::make_shared<platform::RequestPath>(std::move(client))) {}

std::shared_ptr<platform::RequestPath> ChosenAttributeFile::Request() const {
    // A client's upload carries its bytes: the downloader reads them, nothing of this computer.
    return Client ? Client : std::make_shared<platform::RequestPath>(Name);
}

// Prefers the dialog that can also hand over a client's file and falls back to the plain one. When
// the interface offers neither, nothing happens and `chosen` is not called. The callbacks hold
// their own copy of `chosen`, so a dialog may answer after this function has returned.
void ChooseAttributeFile(const CustomAttributeUserInterface& ui, bool save, const std::string& extensions,
                         const std::string& suggestedName,
                         std::function<void(ChosenAttributeFile file)> chosen) {
    if (ui.ChooseFileOrClient) {
        ui.ChooseFileOrClient(
            save, extensions, suggestedName,
            [chosen](const std::string& path) { chosen(ChosenAttributeFile(path)); },
            [chosen](platform::RequestPath file) { chosen(ChosenAttributeFile(std::move(file))); });
    } else if (ui.ChooseFile) {
        ui.ChooseFile(save, extensions, suggestedName,
                      [chosen](const std::string& path) { chosen(ChosenAttributeFile(path)); });
    }
}

void CustomAttributeExcelRepository::OpenLoadDialog(AttributeSource source) {
    // The interface is asked for at the moment of use, not kept; without a getter, or when it
    // gives null, no dialog opens.
    const auto* ui = _userInterface ? _userInterface() : nullptr;
    if (ui == nullptr) {
        return;
    }
    ChooseAttributeFile(*ui, false, "xls|xlsx", "",
                        [this, alive = std::weak_ptr<char>(_alive), source](const ChosenAttributeFile& file) {
                            // The repository may have gone with its model while the dialog was open.
                            if (!alive.expired()) {
                                StartLoad(file.Request(), source);
                            }
                        });
}

bool CustomAttributeExcelRepository::IsLoading(AttributeSource source) const {
    // Uses find because operator[] would insert an entry and cannot be called in a const method. A
    // source without an entry counts as not loading.
    const auto it = _runningDefinitionLoaders.find(source);
    return it != _runningDefinitionLoaders.end() && it->second > 0;
}

// Downloads one file and parses it. Once the counters are raised, each normal way out has to call
// `finish` exactly once, or the source would go on showing as loading.
core::Routine CustomAttributeExcelRepository::LoadFile(std::shared_ptr<platform::RequestPath> path,
                                                       AttributeSource source) {
    std::shared_ptr<CustomAttributeStore> store;
    try {
        // When the source has no store the load still goes on; only the store's own counter is
        // left out.
        if (_stores) {
            store = (*_stores)[source];
        }
    } catch (const std::exception&) {
    }
    // Counted before the first wait, so IsLoading is already true while the download is pending.
    _runningDefinitionLoaders[source] += 1;
    if (store) {
        store->AddRunningDefinitionLoad(1);
    }
    const auto finish = [this, source, store] {
        _runningDefinitionLoaders[source] -= 1;
        if (store) {
            store->AddRunningDefinitionLoad(-1);
        }
    };
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(path);
    while (!downloader->IsDone()) {
        // The wait condition holds a raw pointer. That works because the routine's own frame owns
        // the downloader across the wait.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    const auto code = downloader->ResponseCode();
    // Both tests must pass: no error text and a code below 400. A 200 with an empty message is
    // parsed; a 404, or a 200 with a message, goes to the log.
    if ((!error || error->empty()) && code < 400) {
        core::Logger().Log("CustomAttributeRepository: Parsing File - Status: " + std::to_string(code));
        try {
            shared::ChunkedStream stream(downloader->Buffer());
            const auto bytes = stream.ReadToEnd();
            const std::span<const std::uint8_t> data(bytes);
            // The reader is picked by the ending of the Url, whatever its case, not by the
            // content. Anything that does not end in ".xlsx" is opened as the older xls format.
            auto workbook = EndsWithIgnoreCase(path->Url, ".xlsx") ? shared::ExcelWrapper::OpenXlsx(data)
                                                                   : shared::ExcelWrapper::OpenXls(data);
            ParseConfigurationFile(*workbook, source);
        } catch (const std::exception& failure) {
            _error = true;
            core::Logger().LogError("Error while loading CustomAttribute file " + path->Url);
            core::Logger().LogError(failure.what());
            // The counters come down before the error is shown, so loading has ended by the time
            // the user sees the message. The co_return below skips the `finish` at the end, which
            // keeps the count right.
            finish();
            const auto* ui = _userInterface ? _userInterface() : nullptr;
            if (ui != nullptr && ui->ShowError) {
                ui->ShowError("Error while loading CustomAttribute file " + path->Url + ": " + failure.what(),
                              "Error");
            }
            co_return;
        }
    } else {
        core::Logger().Log("CustomAttributeRepository: File not available - Status: " + std::to_string(code) +
                           " - " + error.value_or(""));
    }
    finish();
}

// The flag is cleared before the event is raised, because the controller's handler ignores a
// result while Error() is true.
void CustomAttributeExcelRepository::ParseConfigurationFile(shared::IExcelElement& file,
                                                            AttributeSource source) {
    _error = false;
    const auto result = CustomAttributeExcelReader::ParseConfigurationFile(file, source);
    OnDefinitionLoaded(result);
}

CustomAttributeController::CustomAttributeController(
    std::shared_ptr<CustomAttributeRepositoryManager> stores,
    std::shared_ptr<CustomAttributeExcelRepository> repository, core::GuiStateHandler* guiState,
    std::function<QueryServices()> queries, CalculationServices calculations)
    : _stores(std::move(stores)),
      _repository(std::move(repository)),
      _guiState(guiState),
      _queries(std::move(queries)),
      _calculations(std::move(calculations)) {
    // Gives each known source its log container, labelled with the source, and a zero count for
    // IsInitializing.
    for (const auto source : AllAttributeSources) {
        _logs[source].Source = source;
        _initializing[source] = 0;
    }
    if (_repository) {
        _subscription =
            _repository->OnDefinitionLoaded.Subscribe([this](const CustomAttributeExcelReaderResult& result) {
                if (_repository->Error()) {
                    return;
                }
                InitiateCustomAttributes(result);
            });
    }
}

CustomAttributeController::~CustomAttributeController() {
    // The handler captures `this`, so it must be removed before the controller goes; the
    // repository is shared and may live longer.
    if (_repository) {
        _repository->OnDefinitionLoaded.Unsubscribe(_subscription);
    }
}

LogContainer& CustomAttributeController::Logs(AttributeSource source) {
    // The check comes first because operator[] would create a log container for a source that has
    // none.
    CheckAttributeSource(source);
    return _logs[source];
}

bool CustomAttributeController::IsInitializing(AttributeSource source) const {
    const auto it = _initializing.find(source);
    return it != _initializing.end() && it->second > 0;
}

// Takes a parsed file from builder results to a running load. Code lists are built before the
// definitions, which need their result. The logs are reset before the builders' messages are
// copied in, so they speak of this file alone.
void CustomAttributeController::InitiateCustomAttributes(const CustomAttributeExcelReaderResult& result) {
    const AttributeSource source = result.Source;
    InitDefinition(source);
    const CodeListBuilder codeLists(result.CodeListEntries, result.LinkedCodeListDependencyGraphs);
    const FilterGroupDefinitionBuilder filters(result.FilterEntries);
    // Source attribute names are compared with the real keys without regard to case.
    std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> realKeys;
    try {
        if (const auto keys = AttributeServices::Keys()[source].RealAttributeKeyList()) {
            realKeys.insert(keys->begin(), keys->end());
        }
    } catch (const std::exception&) {
        // No keys registered: every source attribute counts as absent.
    }
    const CustomAttributeDefinitionBuilder definitions(result.CustomAttributes, codeLists.Result, realKeys,
                                                       source);
    LogContainer& logs = Logs(source);
    logs.Reset();
    auto& configuration = logs.ConfigurationLog;
    // Code list errors stand before definition errors, and below, warnings stand before plain
    // information.
    configuration.ErrorLines = codeLists.Errors;
    configuration.ErrorLines.insert(configuration.ErrorLines.end(), definitions.Errors.begin(),
                                    definitions.Errors.end());
    configuration.InfoLines = definitions.Warnings;
    configuration.InfoLines.insert(configuration.InfoLines.end(), definitions.Info.begin(),
                                   definitions.Info.end());
    for (const auto& tree : result.LinkedCodeListDependencyGraphs) {
        configuration.InfoLines.push_back("LinkedCodeList Graph [" + tree->Name + "]:" + kLineEnd +
                                          tree->Print());
    }
    configuration.RefreshMergedText();
    std::unordered_map<std::string, std::vector<std::optional<std::string>>> groups;
    for (const auto& [name, group] : filters.Result) {
        groups[name] = group.FilterClauses;
    }
    std::unordered_map<std::string, std::string> meta(result.MetaConfiguration.begin(),
                                                      result.MetaConfiguration.end());
    // `result` is a reference that belongs to the event, while the routine can run on after this
    // method returns, so it gets its own copies. The last two arguments ask for the default state
    // to be loaded and for the old content to be replaced.
    core::ExecutionController::StartRoutine(
        LoadCustomAttributeData(source, definitions.Result, std::move(groups), std::move(meta),
                                result.LinkedCodeListDependencyGraphs, true, false));
}

// Loads ready-made definitions without a file. With `append` the store keeps its attributes and
// filter groups; the log is reset in both cases. No filter groups or meta values are passed, and
// the default attribute state is not loaded.
core::Routine CustomAttributeController::InitiateCustomAttributes(
    std::vector<CustomAttributeDefinition> definitions, bool append, AttributeSource attributeSource) {
    if (!append) {
        InitDefinition(attributeSource);
    }
    Logs(attributeSource).Reset();
    co_yield LoadCustomAttributeData(attributeSource, std::move(definitions), {}, {}, {}, false, append);
}

void CustomAttributeController::InitDefinition(AttributeSource source) {
    try {
        _stores->InitDefinition(source);
    } catch (const std::exception& error) {
        // A source outside the enumeration: the load that follows reports it.
        core::Logger().LogWarning(std::string("No custom attribute store for the source: ") + error.what());
    }
}

// Frames Initialize with the work around it: finding the store, raising the counters, handing over
// groups and meta values, and afterwards registering the store and showing its panel button.
// Without a store it logs an error and changes nothing.
core::Routine CustomAttributeController::LoadCustomAttributeData(
    AttributeSource source, std::vector<CustomAttributeDefinition> definitions,
    std::unordered_map<std::string, std::vector<std::optional<std::string>>> filterGroups,
    std::unordered_map<std::string, std::string> meta, std::vector<std::shared_ptr<LinkedCodeListTree>> trees,
    bool loadDefault, bool append) {
    std::shared_ptr<CustomAttributeStore> store;
    try {
        store = (*_stores)[source];
    } catch (const std::exception&) {
        core::Logger().LogError("Tried to load attribute data without initiating the definition");
        co_return;
    }
    _initializing[source] += 1;
    store->SetIsLoading(true);
    co_yield nullptr;
    store->LinkedCodeListGraphs = std::move(trees);
    if (!append) {
        store->FilterGroupDefinitions.clear();
        store->FilterGroupElements.clear();
    }
    // A group or meta key that already exists is overwritten by the new value; other entries stay.
    for (auto& [name, clauses] : filterGroups) {
        store->FilterGroupDefinitions[name] = std::move(clauses);
    }
    for (auto& [key, value] : meta) {
        store->MetaConfiguration[key] = std::move(value);
    }
    // A failure caught here is logged and the routine goes on, so the count below still comes down
    // and the store is still registered with whatever was added to it.
    try {
        co_yield Initialize(store, std::move(definitions), source, append);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Initiating the custom attributes failed: ") + error.what());
    }
    _initializing[source] -= 1;
    try {
        AttributeServices::Keys()[source].SetCustomAttributeStore(store);
    } catch (const std::exception&) {
    }
    // The GUI state is optional; without it no panel button is switched on.
    if (auto* state = _guiState) {
        if (source == AttributeSource::Default) {
            state->Set(core::ConfigKey::ShowCustomAttributesPanelButton, true);
        } else if (source == AttributeSource::SorviPid) {
            state->Set(core::ConfigKey::ShowSorvipidCustomAttributesPanelButton, true);
        } else {
            core::Logger().LogWarning("Not implemented");
        }
    }
    // Runs last, when the store is filled and registered. The hook may be unset.
    if (loadDefault && LoadDefaultAttributeState) {
        LoadDefaultAttributeState(source);
    }
}

core::Routine CustomAttributeController::Initialize(std::shared_ptr<CustomAttributeStore> store,
                                                    std::vector<CustomAttributeDefinition> definitions,
                                                    AttributeSource source, bool append) {
    // Its destructor releases the mapping and clears the loading flag however the routine ends,
    // also by an exception or when its frame is destroyed. It holds a plain reference, which stays
    // valid because the `store` parameter outlives the routine's locals.
    struct Finish {
        CustomAttributeStore& Store;
        ~Finish() {
            Store.ReleaseMapping();
            Store.SetIsLoading(false);
        }
    } finish{*store};
    store->SetIsLoading(true);
    co_yield nullptr;
    if (append) {
        store->UsedConfiguration.insert(store->UsedConfiguration.end(), definitions.begin(),
                                        definitions.end());
    } else {
        store->UsedConfiguration = definitions;
    }
    // Raised once here, when the new configuration is known but the attributes are not built yet,
    // and again at the end when they are.
    if (!store->DefinitionChanged.Empty()) {
        store->DefinitionChanged();
        co_yield nullptr;
    }
    // Groups are resolved before any definition is handled, since source lines refer to them by
    // name. A group's clauses are joined by union and absent clauses are skipped; a group with no
    // clause is still stored, with an empty set.
    if (!append) {
        for (const auto& [name, clauses] : store->FilterGroupDefinitions) {
            auto found = std::make_shared<std::unordered_set<ElementIdentifier>>();
            for (const auto& clause : clauses) {
                if (clause) {
                    co_yield RunQuery(_queries(), *clause, source, found);
                }
            }
            store->FilterGroupElements[name] = std::move(*found);
        }
    }
    LogContainer& logs = Logs(source);
    auto& configuration = logs.ConfigurationLog;
    if (!append) {
        store->Clear();
    }
    const std::string initiating =
        core::Format("Initiating {0} custom attributes... ({1})", definitions.size(), SourceName(source));
    core::Logger().LogDebug(initiating);
    configuration.InfoLines.push_back(initiating);
    configuration.RefreshMergedText();

    // Stays null when the source has no changeable repository; the dynamic mappings are then built
    // with a null pointer.
    ChangeableAttributeMasterRepository* changeable = nullptr;
    try {
        changeable = &AttributeServices::ChangeableAttributes()[source];
    } catch (const std::exception&) {
    }
    // Filled by the first calculation line without a filter and then shared by all later ones,
    // across definitions. It is const so that no user can narrow it for the others.
    std::shared_ptr<const std::unordered_set<ElementIdentifier>> allElements;
    const std::string quote = "\"";
    for (const auto& definition : definitions) {
        // Both maps start anew for each definition, so the same Id in two definitions does not
        // clash.
        std::map<std::int32_t, std::unordered_set<ElementIdentifier>> captured;
        std::map<std::int32_t, int> idCount;
        for (const auto& sourceDefinition : definition.SourceDefinitions) {
            idCount[sourceDefinition.Id] += 1;
        }
        // Each element belongs to the first source line of an Id that finds it.
        const auto ensureDistinct = [&](const CustomAttributeSourceDefinition& sourceDefinition,
                                        std::unordered_set<ElementIdentifier>& elements) {
            // An Id used by a single line cannot overlap. With two lines of Id 7 finding {a, b, c}
            // and then {c, d}, the second loses c, one omitted element is reported, and d is added
            // to those taken.
            if (idCount[sourceDefinition.Id] < 2) {
                return;
            }
            auto& taken = captured[sourceDefinition.Id];
            std::size_t removed = 0;
            for (auto it = elements.begin(); it != elements.end();) {
                if (taken.contains(*it)) {
                    // erase returns the next valid iterator; stepping on from the erased one would
                    // be undefined behaviour.
                    it = elements.erase(it);
                    ++removed;
                } else {
                    ++it;
                }
            }
            if (removed > 0) {
                configuration.ErrorLines.push_back(
                    core::Format("Error at Id {0}: There are already items captured from a previous filter "
                                 "criteria of the same "
                                 "id.\nFilter groups need to be distinct. Omitted elements: {1}",
                                 sourceDefinition.Id, removed));
            }
            taken.insert(elements.begin(), elements.end());
        };
        if (definition.Mode != CustomAttributeDataType::Calculation) {
            std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>> mappings;
            auto ordered = definition.SourceDefinitions;
            // Sorting puts lines with the same source attribute side by side, so one loaded set
            // serves them all: B, A, B becomes A, B, B and needs two loads, not three. Elements
            // are captured in this order too, so between different attributes the one sorted first
            // wins.
            std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
                return a.SourceAttribute < b.SourceAttribute;
            });
            std::shared_ptr<IAttributeSet> loaded;
            // The order of the definition's source definitions is kept for the mappings.
            std::vector<
                std::pair<std::size_t, std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>>>>
                made;
            for (const auto& sourceDefinition : ordered) {
                // Loads when the attribute changes, and tries again when the previous load gave no
                // set. The old set is let go first, so this routine does not hold two at once.
                if (!loaded || loaded->Key() != sourceDefinition.SourceAttribute) {
                    loaded.reset();
                    auto result = std::make_shared<std::shared_ptr<IAttributeSet>>();
                    auto loader = std::make_shared<AttributeSetLoader>(
                        [result](std::shared_ptr<IAttributeSet> set) { *result = std::move(set); },
                        sourceDefinition.SourceAttribute, source, false, true);
                    co_yield RunJob(loader);
                    loaded = *result;
                }
                // No value means no restriction, which differs from an empty set, where the filter
                // found nothing. The trimmed filter is first taken as the name of a filter group,
                // and run as a query if no group has that name.
                std::optional<std::unordered_set<ElementIdentifier>> restriction;
                const std::string filter = core::Utf8::Trim(sourceDefinition.Filter);
                if (!filter.empty()) {
                    if (const auto group = store->FilterGroupElements.find(filter);
                        group != store->FilterGroupElements.end()) {
                        ensureDistinct(sourceDefinition, group->second);
                        restriction = group->second;
                    } else {
                        auto found = std::make_shared<std::unordered_set<ElementIdentifier>>();
                        co_yield RunQuery(_queries(), filter, source, found);
                        ensureDistinct(sourceDefinition, *found);
                        restriction = std::move(*found);
                    }
                }
                // Remembers where the line stood before sorting. Lines B, A, C are handled as A,
                // B, C with positions 1, 0, 2, and the sort below brings them back to B, A, C.
                // Equal lines share the first position, and the stable sort keeps them in the
                // order made.
                const std::size_t position =
                    static_cast<std::size_t>(std::find(definition.SourceDefinitions.begin(),
                                                       definition.SourceDefinitions.end(), sourceDefinition) -
                                             definition.SourceDefinitions.begin());
                // Each line gives a static mapping followed by a dynamic one, and this order
                // within the pair is kept when the pairs are joined. The restriction goes to the
                // static mapping alone.
                made.push_back({position,
                                {std::make_shared<StaticGroupValueToCustomValueMapping>(
                                     sourceDefinition, std::move(restriction), loaded.get()),
                                 std::make_shared<DynamicGroupValueToCustomValueMapping>(
                                     sourceDefinition, changeable, store.get())}});
            }
            std::stable_sort(made.begin(), made.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [position, pair] : made) {
                mappings.insert(mappings.end(), pair.begin(), pair.end());
            }
            store->Add(
                std::make_shared<ChangeableCustomAttribute>(definition, std::move(mappings), store.get()));
        } else {
            // Calculated attributes need the elements of each line but no loaded set, so the lines
            // stay in the given order. A filter here is run as a query without a look at the
            // filter groups.
            std::vector<std::pair<CustomAttributeSourceDefinition,
                                  std::shared_ptr<const std::unordered_set<ElementIdentifier>>>>
                relevant;
            for (const auto& sourceDefinition : definition.SourceDefinitions) {
                const std::string filter = core::Utf8::Trim(sourceDefinition.Filter);
                if (!filter.empty()) {
                    auto found = std::make_shared<std::unordered_set<ElementIdentifier>>();
                    co_yield RunQuery(_queries(), filter, source, found);
                    ensureDistinct(sourceDefinition, *found);
                    relevant.emplace_back(sourceDefinition, found);
                    continue;
                }
                if (!allElements) {
                    auto all = std::make_shared<std::unordered_set<ElementIdentifier>>();
                    // Waits, one yield per round, until the element storage exists and is
                    // initialised. It is looked up again each round, because neither the master
                    // nor the storage need be there yet.
                    while (true) {
                        auto* master = AttributeServices::Elements();
                        const model::elements::IElementStorage* storage = nullptr;
                        if (master != nullptr) {
                            storage = source == AttributeSource::Default
                                          ? static_cast<const model::elements::IElementStorage*>(
                                                &master->GetThreeDElementStorage())
                                          : master->GetSorviPidElementStorage();
                        }
                        if (storage != nullptr && storage->IsInitialized()) {
                            for (const auto& id : storage->Ids()) {
                                all->insert(id);
                            }
                            break;
                        }
                        co_yield nullptr;
                    }
                    allElements = all;
                }
                relevant.emplace_back(sourceDefinition, allElements);
            }
            // A calculation that cannot be built costs that one attribute: the error is logged,
            // its "initiated" line is skipped and the remaining definitions go on.
            try {
                store->Add(std::make_shared<CalculatedCustomAttribute>(definition, relevant, _calculations));
            } catch (const std::exception& error) {
                configuration.ErrorLines.push_back("Error: " + definition.Name + ": " + error.what());
                continue;
            }
        }
        configuration.InfoLines.push_back(quote + definition.Name + quote + " initiated");
    }
    // Brings the errors and "initiated" lines pushed in the loop into the shown text.
    configuration.RefreshMergedText();
    logs.DataLog.InfoLines.push_back(std::string(kLineEnd) + "Please load a data file.");
    logs.DataLog.RefreshMergedText();
    co_yield nullptr;
    configuration.PrintAll();
    co_yield nullptr;
    // Cleared before the last DefinitionChanged, so its listeners find the store no longer
    // loading. The mapping is released after them, when `finish` is destroyed.
    store->SetIsLoading(false);
    core::Logger().LogDebug("CustomAttribute initiation finished with " +
                            std::to_string(configuration.ErrorLines.size()) + " error(s)");
    if (!store->DefinitionChanged.Empty()) {
        store->DefinitionChanged();
    }
}

}  // namespace qzr::attributes

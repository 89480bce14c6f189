/*
 * Moves the changed values of the custom attributes between the mappings in memory and files: a
 * workbook with the whole attribute state, and a JSON changeset with the changes of the session.
 * The Start methods ask for a file or take a given one and start a routine, which yields while
 * downloads and worker jobs run. Reading collects the values by mapping Id and hands them over
 * through ApplyById, which then notifies each attribute once. Writing gathers the changeable
 * attributes on the calling thread and builds the workbook or JSON on a worker. Messages and
 * progress go through the registered user interface, if there is one.
 */
#include "attributes/customattributes/CustomAttributePersistence.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>

#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/services/UserInfoRepository.h"
#include "core/text/Extensions.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ZipUtils.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/api/Constants.h"
#include "shared/crypto/Base64.h"
#include "shared/io/ChunkedStream.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/ExcelWrapper.h"

namespace qzr::attributes {

namespace {

// Writing and reading share this one format, so a timestamp exported here can be parsed again on
// import.
constexpr std::string_view kTimestampFormat = shared::ApiModel::Constants::ChangeSetTimeStampFormat;
constexpr const char* kTerms =
    "Attributes/CustomAttributes/Persistence/CustomAttributesPersistenceRepository/";
constexpr const char* kLineEnd = "\n";

std::string Term(const std::string& name);

// The registered user interface, or one that asks and shows nothing.
const CustomAttributeUserInterface& Ui() {
    // The fallback is static so that the returned reference stays valid. The registered interface
    // is resolved again at every call, because another one may have taken its place.
    static const CustomAttributeUserInterface none;
    const auto* ui = core::InstanceLocator::Resolve<CustomAttributeUserInterface>();
    return ui != nullptr ? *ui : none;
}

void Progress(bool shown, const std::string& text, float progress) {
    if (Ui().Progress) {
        Ui().Progress(shown, text, progress);
    }
}

void Information(const std::string& text) {
    core::Logger().Log(text);
    if (Ui().ShowInformation) {
        Ui().ShowInformation(text);
    }
}

void ShowError(const std::string& text, const std::string& title = "Error") {
    core::Logger().LogError(text);
    if (Ui().ShowError) {
        Ui().ShowError(text, title);
    }
}

// Stands in for the user in exported entries that carry no user name.
std::string DeviceName() {
    return core::UserInfoRepository::DeviceName.value_or("Unknown device");
}

std::string FormatTimestamp(const core::DateTime& time) {
    return time.ToString(kTimestampFormat);
}

// Gives no value for text that is not exactly in the shared format; the callers treat that as an
// unreadable line.
std::optional<core::DateTime> ParseTimestamp(std::string_view text) {
    return core::DateTime::TryParseExact(text, kTimestampFormat, core::DateTimeStyles::None);
}

// One leading apostrophe, which the export puts before every data cell, is taken off again.
std::string StripApostrophe(std::optional<std::string> text) {
    // A missing cell becomes an empty string. Only the first apostrophe goes: "'12" becomes "12",
    // and "''a" becomes "'a", so a value that itself starts with an apostrophe survives the round
    // trip.
    std::string value = text.value_or("");
    if (!value.empty() && value.front() == '\'') {
        value.erase(0, 1);
    }
    return value;
}

std::shared_ptr<CustomAttributeStore> Store(AttributeSource source) {
    return AttributeServices::CustomAttributes()[source];
}

bool SaveText(const std::string& path, std::string_view text) {
    // Binary mode keeps the bytes of a workbook unchanged on platforms that translate line ends.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the check that follows also catches a write that fails at
    // that point, such as on a full disk.
    file.close();
    return !file.fail();
}

// Writes the chosen file: a local one at once; a browser client's goes to it as a download, whose failure
// is shown once it is known. False when the file could not be written or handed on.
bool SaveChosen(const ChosenAttributeFile& file, std::string_view text) {
    if (!file.Client) {
        return SaveText(file.Name, text);
    }
    if (!Ui().SendFile) {
        return false;
    }
    // The text is copied into a vector of its own, as the sending may go on after the caller's
    // buffer is gone. True then means that the file was handed on, not that it has arrived.
    Ui().SendFile(*file.Client, std::vector<std::uint8_t>(text.begin(), text.end()),
                  [](const std::optional<std::string>& failure) {
                      if (failure) {
                          ShowError(*failure);
                      }
                  });
    return true;
}

// Hides the loading screen when a routine ends, however it ends, and shows the failure unless it succeeded.
struct EndOfRoutine {
    // A reference, read when the routine ends. The flag must therefore be declared before this
    // object, so that it is destroyed after it; a path that leaves without setting it counts as a
    // failure.
    bool& Success;
    std::string Failure;
    ~EndOfRoutine() {
        Progress(false, "", 1.0F);
        if (!Success) {
            ShowError(Failure, "Error");
        }
    }
};

using ValuesById = std::map<std::int32_t, std::vector<std::pair<std::string, ChangedCustomValueRef>>>;
using MappingWrite = std::function<void(BaseGroupValueToCustomValueMapping&, const std::string&,
                                        const ChangedCustomValueRef&)>;

// Hands every value to the mappings of its Id in the changeable attributes of the source, then tells each
// attribute that received any of them once.
void ApplyById(AttributeSource source, const ValuesById& values, const MappingWrite& write) {
    // An Id that no mapping has is passed over silently. If several mappings share an Id, each of
    // them receives the values.
    for (const auto& attribute : AttributeServices::CustomAttributes()[source]->GetCustomAttributes()) {
        auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute);
        if (!changeable) {
            continue;
        }
        // Kept per attribute and not per mapping, so an attribute with three mappings that receive
        // values still sends one notification, after the last value is in.
        bool received = false;
        for (const auto& mapping : changeable->Mappings()) {
            const auto found = values.find(mapping->Id());
            if (found == values.end()) {
                continue;
            }
            for (const auto& [sourceValue, value] : found->second) {
                write(*mapping, sourceValue, value);
                received = true;
            }
        }
        if (received) {
            changeable->NotifyForBulkChanges(nullptr);
        }
    }
}

// Without a localizer the bare name is shown, for example TXT_OpenChangesetFile, and not the long
// key with its prefix.
std::string Term(const std::string& name) {
    const std::string key = kTerms + name;
    if (const auto& localize = Ui().Localize) {
        return localize(key);
    }
    return name;
}

}  // namespace

CustomAttributePersistenceRepository::CustomAttributePersistenceRepository(
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders)
    : _fileDownloaderFactory(std::move(downloaders)) {}

// Collects the attributes whose values can change; other kinds are left out. It reports progress
// and sets the dirty flag, so it runs in the calling routine and not in the worker job. The
// progress display stays on afterwards, which is why GenerateChangesetJson and GetChangesetText
// switch it off themselves.
std::vector<std::shared_ptr<ChangeableCustomAttribute>>
CustomAttributePersistenceRepository::PrepareChangeableAttributesForExport(AttributeSource source) {
    std::vector<std::shared_ptr<ChangeableCustomAttribute>> attributes;
    std::size_t states = 0;
    for (const auto& attribute : Store(source)->GetCustomAttributes()) {
        if (auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute)) {
            for (const auto& mapping : changeable->Mappings()) {
                // Counts every entry of the mappings, including those that the export later leaves
                // out, so the number shown can be higher than the number of lines written.
                states += mapping->Count();
            }
            attributes.push_back(std::move(changeable));
        }
    }
    Progress(true, core::Format("Exporting {0} attributes with {1} changes...", attributes.size(), states),
             0.05F);
    SetIsDirty(false);
    return attributes;
}

// Builds the workbook in memory, with the headers in row 0 and one entry per row from row 1. It
// runs on a worker thread, so it must not call the user interface.
std::shared_ptr<shared::ExcelElement> CustomAttributePersistenceRepository::WriteExcel(
    const std::vector<std::shared_ptr<ChangeableCustomAttribute>>& attributes) {
    auto workbook = shared::ExcelWrapper::CreateNew();
    const auto headers = CustomAttributeStateExcelColumnHeaders::ColumnHeaders();
    for (std::size_t column = 0; column < headers.size(); ++column) {
        workbook->SetValue(0, static_cast<std::int32_t>(column), core::Value(headers[column]));
    }
    std::int32_t row = 1;
    const std::string device = DeviceName();
    for (const auto& attribute : attributes) {
        for (const auto& mapping : attribute->Mappings()) {
            const auto& definition = mapping->SourceDefinition();
            mapping->ForEachMappingEntry([&](const std::string& sourceValue, const CustomValueState& state) {
                const ChangedCustomValue& current = *state.Current;
                // An entry at its default value carries no information and is left out, unless it
                // was set in this session. With the default "A", an older "A" is skipped, but a
                // value that the user has just put back to "A" is written. A missing value
                // compares as an empty string.
                if (current.CustomValue.value_or("") == definition.DefaultValue && !current.IsSessionChange) {
                    return;
                }
                // The leading apostrophe marks the cell as text, so that a value such as 007 is
                // not taken for a number. ApplyAttributeState removes it again.
                const auto put = [&](std::int32_t column, const std::string& text) {
                    workbook->SetValue(row, column, core::Value("'" + text));
                };
                // The column numbers follow the order of ColumnHeaders, and ApplyAttributeState
                // relies on the same order: Id, source value, custom value, user, timestamp. A
                // change to one of the three places needs the others to follow.
                put(0, std::to_string(mapping->Id()));
                put(1, sourceValue);
                put(2, current.CustomValue.value_or(""));
                put(3, current.User.value_or(device));
                put(4, current.TimestampUtc ? FormatTimestamp(*current.TimestampUtc) : std::string());
                // Advanced only for entries that were written, so skipped ones leave no empty
                // rows.
                ++row;
            });
        }
    }
    return workbook;
}

// Reads the rows into memory first and hands them to the mappings at the end. A missing column
// throws before any value has been applied; an unreadable row ends the reading, but the rows
// before it are still applied.
AttributeStateLoadResult CustomAttributePersistenceRepository::ApplyAttributeState(
    shared::IExcelElement& workbook, AttributeSource source) {
    AttributeStateLoadResult result;
    const shared::ExcelHelper helper(workbook);
    std::vector<std::int32_t> columns;
    for (const auto& header : CustomAttributeStateExcelColumnHeaders::ColumnHeaders()) {
        // Columns are found by their header text, so a workbook whose columns were rearranged
        // still loads. The index list keeps the order of ColumnHeaders, whatever the order in the
        // file.
        const auto column = helper.GetColumnIndex(header);
        if (column < 0) {
            throw base::FormatError("The attribute state workbook has no column \"" + header + "\"");
        }
        columns.push_back(column);
    }
    const std::int32_t rows = workbook.CellRangeRows();
    core::Logger().Log("Loading attribute state: " + std::to_string(rows) + " change(s) (" +
                       (source == AttributeSource::SorviPid ? "SorviPid" : "Default") + ")");
    // Filed by Id and then by source value, so if the same pair occurs in two rows, the later row
    // replaces the earlier one.
    std::map<std::int32_t, std::unordered_map<std::string, ChangedCustomValueRef>> filed;
    std::size_t read = 0;
    for (std::int32_t row = 1; row < rows; ++row) {
        if (!workbook.RowHasValue(row)) {
            continue;
        }
        const auto idText = StripApostrophe(workbook.GetValue(row, columns[0]));
        std::int32_t id = 0;
        const auto trimmed = core::Utf8::Trim(idText);
        const auto [ptr, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), id);
        // The whole trimmed text has to be a number that fits 32 bits. " 12 " is accepted; "12a"
        // is refused because the parse ends before the text does, and an empty cell or an
        // overflowing number is refused too.
        const bool idOk = !trimmed.empty() && ec == std::errc() && ptr == trimmed.data() + trimmed.size();
        // A timestamp that a spreadsheet program turned into a date cell is read as that date.
        std::optional<core::DateTime> timestamp;
        // A number that cannot be converted to a date throws; the exception is swallowed and the
        // timestamp stays empty, so the row is handled below as unreadable.
        if (const auto number = workbook.GetValueDouble(row, columns[4])) {
            try {
                timestamp = core::DateTime::FromOADate(*number);
            } catch (const std::exception&) {
            }
        } else {
            timestamp = ParseTimestamp(StripApostrophe(workbook.GetValue(row, columns[4])));
        }
        if (!idOk || !timestamp) {
            // Lines are counted from 1 as a spreadsheet shows them, while rows count from 0. If
            // row 4 of 10 filled rows is unreadable, the line reported is 5 and six rows are
            // skipped: rows 4 to 9, the faulty one included.
            result.StoppedAtLine = row + 1;
            for (std::int32_t rest = row; rest < rows; ++rest) {
                if (workbook.RowHasValue(rest)) {
                    ++result.RowsSkipped;
                }
            }
            core::Logger().LogError(
                "Line " + std::to_string(row + 1) +
                ": Used format could not be recognized. Stopped importing further values.");
            break;
        }
        auto value = std::make_shared<ChangedCustomValue>();
        value->CustomValue = StripApostrophe(workbook.GetValue(row, columns[2]));
        value->User = StripApostrophe(workbook.GetValue(row, columns[3]));
        value->TimestampUtc = timestamp;
        filed[id][StripApostrophe(workbook.GetValue(row, columns[1]))] = std::move(value);
        // Counts the rows read, so a row replaced by a later duplicate, or one whose Id no mapping
        // has, is part of the number in RowsApplied.
        ++read;
    }
    // Regroups the values into the form that ApplyById takes. The source values of an Id arrive in
    // no particular order, which does no harm as each occurs once here.
    ValuesById byId;
    for (auto& [id, values] : filed) {
        byId[id].assign(values.begin(), values.end());
    }
    // Values from a state file go in as initial changes, in contrast to those of a changeset,
    // which IntegrateChangeset imports or forces.
    ApplyById(source, byId,
              [](BaseGroupValueToCustomValueMapping& mapping, const std::string& sourceValue,
                 const ChangedCustomValueRef& value) { mapping.ImportInitialChange(sourceValue, value); });
    result.RowsApplied = read;
    return result;
}

// Each changeable attribute is reset and then notified, whether or not it held any changes.
void CustomAttributePersistenceRepository::SetToDefault(AttributeSource source) {
    for (const auto& attribute : Store(source)->GetCustomAttributes()) {
        if (auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute)) {
            changeable->SetToDefault(std::nullopt);
            changeable->NotifyForBulkChanges(nullptr);
        }
    }
}

// Runs the routine on the file the file chooser gives; nothing when the user cancels.
void CustomAttributePersistenceRepository::WithChosenFile(
    bool save, const char* extensions, std::function<core::Routine(ChosenAttributeFile)> start) {
    ChooseAttributeFile(Ui(), save, extensions, "",
                        [alive = _alive, start = std::move(start)](ChosenAttributeFile file) {
                            if (*alive) {
                                core::ExecutionController::StartRoutine(start(std::move(file)));
                            }
                        });
}

void CustomAttributePersistenceRepository::StartLoadAttributeState(AttributeSource source) {
    WithChosenFile(false, "xlsx", [this, source](ChosenAttributeFile file) {
        return LoadAttributeState(std::move(file), source, true);
    });
}

// Loads the state file that belongs to the source, without progress display and with a failed
// download tolerated. A source other than these two throws at once, before a routine is started.
void CustomAttributePersistenceRepository::StartLoadDefaultAttributeState(AttributeSource source) {
    const auto paths = AttributeServices::Paths();
    if (source == AttributeSource::Default) {
        core::ExecutionController::StartRoutine(
            LoadAttributeState(paths->GetCustomAttributeDefaultDataFile().Url, source, false));
    } else if (source == AttributeSource::SorviPid) {
        core::ExecutionController::StartRoutine(
            LoadAttributeState(paths->GetSorviPidCustomAttributeDefaultDataFile().Url, source, false));
    } else {
        throw base::NotImplementedError("No default attribute state for this source");
    }
}

// Wraps ReadAttributeState, so that the end of the load is announced on success, on failure and
// after an exception alike. It keeps its own copy of the alive flag, because the repository may be
// destroyed while the routine is suspended.
core::Routine CustomAttributePersistenceRepository::LoadAttributeState(ChosenAttributeFile file,
                                                                       AttributeSource source,
                                                                       bool showProgress) {
    const std::shared_ptr<bool> alive = _alive;
    bool success = false;
    std::exception_ptr failure;
    if (showProgress) {
        Progress(true, Term("TXT_LoadingAttributeStateFile"), 0.0F);
    }
    try {
        co_yield ReadAttributeState(std::move(file), source, showProgress, success);
    } catch (...) {
        // Held back until the end of the load has been announced, and rethrown as the last step.
        // Rethrowing here would leave whoever waits for that announcement without it.
        failure = std::current_exception();
    }
    // Only a load that ended says so: a routine dropped before its end (the program closing while the
    // file downloads) announces nothing, and a repository that went meanwhile is not touched.
    if (!*alive) {
        co_return;
    }
    CustomAttributesFinishedLoading(source);
    if (showProgress) {
        Progress(false, "", 1.0F);
    }
    if (!success) {
        ShowError(Term("TXT_ErrorOccuredWhileLoadingAttributeState"));
    } else {
        // After a full load the values in memory are those of the file, so there is nothing left
        // to save.
        SetIsDirty(false);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Downloads the file, opens it as a workbook and applies it. The outcome goes into success, which
// lives in the frame of LoadAttributeState; that frame stays in place while it waits for this
// routine. Each early return that leaves the flag false makes the caller show the error.
core::Routine CustomAttributePersistenceRepository::ReadAttributeState(ChosenAttributeFile file,
                                                                       AttributeSource source,
                                                                       bool showProgress, bool& success) {
    const std::shared_ptr<bool> alive = _alive;
    co_yield nullptr;
    // The repository may have gone during the first pause, and the downloader factory used below
    // is one of its members.
    if (!*alive) {
        co_return;
    }
    const std::string& path = file.Name;
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(file.Request());
    while (!downloader->IsDone()) {
        // The condition holds a plain pointer, which is valid as the local downloader stays alive
        // throughout the wait.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    // A response code of 400 or more is a failure even without an error text.
    if ((error && !error->empty()) || downloader->ResponseCode() >= 400) {
        const std::string message = path + " Loading file failed: " + error.value_or("");
        if (showProgress) {
            core::Logger().LogError(message);
        } else {
            core::Logger().Log(message);
            // A default state file that cannot be fetched is no error for the user: it is logged
            // as plain information and the load counts as done, with no values applied. A file
            // that arrives but cannot be read still fails.
            success = true;
        }
        co_return;
    }
    core::Logger().Log("CustomAttributePersistenceRepository: Parsing File - Status: " +
                       std::to_string(downloader->ResponseCode()));
    if (showProgress) {
        Progress(true, Term("TXT_OpenAttributeStateFile"), 0.0F);
    }
    co_yield nullptr;
    std::shared_ptr<shared::ExcelElement> workbook;
    try {
        shared::ChunkedStream stream(downloader->Buffer());
        const auto bytes = stream.ReadToEnd();
        workbook = shared::ExcelWrapper::OpenXlsx(std::span<const std::uint8_t>(bytes));
    } catch (const std::exception& failure) {
        core::Logger().LogError("Error while loading attribute state file " + path);
        core::Logger().LogError(failure.what());
        co_return;
    }
    AttributeStateLoadResult result;
    try {
        result = ApplyAttributeState(*workbook, source);
    } catch (const std::exception& failure) {
        core::Logger().LogError(path + ": " + failure.what());
        co_return;
    }
    co_yield nullptr;
    success = true;
    if (result.StoppedAtLine && Ui().ShowWarning) {
        Ui().ShowWarning(
            core::Format("{0}: line {1} could not be read; it and the {2} row(s) after it were not loaded.",
                         path, *result.StoppedAtLine, result.RowsSkipped - 1));
    }
}

void CustomAttributePersistenceRepository::StartExportAttributeState(AttributeSource source) {
    WithChosenFile(true, "xlsx", [this, source](ChosenAttributeFile file) {
        return ExportAttributeState(std::move(file), source);
    });
}

// Gathers the attributes in the routine, builds the workbook on a worker and saves it back in the
// routine. The end object hides the progress display and shows the error on every path that does
// not set success.
core::Routine CustomAttributePersistenceRepository::ExportAttributeState(ChosenAttributeFile file,
                                                                         AttributeSource source) {
    const std::string path = file.Name;
    bool success = false;
    const EndOfRoutine end{success, "An error occured while exporting attribute state."};
    Progress(true, Term("TXT_ExportingAttributeState"), 0.0F);
    co_yield nullptr;
    const auto attributes = PrepareChangeableAttributesForExport(source);
    co_yield nullptr;
    Progress(true, Term("TXT_ExportingAttributeState"), 0.7F);
    // The slot for the result is shared with the job, so the worker still has a valid place to
    // write to if the routine is dropped while the job runs.
    auto workbook = std::make_shared<std::shared_ptr<shared::ExcelElement>>();
    auto job =
        std::make_shared<core::VoidAsyncJob>([workbook, attributes] { *workbook = WriteExcel(attributes); });
    job->Start();
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    // The slot is filled after WriteExcel has returned, so it is still empty if the building
    // failed. Leaving here with success unset shows the error.
    if (!*workbook) {
        co_return;
    }
    Progress(true, Term("TXT_ExportingAttributeStateSavingFile"), 0.95F);
    std::ostringstream bytes;
    (*workbook)->Save(bytes);
    // For a local file this tells whether the bytes were written; for a browser client, only that
    // the download was handed over.
    success = SaveChosen(file, bytes.str());
    co_yield nullptr;
    if (success) {
        Information(Term("TXT_ExportAttributeStateFinished"));
    } else {
        // The message to the user comes from the end object; this entry adds the path to the log.
        core::Logger().LogError("The attribute state could not be written to " + path);
    }
}

// Turns the entries of the mappings into changeset lines. Without exportAll these are the changes
// of the session alone; with it every entry is taken, also one at its default value, which
// WriteExcel would leave out.
shared::ApiModel::ChangeSet CustomAttributePersistenceRepository::PrepareChangeSet(
    const std::vector<std::shared_ptr<ChangeableCustomAttribute>>& attributes, bool exportAll) {
    shared::ApiModel::ChangeSet changeSet;
    // Taken once before the loop, so that all entries without a timestamp of their own get the
    // same one. It has the shared format, which the import requires of every line.
    const std::string now = FormatTimestamp(core::DateTime::UtcNow());
    const std::string device = DeviceName();
    for (const auto& attribute : attributes) {
        for (const auto& mapping : attribute->Mappings()) {
            mapping->ForEachMappingEntry([&](const std::string& sourceValue, const CustomValueState& state) {
                const ChangedCustomValue& current = *state.Current;
                if (!exportAll && !current.IsSessionChange) {
                    return;
                }
                shared::ApiModel::ChangeSetLine line;
                line.Id = mapping->Id();
                line.SourceValue = sourceValue;
                line.CustomValue = current.CustomValue.value_or("");
                line.User = current.User.value_or(device);
                line.Timestamp = current.TimestampUtc ? FormatTimestamp(*current.TimestampUtc) : now;
                line.IsSessionChange = current.IsSessionChange;
                changeSet.Changes.push_back(std::move(line));
            });
        }
    }
    return changeSet;
}

shared::ApiModel::ChangeSet CustomAttributePersistenceRepository::ExportChanges(AttributeSource source,
                                                                                bool exportAll) {
    return PrepareChangeSet(PrepareChangeableAttributesForExport(source), exportAll);
}

std::string CustomAttributePersistenceRepository::SerializeChangeset(
    const std::vector<std::shared_ptr<ChangeableCustomAttribute>>& attributes) {
    return core::OrderedJson(PrepareChangeSet(attributes, false)).dump();
}

// Every failure leaves as a FormatError, so callers have one kind to deal with. Text that is no
// JSON is reported with the byte position of the fault; valid JSON of the wrong shape ends in the
// second handler. The more specific handler has to come first, since a parse error is also a
// std::exception.
shared::ApiModel::ChangeSet CustomAttributePersistenceRepository::ParseChangeset(const std::string& json) {
    try {
        return core::OrderedJson::parse(json).get<shared::ApiModel::ChangeSet>();
    } catch (const nlohmann::json::parse_error& error) {
        throw base::FormatError("The text is no changeset: it is no valid JSON (the fault lies at byte " +
                                std::to_string(error.byte) + ")");
    } catch (const std::exception& error) {
        throw base::FormatError(std::string("The text is no changeset: ") + error.what());
    }
}

void CustomAttributePersistenceRepository::GetChangesetJson(std::function<void(std::string)> resultAction,
                                                            AttributeSource source) {
    core::ExecutionController::StartRoutine(GenerateChangesetJson(std::move(resultAction), source));
}

core::Routine CustomAttributePersistenceRepository::GenerateChangesetJson(
    std::function<void(std::string)> resultAction, AttributeSource source) {
    // The export's preparation runs at once on the main thread, the JSON on a worker.
    auto attributes = PrepareChangeableAttributesForExport(source);
    Progress(false, "", 1.0F);
    // Shared with the worker job, which may still be writing when this routine has been dropped.
    auto json = std::make_shared<std::string>();
    co_yield ExportChangesetToJson(std::move(attributes), json);
    // Reached after the nested routine has seen the job end, so the text is no longer being
    // written to.
    resultAction(*json);
}

core::Routine CustomAttributePersistenceRepository::ExportChangesetToJson(
    std::vector<std::shared_ptr<ChangeableCustomAttribute>> attributes, std::shared_ptr<std::string> json) {
    // The job owns the list of attributes, and with it shares in the attributes themselves, so
    // they stay alive until the worker is finished.
    auto job = std::make_shared<core::VoidAsyncJob>(
        [json, attributes = std::move(attributes)] { *json = SerializeChangeset(attributes); });
    job->Start();
    while (!job->IsDone()) {
        co_yield nullptr;
    }
}

void CustomAttributePersistenceRepository::StartExportChangeset(AttributeSource source) {
    WithChosenFile(true, "json", [this, source](ChosenAttributeFile file) {
        return ExportChangeSet(std::move(file), source);
    });
}

core::Routine CustomAttributePersistenceRepository::ExportChangeSet(ChosenAttributeFile file,
                                                                    AttributeSource source) {
    const std::string path = file.Name;
    bool success = false;
    const EndOfRoutine end{success, "An error occured while exporting changeset."};
    Progress(true, Term("TXT_ExportingChangeset"), 0.0F);
    co_yield nullptr;
    auto attributes = PrepareChangeableAttributesForExport(source);
    co_yield nullptr;
    auto json = std::make_shared<std::string>();
    co_yield ExportChangesetToJson(std::move(attributes), json);
    // Even a changeset without lines gives some JSON text, so an empty string means that the job
    // did not complete.
    if (json->empty()) {
        co_return;
    }
    Progress(true, Term("TXT_ExportingChangesetSavingFile"), 0.95F);
    // The save's result decides: a changeset that did not reach the disk is no finished export.
    success = SaveChosen(file, *json);
    co_yield nullptr;
    if (success) {
        Information(Term("TXT_ExportChangesetFinished"));
    } else {
        core::Logger().LogError("The changeset could not be written to " + path);
    }
}

void CustomAttributePersistenceRepository::StartImportChangeset(AttributeSource source) {
    WithChosenFile(false, "json", [this, source](ChosenAttributeFile file) {
        return ImportChangeset(std::move(file), source);
    });
}

// Downloads and parses the chosen changeset, then lets IntegrateChangeset apply it. A failed
// download or unreadable text returns with success unset, so the end object shows the error.
core::Routine CustomAttributePersistenceRepository::ImportChangeset(ChosenAttributeFile file,
                                                                    AttributeSource source) {
    const std::string path = file.Name;
    bool success = false;
    const EndOfRoutine end{success, Term("TXT_ErrorOccuredWhileImportingTheChangeset")};
    Progress(true, Term("TXT_LoadingAttributeChangesetFile"), 0.0F);
    co_yield nullptr;
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(file.Request());
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    if ((error && !error->empty()) || downloader->ResponseCode() >= 400) {
        core::Logger().LogError("The changeset file " + path + " could not be read: " + error.value_or(""));
        co_return;
    }
    core::Logger().Log("CustomAttributePersistenceRepository: Parsing File - Status: " +
                       std::to_string(downloader->ResponseCode()));
    Progress(true, Term("TXT_OpenChangesetFile"), 0.0F);
    co_yield nullptr;
    shared::ApiModel::ChangeSet changeset;
    try {
        shared::ChunkedStream stream(downloader->Buffer());
        const auto bytes = stream.ReadToEnd();
        changeset = ParseChangeset(core::Utf8::DecodeText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    } catch (const std::exception& failure) {
        core::Logger().LogError("Error while loading changeset file " + path + ": " + failure.what());
        co_return;
    }
    // Whatever the file says, imported lines count as changes of this session. That way the next
    // changeset export includes them, and the workbook export keeps them even at their default
    // value.
    for (auto& line : changeset.Changes) {
        line.IsSessionChange = true;
    }
    co_yield IntegrateChangeset(std::move(changeset), source, false, true);
    // Set once the integration has ended. An unreadable timestamp has already been reported there,
    // so no second error message follows.
    success = true;
}

// The text is parsed before the routine starts, so invalid text throws a FormatError directly to
// the caller. The lines are marked as session changes, as in ImportChangeset.
void CustomAttributePersistenceRepository::StartIntegratingJson(const std::string& json,
                                                                AttributeSource source) {
    auto changeset = ParseChangeset(json);
    for (auto& line : changeset.Changes) {
        line.IsSessionChange = true;
    }
    core::ExecutionController::StartRoutine(IntegrateChangeset(std::move(changeset), source, false, true));
}

// Takes the lines as they are: IsSessionChange keeps the value that the caller gave it, unlike in
// the two imports from JSON.
void CustomAttributePersistenceRepository::StartIntegratingChangeset(shared::ApiModel::ChangeSet changeSet,
                                                                     AttributeSource source, bool forceSet) {
    core::ExecutionController::StartRoutine(IntegrateChangeset(std::move(changeSet), source, forceSet, true));
}

// Checks and collects every line before any mapping is touched, so a changeset is applied as a
// whole or not at all. The routine pauses now and then during the collecting to keep the program
// responsive.
core::Routine CustomAttributePersistenceRepository::IntegrateChangeset(shared::ApiModel::ChangeSet changeset,
                                                                       AttributeSource source, bool forceSet,
                                                                       bool showLoadScreen) {
    // Its destructor hides the loading screen on every way out, including the early return and an
    // exception.
    struct Finish {
        bool Shown;
        ~Finish() {
            if (Shown) {
                Progress(false, "", 1.0F);
            }
        }
    } finish{showLoadScreen};
    Progress(showLoadScreen, Term("TXT_LoadingAttributeChanges"), 0.0F);
    co_yield nullptr;
    const std::size_t count = changeset.Changes.size();
    // One pause per hundredth of the lines: 1000 lines give steps of 10, with pauses before the
    // indices 10, 20 and so on. Below 100 lines the step is 0, which matches once, before the
    // first line, and not again as the counter is then at least 1.
    const std::size_t stepSize = count / 100;
    std::size_t sincePause = 0;
    float progress = 0.0F;
    ValuesById collected;
    for (std::size_t i = 0; i < count; ++i) {
        if (sincePause == stepSize) {
            sincePause = 0;
            Progress(showLoadScreen,
                     Term("TXT_LoadingAttributeChanges") +
                         core::Format(" ({0}/{1})...",
                                      static_cast<long long>(
                                          std::nearbyint(progress * static_cast<float>(stepSize) * 100.0F)),
                                      count),
                     progress);
            progress += 0.01F;
            co_yield nullptr;
        }
        const auto& line = changeset.Changes[i];
        const auto timestamp = ParseTimestamp(line.Timestamp);
        if (!timestamp) {
            // Lines are numbered from 1 in the message. Returning here drops what was collected so
            // far, as nothing has been handed to the mappings yet.
            ShowError(
                core::Format("Changeset line {0}: the timestamp \"{1}\" is not in the form {2}; nothing was "
                             "integrated.",
                             i + 1, line.Timestamp, kTimestampFormat));
            co_return;
        }
        auto value = std::make_shared<ChangedCustomValue>();
        value->CustomValue = line.CustomValue;
        value->User = line.User;
        value->TimestampUtc = timestamp;
        value->IsSessionChange = line.IsSessionChange;
        // Lines with the same Id and source value are all kept and reach the mapping in the order
        // of the changeset, whereas the workbook import keeps just the last of them.
        collected[line.Id].emplace_back(line.SourceValue, std::move(value));
        ++sincePause;
    }
    ApplyById(source, collected,
              [forceSet](BaseGroupValueToCustomValueMapping& mapping, const std::string& sourceValue,
                         const ChangedCustomValueRef& value) {
                  if (forceSet) {
                      mapping.ForceSetChange(sourceValue, value);
                  } else {
                      mapping.ImportChange(sourceValue, value);
                  }
              });
    co_yield nullptr;
    SetIsDirty(true);
}

// Gives the session changes as text, one per line, with tabs between the fields and an apostrophe
// before each. A line begins like '12, a tab, 'A, a tab, 'B for Id 12 with the source value A
// changed to B.
std::string CustomAttributePersistenceRepository::GetChangesetText(AttributeSource source) {
    const auto changeset = ExportChanges(source, false);
    Progress(false, "", 1.0F);
    std::unordered_map<std::int32_t, std::string> names;
    for (const auto& attribute : Store(source)->GetCustomAttributes()) {
        for (const auto& definition : attribute->Definition().SourceDefinitions) {
            // Tells the reader which attribute and which source attribute an Id belongs to. If an
            // Id occurs in several definitions, the last one visited gives the name.
            names[definition.Id] = attribute->Definition().Name + " (" + definition.SourceAttribute + ")";
        }
    }
    std::string text;
    for (const auto& line : changeset.Changes) {
        // Looking up an Id without a definition inserts an empty name, so the line keeps its six
        // fields.
        const std::string fields[] = {std::to_string(line.Id), line.SourceValue, line.CustomValue, line.User,
                                      line.Timestamp,          names[line.Id]};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            text += (i > 0 ? "\t'" : "'") + fields[i];
        }
        text += kLineEnd;
    }
    // The text ends with an additional line end, so without any changes the result is a single
    // line end and not an empty string.
    return text + kLineEnd;
}

}  // namespace qzr::attributes

#pragma once

// The custom values of a source saved to and read from the attribute state workbook, and exchanged as
// changesets: JSON files, or mail bodies that carry the compressed JSON with a checksum.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/ChangesetEmailProvider.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "core/jobs/Routine.h"
#include "shared/api/ChangeSet.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::shared {
class IExcelElement;
class ExcelElement;
}  // namespace qzr::shared

namespace qzr::attributes {

struct CustomAttributeStateExcelColumnHeaders {
    static constexpr const char* Id = "Id";
    static constexpr const char* SourceValue = "SourceValue";
    static constexpr const char* CustomValue = "CustomValue";
    static constexpr const char* User = "User";
    static constexpr const char* Timestamp = "Timestamp";
    static std::vector<std::string> ColumnHeaders() {
        return {Id, SourceValue, CustomValue, User, Timestamp};
    }
};

// What a state workbook load read: the rows applied and, when a row could not be read, where it stopped.
struct AttributeStateLoadResult {
    std::size_t RowsApplied = 0;
    std::optional<std::int32_t> StoppedAtLine;
    std::size_t RowsSkipped = 0;
};

class CustomAttributePersistenceRepository {
public:
    explicit CustomAttributePersistenceRepository(
        std::shared_ptr<platform::IFileDownloaderFactory> downloaders);
    ~CustomAttributePersistenceRepository() { *_alive = false; }
    CustomAttributePersistenceRepository(const CustomAttributePersistenceRepository&) = delete;
    CustomAttributePersistenceRepository& operator=(const CustomAttributePersistenceRepository&) = delete;

    static bool IsDirty() { return CustomAttributeValuesDirty; }
    static void SetIsDirty(bool value) { CustomAttributeValuesDirty = value; }

    // The changeable attributes of the source's store; clears the dirty flag.
    static std::vector<std::shared_ptr<ChangeableCustomAttribute>> PrepareChangeableAttributesForExport(
        AttributeSource source);
    // Every value that differs from its default or was set in this session, each cell after an
    // apostrophe so that no spreadsheet program reads it as a formula.
    static std::shared_ptr<shared::ExcelElement> WriteExcel(
        const std::vector<std::shared_ptr<ChangeableCustomAttribute>>& attributes);
    // The values of an opened state workbook into the source's attributes. A missing header is a
    // base::FormatError naming it.
    static AttributeStateLoadResult ApplyAttributeState(shared::IExcelElement& workbook,
                                                        AttributeSource source);
    static void SetToDefault(AttributeSource source);

    void StartLoadAttributeState(AttributeSource source);
    void StartLoadDefaultAttributeState(AttributeSource source);
    core::Routine LoadAttributeState(ChosenAttributeFile file, AttributeSource source, bool showProgress);
    void StartExportAttributeState(AttributeSource source);
    core::Routine ExportAttributeState(ChosenAttributeFile file, AttributeSource source);

    static shared::ApiModel::ChangeSet PrepareChangeSet(
        const std::vector<std::shared_ptr<ChangeableCustomAttribute>>& attributes, bool exportAll);
    static shared::ApiModel::ChangeSet ExportChanges(AttributeSource source, bool exportAll);
    static std::string SerializeChangeset(
        const std::vector<std::shared_ptr<ChangeableCustomAttribute>>& attributes);
    // Base::InvalidDataError for text that is no changeset.
    static shared::ApiModel::ChangeSet ParseChangeset(const std::string& json);
    // Builds the JSON of the source's session changes beside the frames and hands it to `resultAction` on
    // the main thread (through GenerateChangesetJson).
    void GetChangesetJson(std::function<void(std::string)> resultAction, AttributeSource source);
    // Builds the JSON of the attributes' session changes on a worker, one step a frame until it is done,
    // and leaves it in `json`.
    static core::Routine ExportChangesetToJson(
        std::vector<std::shared_ptr<ChangeableCustomAttribute>> attributes,
        std::shared_ptr<std::string> json);
    void StartExportChangeset(AttributeSource source);
    core::Routine ExportChangeSet(ChosenAttributeFile file, AttributeSource source);
    void StartImportChangeset(AttributeSource source);
    core::Routine ImportChangeset(ChosenAttributeFile file, AttributeSource source);
    // Every line becomes a session change; the integration starts and is not waited for.
    void StartIntegratingJson(const std::string& json, AttributeSource source);
    void StartIntegratingChangeset(shared::ApiModel::ChangeSet changeSet, AttributeSource source,
                                   bool forceSet);
    static core::Routine IntegrateChangeset(shared::ApiModel::ChangeSet changeset, AttributeSource source,
                                            bool forceSet, bool showLoadScreen);
    static std::string GetChangesetText(AttributeSource source);

private:
    static core::Routine GenerateChangesetJson(std::function<void(std::string)> resultAction,
                                               AttributeSource source);

public:
    // Raised when a state load of a source ended, successful or not.
    core::Event<AttributeSource> CustomAttributesFinishedLoading;

private:
    void WithChosenFile(bool save, const char* extensions,
                        std::function<core::Routine(ChosenAttributeFile)> start);
    // The steps of LoadAttributeState up to its end: the download, the workbook read and applied;
    // `success` tells whether it was read (a missing default file counts as read).
    core::Routine ReadAttributeState(ChosenAttributeFile file, AttributeSource source, bool showProgress,
                                     bool& success);

    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    // A file dialog answers after it closes; by then the repository may have gone with its model.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::attributes

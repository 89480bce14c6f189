#pragma once

// The values of the changeable custom attributes for the selected objects, as the custom attributes
// panel edits them: one row per attribute that the selection's source values reach. A committed value is
// set for every source value group of the selection.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeEditServices.h"
#include "attributes/customattributes/SourceToCustomAttribute.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "interaction/selection/Selection.h"

namespace qzr::attributes {

class AttributeLookupGroupLoader;

struct CustomAttributeEditRow {
    std::shared_ptr<ChangeableCustomAttribute> Attribute;
    SourceValueToElements SourceValueGroups;
    // The value the groups share; none when they differ or have none.
    std::optional<std::string> Value;
    bool Mixed = false;
    // Who set the shared value and when, as a loaded workbook or changeset claims it; none for a value set
    // here or a default.
    std::optional<std::string> ClaimedUser;
    std::optional<std::string> ClaimedTimestamp;
};

// How the sheets show the elements of an edited row of the sheets' custom attributes: given them, the
// sheet in front greys every other element; given null, it shows its colours again. The P&ID viewer
// registers it.
class ISheetEditHighlight {
public:
    virtual ~ISheetEditHighlight() = default;
    virtual void Highlight(const std::unordered_set<ElementIdentifier>* associated) = 0;
};

// How the sheets' labels follow a value committed here: the sheet comments that show the attribute of one
// of the elements take the new value as their text. The P&ID viewer registers it.
class ISheetAttributeComments {
public:
    virtual ~ISheetAttributeComments() = default;
    virtual void UpdateComments(const std::unordered_set<ElementIdentifier>& elements,
                                const std::string& attributeName, const std::string& attributeValue) = 0;
};

class CustomAttributeEditController {
public:
    static constexpr std::size_t MaxSelection = 1000;
    // More groups than this are written without a notification each and announced once.
    static constexpr std::size_t BulkNotificationThreshold = 20;

    // Follows `selection` for the default source; without one it edits what OnSelectionChanged is told. The
    // open model's stores and displays come through `services`.
    CustomAttributeEditController(AttributeSource source, interaction::Selection* selection,
                                  CustomAttributeEditServices services);
    ~CustomAttributeEditController();
    CustomAttributeEditController(const CustomAttributeEditController&) = delete;
    CustomAttributeEditController& operator=(const CustomAttributeEditController&) = delete;

    const std::vector<CustomAttributeEditRow>& Rows() const { return _rows; }
    AttributeSource Source() const { return _source; }
    const std::vector<ElementIdentifier>& Selection() const { return _selection; }
    // What the row editors reach of the open model too.
    const CustomAttributeEditServices& Services() const { return _services; }
    void OnSelectionChanged(std::vector<ElementIdentifier> selected);
    void Refresh();
    // Follows the store of the source, which a newly opened model replaces.
    void FollowStore();

    // Sets the value for every source value group of the row.
    void Commit(std::size_t row, const std::optional<std::string>& value);
    // The code-list entries the row may take, narrowed by its predecessors' values when its list is
    // linked.
    std::vector<std::shared_ptr<CodeListEntry>> AllowedEntries(std::size_t row) const;
    // Marks the row's attribute as edited (the 3D view greys what it does not concern and boxes the
    // elements of the row's source values; a sheet greys the other elements); none ends it.
    void SetEditedRow(std::optional<std::size_t> row);
    std::optional<std::size_t> EditedRow() const { return _editedRow; }

    // Counts the times the rows were made again: an editor made for other rows reads another number.
    std::uint64_t Generation() const { return _generation; }

    core::Event<> RowsChanged;

private:
    core::Routine Load();
    void Rebuild();
    void Stop();
    void AnnounceRows();
    core::Routine HighlightAssociatedElements(std::shared_ptr<ChangeableCustomAttribute> attribute,
                                              std::vector<std::string> sourceValues);
    void ResetHighlight();

    CustomAttributeEditServices _services;
    AttributeSource _source;
    std::vector<ElementIdentifier> _selection;
    std::shared_ptr<LookupResult> _values;
    std::vector<CustomAttributeEditRow> _rows;
    std::shared_ptr<AttributeLookupGroupLoader> _loader;
    core::RoutineHandle _loading;
    interaction::SelectionSubscription _selectionEvents;
    std::shared_ptr<CustomAttributeStore> _store;
    std::uint64_t _storeToken = 0;
    std::uint64_t _definitionToken = 0;
    bool _committing = false;
    std::uint64_t _generation = 0;
    std::optional<std::size_t> _editedRow;
    core::RoutineHandle _highlighting;
    bool _highlighted = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::attributes

/*
 * Turns a selection into editable rows and writes edited values back to the custom attributes.
 * OnSelectionChanged starts the routine Load, which collects the source values of the selected
 * elements in _values; Rebuild then derives the rows from _values and the store, and can run again
 * without loading. Commit writes through the attributes and rebuilds, and each change of the rows
 * ends in AnnounceRows. The edited row is a separate track: SetEditedRow marks the attribute in
 * the store and starts a second routine that highlights the elements concerned.
 */
#include "attributes/customattributes/CustomAttributeEditController.h"

#include <algorithm>
#include <utility>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/keys_and_sets/CustomAttributeSet.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"

namespace qzr::attributes {

CustomAttributeEditController::CustomAttributeEditController(AttributeSource source,
                                                             interaction::Selection* selection,
                                                             CustomAttributeEditServices services)
    : _services(std::move(services)), _source(source) {
    // For other sources the given selection is ignored, and the rows change only when
    // OnSelectionChanged or Refresh is called.
    if (selection != nullptr && source == AttributeSource::Default) {
        _selectionEvents =
            selection->SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs& e) {
                std::vector<ElementIdentifier> ids(e.SelectedObjects.begin(), e.SelectedObjects.end());
                std::sort(ids.begin(), ids.end());
                OnSelectionChanged(std::move(ids));
            });
    }
    FollowStore();
}

CustomAttributeEditController::~CustomAttributeEditController() {
    *_alive = false;
    core::ExecutionController::StopRoutine(_highlighting);
    if (_highlighted) {
        ResetHighlight();
    }
    _selectionEvents.Reset();
    // Unsubscribing comes before ResetEditMode, so that nothing the store announces from there on
    // calls back into a controller that is being destroyed.
    if (_store) {
        _store->AttributeValueChanged.Unsubscribe(_storeToken);
        _store->DefinitionChanged.Unsubscribe(_definitionToken);
        if (_store->IsEditing()) {
            _store->ResetEditMode();
        }
    }
    Stop();
}

// Cheap to call often: the same store returns at once and is not subscribed twice. The tokens
// belong to the old store, so they are given back before _store is replaced. A null store is
// accepted and leaves the controller without subscriptions until a later call finds one.
void CustomAttributeEditController::FollowStore() {
    auto store = _services.Store(_source);
    if (store == _store) {
        return;
    }
    if (_store) {
        _store->AttributeValueChanged.Unsubscribe(_storeToken);
        _store->DefinitionChanged.Unsubscribe(_definitionToken);
    }
    _store = std::move(store);
    if (_store) {
        // A value changed elsewhere (a loaded workbook, a changeset) shows at once.
        _storeToken = _store->AttributeValueChanged.Subscribe(
            [this](const std::string&, const std::optional<std::string>&) {
                // Commit raises this flag while it writes, so its own notifications do not rebuild
                // the rows for each group; it rebuilds once at the end.
                if (!_committing) {
                    Rebuild();
                }
            });
        // A changed definition can name other source attributes, so the values are loaded again. A
        // changed value needs only Rebuild, because _values holds source values and not custom
        // ones.
        _definitionToken = _store->DefinitionChanged.Subscribe([this] { Refresh(); });
    }
}

// Load publishes its findings only in its last steps, so a load stopped here leaves _values
// untouched. A result that still arrives goes into the map that the loader's callback shares,
// which nobody reads any more.
void CustomAttributeEditController::Stop() {
    if (_loader) {
        _loader->SetAbort(true);
        _loader.reset();
    }
    core::ExecutionController::StopRoutine(_loading);
    _loading = {};
}

void CustomAttributeEditController::OnSelectionChanged(std::vector<ElementIdentifier> selected) {
    FollowStore();
    Stop();
    // The edited index refers to the rows of the old selection, so the edit ends before they are
    // cleared.
    SetEditedRow(std::nullopt);
    _selection = std::move(selected);
    _values.reset();
    _rows.clear();
    // 1000 elements are still loaded; 1001 leave no rows, just as an empty selection does.
    if (_selection.empty() || _selection.size() > MaxSelection) {
        AnnounceRows();
        return;
    }
    _loading = core::ExecutionController::StartRoutine(Load());
    // Announces the emptied rows now; Rebuild announces again when the values have arrived.
    AnnounceRows();
}

void CustomAttributeEditController::AnnounceRows() {
    // Counted up before the event, so a handler that reads Generation already gets the new number.
    ++_generation;
    RowsChanged();
}

// Loads again for the same selection, which also ends a running edit.
void CustomAttributeEditController::Refresh() {
    auto selection = _selection;
    OnSelectionChanged(std::move(selection));
}

core::Routine CustomAttributeEditController::Load() {
    auto* executor = _services.Executor();
    // Without an executor _values stays null and the rows stay empty.
    if (executor == nullptr) {
        co_return;
    }
    // Shared with the callback, so the map outlives this routine if the routine is stopped while
    // the job still runs.
    auto found = std::make_shared<LookupResult>();
    _loader = std::make_shared<AttributeLookupGroupLoader>(
        [found](LookupResult result) { *found = std::move(result); }, _selection, _source, false, true);
    // A hold of its own: Stop resets _loader, while the loop below still needs the object.
    const auto loader = _loader;
    executor->EnqueueJob(loader);
    while (!loader->IsFinished()) {
        co_yield nullptr;
    }
    _loader.reset();
    // A package without lookup groups for the source gives no values above: the selected elements' values
    // of the custom attributes' source attributes come from those attributes' sets.
    if (const auto store = _services.Store(_source)) {
        // The source keys of all changeable attributes, each once, so that a key used by several
        // attributes is loaded a single time.
        std::vector<std::string> keys;
        for (const auto& attribute : store->GetCustomAttributes()) {
            if (const auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute)) {
                for (const auto& key : changeable->SourceKeys()) {
                    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                        keys.push_back(key);
                    }
                }
            }
        }
        for (const auto& key : keys) {
            // The elements found so far without this key. If there are none, its set is not
            // loaded; otherwise only these are filled in, so a value from the lookup groups is not
            // overwritten.
            std::unordered_set<ElementIdentifier> lacking;
            for (const auto& [element, values] : *found) {
                if (!values.contains(key)) {
                    lacking.insert(element);
                }
            }
            if (lacking.empty()) {
                continue;
            }
            auto set = std::make_shared<std::shared_ptr<IAttributeSet>>();
            // Built before the yield: g++ 12 destroys temporaries of a co_yield operand twice, which would
            // release the loader's and the callback's holds twice.
            auto loader = std::make_shared<AttributeSetLoader>(
                [set](std::shared_ptr<IAttributeSet> loaded) { *set = std::move(loaded); }, key, _source,
                false);
            core::Routine loading = RunJob(std::move(loader));
            co_yield std::move(loading);
            // A set that could not be had skips this key alone; the remaining keys are still
            // tried.
            if (!*set) {
                continue;
            }
            (*set)->AttributeValueIds().ForEach([&](const AttributeValue& value, ElementListView elements) {
                if (!value) {
                    return;
                }
                // The set can list elements outside the selection; the check keeps them out of the
                // result.
                for (const auto& element : elements) {
                    if (lacking.contains(element)) {
                        (*found)[element].insert_or_assign(key, value);
                    }
                }
            });
        }
    }
    // Assigned only after the last yield, so Rebuild does not see a half-filled map.
    _values = found;
    Rebuild();
}

void CustomAttributeEditController::Rebuild() {
    _rows.clear();
    const auto store = _services.Store(_source);
    if (!store || !_values) {
        AnnounceRows();
        return;
    }
    for (const auto& attribute : store->GetCustomAttributes()) {
        auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute);
        if (!changeable) {
            continue;
        }
        // Each element is filed under the first source attribute of the custom attribute it carries.
        SourceToCustomAttribute grouped;
        for (const auto& [element, values] : *_values) {
            if (!changeable->IsIncluded(element)) {
                continue;
            }
            for (const auto& key : changeable->SourceKeys()) {
                const auto value = values.find(key);
                // A key that is present without a value does not count. With the source keys A and
                // B, an element with an empty A and "12" in B is filed under B with "12".
                if (value != values.end() && value->second) {
                    grouped.AddElement(key, changeable, *value->second, element);
                    break;
                }
            }
        }
        CustomAttributeEditRow row;
        row.Attribute = changeable;
        row.SourceValueGroups = SourceValueToElements(changeable);
        // Groups of different source attributes merge when their source values are equal: "12"
        // from A on one element and "12" from B on another become one group "12" with both
        // elements.
        for (const auto& [source, custom] : grouped) {
            for (const auto& [sourceValue, elements] : custom.at(changeable->Definition().Name)) {
                row.SourceValueGroups[sourceValue].insert(elements.begin(), elements.end());
            }
        }
        // No selected element carries a source value for this attribute, so it gets no row. Later
        // code relies on this: a row has at least one group.
        if (row.SourceValueGroups.empty()) {
            continue;
        }
        row.Value = row.SourceValueGroups.CalculateCustomAttributeValue();
        // "*" stands for differing values only when there are several groups. With one group it is
        // the attribute's own text and is kept as the value.
        if (row.Value == "*" && row.SourceValueGroups.size() > 1) {
            row.Mixed = true;
            row.Value.reset();
        }
        // The groups share one value, so the first group and its first element stand for all of
        // them when the claim is looked up.
        if (!row.Mixed) {
            const auto& [sourceValue, elements] = *row.SourceValueGroups.begin();
            for (const auto& mapping : changeable->Mappings()) {
                ChangedCustomValueRef current;
                if (mapping->TryGetCurrentCustomValue(sourceValue, current) &&
                    mapping->IsElementIncluded(*elements.begin())) {
                    if (current->User && current->TimestampUtc) {
                        row.ClaimedUser = current->User;
                        row.ClaimedTimestamp = current->TimestampUtc->ToString("yyyy-MM-dd HH:mm:ss");
                    }
                    // The first mapping that matches decides, even when it carries no claim; a
                    // later mapping's user is not shown in its place.
                    break;
                }
            }
        }
        _rows.push_back(std::move(row));
    }
    AnnounceRows();
}

void CustomAttributeEditController::Commit(std::size_t index, const std::optional<std::string>& value) {
    if (index >= _rows.size()) {
        return;
    }
    // A copy, because the writes below raise events that can clear or rebuild _rows while the row
    // is still in use.
    const auto row = _rows[index];
    if (row.Attribute->Definition().ReadOnly) {
        return;
    }
    // 20 groups are announced one by one; 21 are written silently and announced by the single
    // NotifyForBulkChanges call.
    const bool bulk = row.SourceValueGroups.size() > BulkNotificationThreshold;
    _committing = true;
    for (const auto& [sourceValue, elements] : row.SourceValueGroups) {
        row.Attribute->SetCustomValue(this, sourceValue, value, elements, !bulk);
    }
    if (bulk) {
        row.Attribute->NotifyForBulkChanges(this);
    }
    _committing = false;
    // Clearing a value (none) leaves the sheet comments as they are.
    if (_source == AttributeSource::SorviPid && value) {
        if (auto* sheets = _services.SheetComments()) {
            std::unordered_set<ElementIdentifier> elements;
            for (const auto& group : row.SourceValueGroups) {
                elements.insert(group.second.begin(), group.second.end());
            }
            sheets->UpdateComments(elements, core::Utf8::Trim(row.Attribute->Definition().Name), *value);
        }
    }
    // Needed here because the notifications of the writes above were ignored.
    Rebuild();
}

// Gives no entries for an unknown row or an attribute without a code list, the whole list when
// there is no predecessor, and otherwise the entries that the linked lists allow for the
// predecessors' current values.
std::vector<std::shared_ptr<CodeListEntry>> CustomAttributeEditController::AllowedEntries(
    std::size_t index) const {
    std::vector<std::shared_ptr<CodeListEntry>> entries;
    if (index >= _rows.size()) {
        return entries;
    }
    const auto& row = _rows[index];
    const auto& definition = row.Attribute->Definition();
    if (!definition.CodeList) {
        return entries;
    }
    const auto store = _services.Store(_source);
    if (definition.Parameter2.empty() || !store) {
        return definition.CodeList->Entries;
    }
    // The chain of predecessors, topmost first; a chain that returns to an attribute already in it ends.
    std::vector<std::shared_ptr<ChangeableCustomAttribute>> chain;
    // Starts with the attribute's own name, in lower case like the others. If A names B as
    // predecessor and B names "a", the chain is just B.
    std::unordered_set<std::string> seen{core::Utf8::ToLowerInvariant(definition.Name)};
    std::string next = definition.Parameter2;
    while (!next.empty() && seen.insert(core::Utf8::ToLowerInvariant(next)).second) {
        auto predecessor = std::dynamic_pointer_cast<ChangeableCustomAttribute>(store->Find(next));
        if (!predecessor) {
            break;
        }
        chain.push_back(predecessor);
        next = predecessor->Definition().Parameter2;
    }
    // The walk goes upwards: for C below B below A it collects B, A. Reversed and with the own
    // list added, the lists run A, B, C.
    std::reverse(chain.begin(), chain.end());
    std::vector<const CodeList*> lists;
    for (const auto& attribute : chain) {
        lists.push_back(attribute->Definition().CodeList.get());
    }
    lists.push_back(definition.CodeList.get());
    std::vector<std::vector<std::optional<std::string>>> graphs;
    for (const auto& [sourceValue, elements] : row.SourceValueGroups) {
        // One path per source value group, with one level per predecessor. A predecessor without a
        // value still adds an empty level, so that positions keep matching the chain.
        std::vector<std::optional<std::string>> levels;
        for (const auto& attribute : chain) {
            std::optional<std::string> value;
            // The first element of the group met in _values speaks for the whole group. _values is
            // set whenever there are rows, since both are cleared together.
            for (const auto& [element, values] : *_values) {
                if (!elements.contains(element)) {
                    continue;
                }
                for (const auto& key : attribute->SourceKeys()) {
                    const auto own = values.find(key);
                    if (own != values.end() && own->second) {
                        value = attribute->GetCustomValue(*own->second, element);
                        break;
                    }
                }
                break;
            }
            levels.push_back(value);
        }
        graphs.push_back(std::move(levels));
    }
    for (const auto& tree : store->LinkedCodeListGraphs) {
        // The first tree that covers the whole chain is used. If none does, the result stays empty
        // and does not fall back to the full list.
        if (tree->IsSuperset(lists)) {
            return graphs.empty() ? entries : tree->GetFilteredEntries(graphs);
        }
    }
    return entries;
}

void CustomAttributeEditController::SetEditedRow(std::optional<std::size_t> index) {
    const auto store = _services.Store(_source);
    if (!store) {
        return;
    }
    // An index past the end counts as none and ends the edit.
    if (index && *index >= _rows.size()) {
        index.reset();
    }
    // The index alone is not enough: if the store's edit mode was ended elsewhere, the same index
    // must set it again.
    if (index == _editedRow && (index.has_value() == store->IsEditing())) {
        return;
    }
    core::ExecutionController::StopRoutine(_highlighting);
    _highlighting = {};
    const bool was = store->IsEditing();
    _editedRow = index;
    if (index) {
        // Must come before the routine starts, which gives up when the store's edited attribute is
        // not its own.
        store->SetEditedCustomAttribute(_rows[*index].Attribute);
        // Copied out, since the rows can be rebuilt while the routine is still loading.
        std::vector<std::string> sourceValues;
        for (const auto& [value, elements] : _rows[*index].SourceValueGroups) {
            sourceValues.push_back(value);
        }
        _highlighting = core::ExecutionController::StartRoutine(
            HighlightAssociatedElements(_rows[*index].Attribute, std::move(sourceValues)));
    } else {
        store->ResetEditMode();
        // Only when the edit ends. On a move to another row the old highlight stays until the new
        // routine replaces it.
        if (_highlighted) {
            ResetHighlight();
        }
    }
    // The colours also need an update when an edit has just ended, hence the state from before.
    if (was || store->IsEditing()) {
        if (auto* meshes = _services.Meshes()) {
            meshes->UpdateColors();
        }
    }
}

core::Routine CustomAttributeEditController::HighlightAssociatedElements(
    std::shared_ptr<ChangeableCustomAttribute> attribute, std::vector<std::string> sourceValues) {
    const auto alive = _alive;
    auto data = std::make_shared<std::optional<MappingsWithTempData>>();
    // Built before the yield: g++ 12 destroys temporaries of a co_yield operand twice, which would release
    // the callback's hold on `data` twice.
    core::Routine loading = AttributeSetLoader::GetTemporaryDataForCustomAttribute(
        *attribute, _source, [data](MappingsWithTempData result) { *data = std::move(result); }, true);
    co_yield std::move(loading);
    const auto store = _services.Store(_source);
    // During the load the edit can have ended or moved to another attribute, and the result would
    // then mark the wrong elements.
    if (!*alive || !*data || !store || store->EditedCustomAttribute() != attribute) {
        core::Logger().Log("Cancel edit highlight");
        co_return;
    }
    // The elements of the row's source values in the whole model, not only the selected ones.
    std::unordered_set<ElementIdentifier> associated;
    for (const auto& [mapping, temporary] : **data) {
        // Only mappings of this kind can look up elements by source value; others add nothing to
        // the highlight.
        const auto* values = dynamic_cast<const BaseGroupValueToCustomValueMapping*>(mapping.get());
        if (values == nullptr || !temporary) {
            continue;
        }
        for (const auto& sourceValue : sourceValues) {
            for (const auto& element :
                 values->GetElementsBySourceValue(sourceValue, temporary->SourceAttributeSet().get())) {
                associated.insert(element);
            }
        }
    }
    // Set before a display is looked up, so the end of the edit always goes through
    // ResetHighlight, which copes with a missing one.
    _highlighted = true;
    if (_source == AttributeSource::SorviPid) {
        if (auto* sheets = _services.SheetHighlight()) {
            // The set is local to this routine, so the pointer is valid only during the call.
            sheets->Highlight(&associated);
        }
        co_return;
    }
    auto* drawer = _services.Boxes();
    auto* master = _services.Elements();
    if (drawer == nullptr || master == nullptr) {
        co_return;
    }
    // Drops the boxes of a row edited before, which are still there after a direct move between
    // rows.
    drawer->BoundsToRender.clear();
    auto& elements = master->GetThreeDElementStorage();
    for (const auto& element : associated) {
        if (element.Source != model::elements::ElementSource::ThreeD) {
            continue;
        }
        try {
            // A copy, so widening the box does not change the element's stored bounds.
            math::types::Bounds bounds = elements.GetElementProperties(element).Bounds();
            bounds.Expand(0.05F);
            drawer->BoundsToRender.emplace(element, bounds);
        } catch (const std::exception&) {
            // An identifier of another model has no bounds here.
        }
    }
    interaction::RequestResponsiveScreenUpdate();
    drawer->SetActive(true);
}

// Branches on the source just as the highlighting does, so it undoes the display that was used.
void CustomAttributeEditController::ResetHighlight() {
    _highlighted = false;
    if (_source == AttributeSource::SorviPid) {
        if (auto* sheets = _services.SheetHighlight()) {
            sheets->Highlight(nullptr);
        }
        return;
    }
    if (auto* drawer = _services.Boxes()) {
        drawer->SetActive(false);
        drawer->BoundsToRender.clear();
    }
}

}  // namespace qzr::attributes

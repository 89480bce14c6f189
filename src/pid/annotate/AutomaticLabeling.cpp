/*
 * Keeps the automatic comments of the current sheet in step with a menu switch, the selected
 * attributes and the filters. A switch change reaches OnToggle, which removes, rewrites and
 * creates labels in that order; creating and rewriting both go through Load, whose answer may come
 * later, so their callbacks work on copies and weakly held scene objects. Which labels exist is
 * read from the sheet's comments each time and not stored here. Edits made while the switch is off
 * wait in _readyForUpdateAttributes until it is turned on.
 */
#include "pid/annotate/AutomaticLabeling.h"

#include <algorithm>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "engine/scene/Ref.h"
#include "pid/annotate/SvgComment.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

using model::elements::ElementIdentifier;

namespace {

// A view without a drawing gives the empty path, which then serves as its key in
// _viewToggleStatus.
std::string PathOf(const SorviPidView& view) {
    return view.Drawing() != nullptr ? view.Drawing()->Path() : std::string();
}

// Compares exactly, case included, so both sides must use the spelling of the attribute keys;
// SelectLabelAttributes brings selected names into that form.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

attributes::IAttributeKeyRepository* PidKeys(attributes::AttributeKeyManager* keys) {
    return keys != nullptr ? &(*keys)[model::AttributeSource::SorviPid] : nullptr;
}

void AnnounceComments(core::MessageManager* messages) {
    if (messages != nullptr) {
        messages->Send(core::MessageType::SVGCommentChanged, true);
    }
}

}  // namespace

// The instance is allocated and not deleted, so the load callbacks that capture this stay valid
// however late they run.
SorviPidAutomaticLabelingController& SorviPidAutomaticLabelingController::Instance() {
    static SorviPidAutomaticLabelingController* instance = new SorviPidAutomaticLabelingController();
    return *instance;
}

SorviPidAutomaticLabelingController::SorviPidAutomaticLabelingController() {
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            // HasNewValue must be asked before GetNewValue. _toggleTrigger is false while
            // CheckViewToggleStatus writes the switch itself, which would otherwise start a
            // relabelling.
            if (e.Key == core::ConfigKey::SorviPidAutoLabeling && e.HasNewValue() && _toggleTrigger) {
                OnToggle(e.GetNewValue<bool>());
            }
        },
        _lifetime.Token());
    // No services are set yet at this point, so AttributeKeys gives nothing and the selection
    // stays empty. SelectedAttributes tries again when it is first asked after the keys have been
    // handed over.
    SetSelectedAttributesToDefault();
}

SorviPidView* SorviPidAutomaticLabelingController::CurrentView() const {
    return _services.CurrentView ? _services.CurrentView() : SorviPidView::Current();
}

// The injected function wins over the key manager; with neither, or without a key list, the result
// is empty.
std::vector<std::string> SorviPidAutomaticLabelingController::AttributeKeys() const {
    if (_services.AttributeKeys) {
        return _services.AttributeKeys();
    }
    if (auto* keys = PidKeys(_services.Keys)) {
        if (const attributes::KeyList list = keys->AllAttributeKeysList()) {
            return *list;
        }
    }
    return {};
}

// Gives the raw filter texts by attribute name, read anew on each call. An attribute with an empty
// text is left out, so containing a name means that the name has a filter.
std::map<std::string, std::string> SorviPidAutomaticLabelingController::Filters() const {
    if (_services.FilterTexts) {
        return _services.FilterTexts();
    }
    std::map<std::string, std::string> filters;
    auto* keys = PidKeys(_services.Keys);
    const auto* store = keys != nullptr ? keys->GetCustomAttributeStore().get() : nullptr;
    if (store == nullptr) {
        return filters;
    }
    for (const auto& attribute : store->GetCustomAttributes()) {
        if (attribute != nullptr && !attribute->Definition().AutoLabeling_Filter.empty()) {
            filters[attribute->Definition().Name] = attribute->Definition().AutoLabeling_Filter;
        }
    }
    return filters;
}

// Collects the labels from the sheet at the time of the call. The pointers are plain, so ask again
// after deleting comments, as OnToggle does after ClearLabels.
std::vector<SvgComment*> SorviPidAutomaticLabelingController::CurrentLabels() const {
    std::vector<SvgComment*> labels;
    if (SorviPidView* view = CurrentView()) {
        for (SvgComment* comment : SheetComments(*view)) {
            if (comment->IsAutoLabeling) {
                labels.push_back(comment);
            }
        }
    }
    return labels;
}

// Names come in the order in which their first label is met, without repeats.
std::vector<std::string> SorviPidAutomaticLabelingController::CurrentAttributes() const {
    std::vector<std::string> names;
    for (const SvgComment* label : CurrentLabels()) {
        if (!Contains(names, label->AttributeName)) {
            names.push_back(label->AttributeName);
        }
    }
    return names;
}

std::vector<std::string> SorviPidAutomaticLabelingController::AvailableAttributes() const {
    std::vector<std::string> available;
    for (const std::string& key : AttributeKeys()) {
        if (!Contains(_selectedAttributes, key)) {
            available.push_back(key);
        }
    }
    // The order is that of std::string, so upper case letters sort before lower case ones.
    std::sort(available.begin(), available.end());
    return available;
}

// An empty selection is treated as not yet made and is filled with the default, which is why this
// getter is not const.
const std::vector<std::string>& SorviPidAutomaticLabelingController::SelectedAttributes() {
    if (_selectedAttributes.empty()) {
        SetSelectedAttributesToDefault();
    }
    return _selectedAttributes;
}

void SorviPidAutomaticLabelingController::SetSelectedAttributesToDefault() {
    // Clearing comes first because AvailableAttributes leaves out selected names; a default that
    // was already selected could not be found again.
    _selectedAttributes.clear();
    if (auto first = DefaultLabelAttribute(AvailableAttributes())) {
        _selectedAttributes.push_back(*first);
    }
}

void SorviPidAutomaticLabelingController::SetSelectedAttributes(const std::vector<std::string>& names) {
    _selectedAttributes = SelectLabelAttributes(names, AttributeKeys());
}

bool SorviPidAutomaticLabelingController::IsSeletecedAttribute(const std::string& name) const {
    return Contains(_selectedAttributes, name);
}

void SorviPidAutomaticLabelingController::CheckViewToggleStatus(const DrawingElement& drawing) {
    // try_emplace adds false for a drawing not seen before and leaves a stored status as it is, so
    // one call both registers and reads.
    const bool status = _viewToggleStatus.try_emplace(drawing.Path(), false).first->second;
    core::GuiStateHandler* state = _services.GuiState;
    if (state == nullptr) {
        return;
    }
    // An unset switch is written too, since GetValue needs a value to compare. An equal value is
    // not set again.
    if (state->Get(core::ConfigKey::SorviPidAutoLabeling).IsNone() ||
        state->GetValue<bool>(core::ConfigKey::SorviPidAutoLabeling) != status) {
        // The flag is down during Set so that the subscription in the constructor does not take
        // this write for a click by the user.
        _toggleTrigger = false;
        state->Set(core::ConfigKey::SorviPidAutoLabeling, status);
        _toggleTrigger = true;
    }
}

// A path that was not registered counts as off, and asking does not register it, unlike
// CheckViewToggleStatus.
bool SorviPidAutomaticLabelingController::ToggleStatus(const std::string& path) const {
    const auto it = _viewToggleStatus.find(path);
    return it != _viewToggleStatus.end() && it->second;
}

void SorviPidAutomaticLabelingController::RemoveViewStatus(const std::string& path) {
    _viewToggleStatus.erase(path);
}

// Brings the sheet to the new state. Turning off just hides the labels, so their texts and places
// are there when the switch comes back on.
void SorviPidAutomaticLabelingController::OnToggle(bool on) {
    SorviPidView* view = CurrentView();
    if (view == nullptr) {
        return;
    }
    _viewToggleStatus[PathOf(*view)] = on;
    if (!on) {
        ToggleLabels(CurrentLabels(), false);
        return;
    }
    // The texts are parsed while no filters are held; once there are some, later passes reuse
    // them.
    if (_automaticLabelFilters.empty()) {
        if (const auto texts = Filters(); !texts.empty()) {
            _automaticLabelFilters = CreateAutomaticLabelFilters(
                texts, AttributeKeys(), [](const std::string& line) { core::Logger().LogError(line); });
            _automaticLabelFilterAttributeNames = FilterAttributeNames(_automaticLabelFilters);
        }
    }
    const std::vector<std::string>& selected = SelectedAttributes();
    std::vector<std::string> deselected;
    // Labels of names no longer selected go first, so that the steps below see labels of selected
    // names. With NOTE labelled and just TYPE selected, NOTE is cleared here and TYPE is added
    // further down.
    for (const std::string& name : CurrentAttributes()) {
        if (!Contains(selected, name)) {
            deselected.push_back(name);
        }
    }
    ClearLabels(deselected, CurrentLabels());
    // Passing the member itself matters: UpdateLabels knows the waiting list by its address and
    // empties it once the values have arrived.
    if (!_readyForUpdateAttributes.empty()) {
        UpdateLabels(_readyForUpdateAttributes, CurrentLabels());
    }
    // Asked again after the clearing, so it holds what is still on the sheet.
    const std::vector<std::string> labelled = CurrentAttributes();
    const auto filters = Filters();
    std::vector<std::string> names;
    for (const std::string& name : selected) {
        // A filtered name is passed on even when it has labels, since further elements may meet
        // its filter by now. With ITEMTAG and NOTE selected and labelled and a filter on NOTE,
        // just NOTE goes on.
        if (!Contains(labelled, name) || filters.contains(name)) {
            names.push_back(name);
        }
    }
    CreateAndToggleLabels(names, true);
}

void SorviPidAutomaticLabelingController::CreateAndToggleLabels(const std::vector<std::string>& names,
                                                                bool visible) {
    if (visible) {
        // The new labels may arrive after this call, so they get their visibility from
        // CreateLabels; the call below reaches those already on the sheet.
        CreateLabels(names, true);
    }
    ToggleLabels(CurrentLabels(), visible);
}

void SorviPidAutomaticLabelingController::ToggleLabels(const std::vector<SvgComment*>& labels, bool visible) {
    for (SvgComment* label : labels) {
        label->SetActive(visible);
    }
}

void SorviPidAutomaticLabelingController::ClearLabels(const std::vector<std::string>& names,
                                                      const std::vector<SvgComment*>& labels) {
    std::vector<sketch::BaseSketchItem*> doomed;
    for (SvgComment* label : labels) {
        if (Contains(names, label->AttributeName)) {
            doomed.push_back(label);
        }
    }
    if (!doomed.empty()) {
        // The sketch controller deletes the whole list in one call. Without a current one the
        // items are deleted singly on the current view.
        if (auto* editing = sketch::SketchController::Current()) {
            editing->DeleteSketchItems(doomed);
        } else {
            for (sketch::BaseSketchItem* item : doomed) {
                sketch::SketchController::DeleteSketchItem(*item, CurrentView());
            }
        }
    }
    AnnounceComments(_services.Messages);
}

std::optional<math::types::Vector2> SorviPidAutomaticLabelingController::LabelPosition(
    SorviPidView& view, const ElementIdentifier& id) {
    const SorviPidLinePath* path =
        view.ElementContainer != nullptr ? view.ElementContainer->GetPath(id) : nullptr;
    // minmax_element returns the end iterator for an empty range, which must not be dereferenced
    // below.
    if (path == nullptr || path->OriginalVertices.empty()) {
        return std::nullopt;
    }
    auto [minX, maxX] = std::minmax_element(path->OriginalVertices.begin(), path->OriginalVertices.end(),
                                            [](const auto& a, const auto& b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(path->OriginalVertices.begin(), path->OriginalVertices.end(),
                                            [](const auto& a, const auto& b) { return a.y < b.y; });
    // Half way between the extremes, then the offset. Vertices spanning x 0 to 40 and y 0 to 20
    // have the centre (20, 10) and give (30, 40). CreateLabel subtracts the same offset to get
    // back to the centre, so the two must change together.
    return math::types::Vector2((minX->x + maxX->x) / 2 + 10, (minY->y + maxY->y) / 2 + 30);
}

// Without LoadAttributes and without an executor done is not called, so callers must not count on
// an answer.
void SorviPidAutomaticLabelingController::Load(const std::vector<std::string>& names,
                                               std::function<void(ElementValues)> done) {
    if (_services.LoadAttributes) {
        _services.LoadAttributes(names, std::move(done));
        return;
    }
    core::ExecutionController* executor = _services.Executor;
    if (executor == nullptr) {
        return;
    }
    executor->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
        names, model::AttributeSource::SorviPid,
        [done = std::move(done)](attributes::FilteredAttributes result) {
            ElementValues values;
            for (const auto& [element, attributes] : result) {
                // The entry is made before the values are looked at, so an element whose
                // attributes have no value still appears, with an empty map.
                LabelAttributes& own = values[element];
                for (const auto& [name, value] : attributes) {
                    if (value) {
                        own[name] = *value;
                    }
                }
            }
            done(std::move(values));
        },
        false));
}

// Plans and creates the labels of the names in two steps: the elements are chosen here, the texts
// and filters are applied when the values arrive.
void SorviPidAutomaticLabelingController::CreateLabels(const std::vector<std::string>& names, bool visible) {
    SorviPidView* view = CurrentView();
    if (view == nullptr || view->ElementContainer == nullptr || names.empty()) {
        return;
    }
    // Which elements a pass labels is decided now, not when the values arrive.
    std::vector<ElementIdentifier> ids;
    std::vector<ElementIdentifier> labelled;
    for (const SvgComment* label : CurrentLabels()) {
        if (Contains(names, label->AttributeName)) {
            labelled.push_back(label->RelatedObjectId);
        }
    }
    // Elements that already carry a label of these names are left out, so running a pass again
    // does not put a second comment on them.
    for (const ElementIdentifier& id : view->ElementContainer->AllElementIdentifiers()) {
        if (std::find(labelled.begin(), labelled.end(), id) == labelled.end()) {
            ids.push_back(id);
        }
    }
    // The sheet may be destroyed before the values arrive; the Ref then tests false and the
    // callback stops.
    const engine::Ref<SorviPidView> target(view);
    // The callback gets its own copy, so the attributes that were loaded and the filters applied
    // to them belong together.
    const AutomaticLabelFilters filters = _automaticLabelFilters;
    Load(AttributesToLoad(names, filters, true),
         [this, target, ids, names, filters, visible](ElementValues values) {
             if (!target) {
                 return;
             }
             SorviPidView& sheet = *target;
             const std::map<ElementIdentifier, LabelAttributes> all(values.begin(), values.end());
             // PlanLabels needs to know pipes because paths of one pipe share a tag and get it
             // once; an element without a path is not a pipe.
             const auto planned = PlanLabels(names, ids, all, filters, [&sheet](const ElementIdentifier& id) {
                 const SorviPidLinePath* path = sheet.ElementContainer->GetPath(id);
                 return path != nullptr && path->IsPipe;
             });
             for (const PlannedLabel& label : planned) {
                 // PlanLabels takes its texts from this same map, so the element of a planned
                 // label is in it and at() does not throw.
                 CreateLabel(sheet, all.at(label.Element), label.Element, label.AttributeName, label.Text,
                             visible);
             }
             if (planned.empty()) {
                 core::Logger().LogWarning("No filtered items found for autolabeling");
             }
         });
}

void SorviPidAutomaticLabelingController::CreateLabel(SorviPidView& view, const LabelAttributes&,
                                                      const ElementIdentifier& element,
                                                      const std::string& name, const std::string& value,
                                                      bool visible) {
    // An element without a line path has no place for a label and is skipped, even though it was
    // planned.
    const auto position = LabelPosition(view, element);
    if (!position) {
        return;
    }
    const core::Guid related = sketch::SketchItemFactory::Services().Stores.GetUid(element);
    auto descriptor = sketch::SketchItemFactory::CreateStandardDescriptor<sketch::CommentDescriptor>(
        sketch::SketchItemType::Comment);
    descriptor->Position = *position;
    descriptor->Text = value;
    descriptor->RelatedObjectUid = related;
    // The leader line runs from the element's centre to the label: for the position (30, 40) it
    // starts at (20, 10).
    descriptor->StartPosition = *position - math::types::Vector2(10, 30);
    descriptor->EndPosition = *position;
    descriptor->LineVisible = true;
    descriptor->AttributeName = name;
    // CurrentLabels finds labels by this flag and the attribute name; without them the comment
    // could not be hidden, rewritten or cleared later.
    descriptor->IsAutoLabeling = true;
    descriptor->Visible = visible;
    auto* comment = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*descriptor);
    if (comment != nullptr) {
        comment->SetActive(visible);
    }
}

void SorviPidAutomaticLabelingController::UpdateLabels(std::vector<std::string>& names) {
    UpdateLabels(names, CurrentLabels());
}

// Loads the values and rewrites the texts of existing labels without creating or deleting one. The
// caller's list is emptied in the end, at once for an ordinary list and after the answer for the
// waiting list.
void SorviPidAutomaticLabelingController::UpdateLabels(std::vector<std::string>& names,
                                                       const std::vector<SvgComment*>& labels) {
    if (names.empty()) {
        return;
    }
    // Labels may be deleted while the load runs, so they are held by Refs that are tested before
    // use.
    std::vector<engine::Ref<SvgComment>> targets(labels.begin(), labels.end());
    // names can be cleared or gone by the time the callback runs, so it works on a copy.
    const std::vector<std::string> asked = names;
    const AutomaticLabelFilters filters = _automaticLabelFilters;
    // Compares addresses, not contents: a copy of the waiting list would be treated as an ordinary
    // list.
    const bool isPending = &names == &_readyForUpdateAttributes;
    Load(AttributesToLoad(asked, filters, false),
         [this, targets, asked, filters, isPending](ElementValues values) {
             for (const std::string& name : asked) {
                 for (const auto& label : targets) {
                     if (!label || label->AttributeName != name) {
                         continue;
                     }
                     const auto it = values.find(label->RelatedObjectId);
                     // An element that no longer meets the filter keeps its label and its old
                     // text; this path does not remove labels.
                     if (it == values.end() || !CheckCustomFilters(it->second, name, filters)) {
                         continue;
                     }
                     const auto value = it->second.find(name);
                     // An element that lost the attribute keeps its label's text.
                     if (value != it->second.end()) {
                         label->EditComment(value->second);
                     }
                 }
             }
             // Cleared here and not at the call, so the names stay waiting when the load gives no
             // answer and the next switch-on tries again.
             if (isPending) {
                 _readyForUpdateAttributes.clear();
             }
             AnnounceComments(_services.Messages);
         });
    if (!isPending) {
        names.clear();
    }
}

// With the switch on the labels are rewritten now, otherwise the name is noted for OnToggle. Names
// that are not selected are ignored.
void SorviPidAutomaticLabelingController::UpdateAutomaticLabel(const std::string& attributeName) {
    SorviPidView* view = CurrentView();
    if (view == nullptr || !IsSeletecedAttribute(attributeName)) {
        return;
    }
    if (GetToggleStatus(PathOf(*view))) {
        std::vector<std::string> names{attributeName};
        UpdateLabels(names);
    } else {
        // A name may be noted more than once; the update then writes the same value again.
        _readyForUpdateAttributes.push_back(attributeName);
    }
}

}  // namespace qzr::pid::annotate

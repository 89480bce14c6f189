/*
 * Turns a selection into the content the attributes panel draws. A selection event first decides
 * whether the user's own values can be edited, then stops the running load, empties the content
 * and starts a routine that waits for a lookup job. The routine fills links, drawings, panoramas
 * and rows into `_content` and raises ViewChanged once they are in place. The routine, the
 * selection handler and the two row handlers all work on the members of one controller, so a load
 * has to be stopped before its selection is replaced or the controller goes.
 */
#include "attributes/panel/AttributesViewController.h"

#include <algorithm>

#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/keys_and_sets/AttributeTerms.h"
#include "attributes/panel/DrawingHandler.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/panel/PanoramaHandler.h"
#include "base/Ascii.h"
#include "shared/collections/StringComparer.h"

#include <cstdio>
#include <unordered_map>

#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"

namespace qzr::attributes {

namespace {

namespace Ascii = base::Ascii;
using model::elements::ElementSource;

constexpr std::string_view SingularTerm =
    "UIScripts/Menu/AttributesView/AttributesViewController/TXT_ObjectsSelectedSingular";
constexpr std::string_view PluralTerm =
    "UIScripts/Menu/AttributesView/AttributesViewController/TXT_ObjectsSelectedPlural";

std::string Localize(std::string_view term, std::string_view fallback) {
    return LocalizedTerm(term, fallback);
}

// Copies the set into a sorted list, so that the same selection gives the same element order
// whatever order the set iterates in.
std::vector<ElementIdentifier> Ordered(const interaction::SelectedObjectSet& set) {
    std::vector<ElementIdentifier> ids(set.begin(), set.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

AttributesViewController::AttributesViewController(AttributeSource source, interaction::Selection* selection,
                                                   interaction::IMainCameraInterface* camera,
                                                   AttributesPanelServices services)
    : _services(std::move(services)),
      _attributeSource(source),
      _camera(camera),
      _drawingHandler(std::make_unique<DrawingHandler>(*this)),
      _panoramaHandler(std::make_unique<PanoramaHandler>(*this)) {
    // Only the default source follows the selection by itself; a controller of another source, or
    // one without a selection, relies on its owner calling OnSelectionChanged.
    if (selection != nullptr && source == AttributeSource::Default) {
        _selection = selection->SubscribeSelectionChanged(
            [this, selection](const interaction::SelectionChangedEventArgs& e) {
                // The model's elements, then the user's own selected objects (points of interest, ...).
                std::vector<ElementIdentifier> selected = Ordered(e.SelectedObjects);
                const auto own = selection->SelectedElementIds();
                selected.insert(selected.end(), own.begin(), own.end());
                OnSelectionChanged(selected, e.HitInfo);
            });
    }
    // Gives the panel a text for zero objects before the first selection arrives. ViewChanged is
    // not raised, as nobody can have subscribed yet.
    ShowMessage(0);
}

AttributesViewController::~AttributesViewController() {
    // The subscription goes first so that no selection event can start another load, then the
    // routine is stopped because it works on this object's members.
    _selection.Reset();
    StopCurrentProgress();
}

void AttributesViewController::OnSelectionChanged(const std::vector<ElementIdentifier>& selected,
                                                  const std::optional<interaction::HitInfo>& hit) {
    // Runs ahead of the comparison with the old selection, so editability is worked out again even
    // when the same objects are announced and the panel content stays.
    InitializeSelection(selected);
    const std::size_t n = selected.size();
    // The limit is inclusive: 1000 elements load their details, 1001 show just the count message.
    // Forgetting the old objects in this branch makes a later return to them count as a new
    // selection and load again.
    if (n == 0 || n > static_cast<std::size_t>(_maxSelectionSizeToShowAttributesDetails)) {
        StopCurrentProgress();
        ClearAttributes();
        _currentlySelectedObjects.clear();
    } else {
        // Sorted copies make the comparison ignore order: {B, A} after {A, B} is no change.
        // `selected` itself keeps its order, because that is the order the panel works in.
        std::vector<ElementIdentifier> sortedNew = selected;
        std::vector<ElementIdentifier> sortedOld = _currentlySelectedObjects;
        std::sort(sortedNew.begin(), sortedNew.end());
        std::sort(sortedOld.begin(), sortedOld.end());
        if (sortedNew == sortedOld) {
            // The same objects announced again (sheets do so): the panel stays as the user left it.
            return;
        }
        StopCurrentProgress();
        ClearAttributes();
        _currentlySelectedObjects = selected;
        _hit = hit;
        // The flag and the start time have to be set before the routine starts, since its first
        // stretch may run inside StartRoutine and reads the time or clears the flag.
        _loading = true;
        _loadStart = std::chrono::steady_clock::now();
        const auto handle = core::ExecutionController::StartRoutine(LoadDetailsForObject());
        // A load that ended inside StartRoutine has already cleared `_loading` and reset the job.
        // Storing its handle now would leave a finished routine recorded as the running one.
        if (handle && _loading) {
            _currentLoadingJob = handle;
        }
    }
    ShowMessage(n);
    ViewChanged.Invoke();
}

void AttributesViewController::InitializeSelection(const std::vector<ElementIdentifier>& selectedElements) {
    // Starts from "not editable", so every early return below, including the one after a failed
    // repository lookup, leaves the view without a store.
    _isChangeable = false;
    _currentChangeableAttributeRepository.reset();
    std::vector<std::shared_ptr<ChangeableAttributeRepository>> repositories;
    try {
        repositories = AttributeServices::ChangeableAttributes()[_attributeSource].Repositories();
    } catch (const std::exception&) {
        return;
    }
    const auto holds = [](const auto& repository, const ElementIdentifier& element) {
        return repository != nullptr && repository->ContainsElement(element);
    };
    if (_attributeSource == AttributeSource::SorviPid) {
        // all_of is true for an empty list, so without this check the first repository would be
        // taken as holding a selection of nothing.
        if (selectedElements.empty()) {
            return;
        }
        // One repository has to hold the whole selection. With A in the first store and B in the
        // second, no store is chosen and the view stays read-only.
        for (const auto& repository : repositories) {
            if (std::all_of(selectedElements.begin(), selectedElements.end(),
                            [&](const ElementIdentifier& element) { return holds(repository, element); })) {
                _currentChangeableAttributeRepository = repository;
                _isChangeable = true;
                return;
            }
        }
        return;
    }
    // One match is enough here, and the selection's order decides: the first element of a fitting
    // kind that a repository holds picks the store, even if later elements belong to another one.
    for (const auto& element : selectedElements) {
        if (element.Source != ElementSource::Sketch && element.Source != ElementSource::Spraying &&
            element.Source != ElementSource::PointOfInterest) {
            continue;
        }
        for (const auto& repository : repositories) {
            if (holds(repository, element)) {
                _currentChangeableAttributeRepository = repository;
                _isChangeable = true;
                return;
            }
        }
    }
}

void AttributesViewController::RefreshCurrentView() {
    // The copy is needed because the member is emptied next. Emptying it makes the comparison in
    // OnSelectionChanged fail, which forces the reload of an unchanged selection.
    const auto selected = _currentlySelectedObjects;
    _currentlySelectedObjects.clear();
    OnSelectionChanged(selected);
}

// Gives one Guid per shown element in the same order, or an empty list while no element storage is
// available.
std::vector<core::Guid> AttributesViewController::SelectedUids() const {
    std::vector<core::Guid> uids;
    if (const auto* storage = _services.Elements()) {
        for (const auto& element : _currentlySelectedObjects) {
            uids.push_back(storage->GetUid(element));
        }
    }
    return uids;
}

void AttributesViewController::ShowMessage(std::size_t count) {
    // Zero takes the plural text, giving "0 objects selected". Only the first placeholder is
    // filled, and a translation without one is shown as it stands.
    std::string text = count == 1 ? Localize(SingularTerm, "{NUM_OBJECTS} object selected")
                                  : Localize(PluralTerm, "{NUM_OBJECTS} objects selected");
    const std::string placeholder = "{NUM_OBJECTS}";
    if (const auto at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), std::to_string(count));
    }
    _content.Message = std::move(text);
}

void AttributesViewController::ShowLoadingIndicator(bool visible) {
    // The loading loop calls this on each pass, so the event is raised just when the state really
    // changes.
    if (_loadingIndicatorVisible != visible) {
        _loadingIndicatorVisible = visible;
        LoadingIndicatorChanged.Invoke(visible);
    }
}

void AttributesViewController::StopCurrentProgress() {
    // The routine is stopped before its loader is aborted, so it cannot resume and treat the
    // aborted lookup as a finished one. Calling this with nothing running does no harm: both
    // pointers are checked and the indicator event is raised only on a change.
    if (_currentLoadingJob) {
        core::ExecutionController::StopRoutine(*_currentLoadingJob);
        _currentLoadingJob.reset();
    }
    if (_attributeLookupGroupLoader) {
        _attributeLookupGroupLoader->SetAbort(true);
        _attributeLookupGroupLoader.reset();
    }
    _loading = false;
    ShowLoadingIndicator(false);
}

void AttributesViewController::ClearAttributes() {
    // The message is left alone here; OnSelectionChanged rewrites it afterwards through
    // ShowMessage.
    _content.Spheres.clear();
    _content.Links.clear();
    _content.Drawings.clear();
    _content.PidTo3D.reset();
    _content.Rows.clear();
}

core::Routine AttributesViewController::LoadDetailsForObject() {
    auto* keyManager = _services.Keys();
    auto* executor = _services.Executor();
    if (keyManager == nullptr || executor == nullptr || _services.Elements() == nullptr) {
        // Clearing the flag tells OnSelectionChanged that there is no load to keep a handle for.
        _loading = false;
        co_return;
    }
    IAttributeKeyRepository& keys = (*keyManager)[_attributeSource];
    // The loader may outlive this routine (it is aborted, not awaited), so its result lands in a box it
    // shares.
    auto found = std::make_shared<std::optional<LookupResult>>();
    _attributeLookupGroupLoader = std::make_shared<AttributeLookupGroupLoader>(
        [found](LookupResult result) { *found = std::move(result); }, _currentlySelectedObjects,
        _attributeSource, false, true);
    // A local reference keeps the loader alive for the polling loop, whatever happens to the
    // member meanwhile.
    const auto loader = _attributeLookupGroupLoader;
    executor->EnqueueJob(loader);
    const auto waited = [this] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _loadStart).count();
    };
    // Polls once per resume instead of blocking the thread. The indicator appears after more than
    // one second of waiting, so a lookup done in 0.4 seconds shows none.
    while (!loader->IsFinished()) {
        co_yield nullptr;
        ShowLoadingIndicator(waited() > _delayBeforeShowLoadingIndicator);
    }
    _attributeLookupGroupLoader.reset();
    if (!found->has_value() || (*found)->empty()) {
        // Without attribute values the sheets and the 3D objects of the selection are still listed: a
        // package need not have attribute lookups for its P&ID sheets.
        _drawingHandler->AddCommonDrawingItems(_currentlySelectedObjects);
        _loading = false;
        _currentLoadingJob.reset();
        ShowLoadingIndicator(false);
        ViewChanged.Invoke();
        co_return;
    }
    LookupResult& result = **found;
    // Comes before the links and rows because both are built from this same result.
    AttributeUtils::AppendCustomAttributes(result, keys);
    // The clicked point belongs to a single object, so spheres are listed for a selection of
    // exactly one element.
    if (_currentlySelectedObjects.size() == 1) {
        _panoramaHandler->AddPanoramas(_currentlySelectedObjects.front(), _hit);
    }
    AddLinkItems(result);
    _drawingHandler->AddCommonDrawingItems(_currentlySelectedObjects);
    _content.Rows =
        AttributeHandler::ProcessAttributes(result, keys, ShowEmptyAttributes(), !_editableCustomRows);
    // The load is marked as over before the events go out, so a listener that reads IsLoading() or
    // changes the selection does not meet this ending routine as a running job.
    _loading = false;
    _currentLoadingJob.reset();
    ShowLoadingIndicator(false);
    ViewChanged.Invoke();
}

bool AttributesViewController::ShowEmptyAttributes() const {
    const auto* state = _services.GuiState();
    return state != nullptr && state->GetValue<bool>(core::ConfigKey::ShowEmptyAttributes);
}

// Leaves the link list as ClearAttributes emptied it when there is no cache for the source or no
// link shared by the whole selection.
void AttributesViewController::AddLinkItems(const LookupResult& result) {
    auto* caches = _services.LinkCaches();
    if (caches == nullptr) {
        return;
    }
    model::DocumentLinkCache* cache = nullptr;
    try {
        cache = &(*caches)[_attributeSource];
    } catch (const std::exception&) {
        return;
    }
    // Links common to every selected element, filled with the first element's values, completed by the
    // others' for names the first lacks.
    std::vector<model::DocumentLinkCache::LinkPtr> common;
    // An empty `common` could also mean that the intersection has run dry, so a flag marks the
    // first element. For links {X, Y} and {Y, Z} the result is {Y}, in the first element's order.
    bool first = true;
    for (const auto& element : _currentlySelectedObjects) {
        const auto links = cache->GetLinks(element);
        if (first) {
            common = links;
            first = false;
            continue;
        }
        std::erase_if(common, [&](const auto& link) {
            return std::none_of(links.begin(), links.end(),
                                [&](const auto& other) { return *other == *link; });
        });
    }
    // `names` and `values` are parallel lists for filling placeholders. The first value met for a
    // name wins, so a later element adds just the names still untaken.
    std::vector<std::string> names;
    std::vector<std::optional<std::string>> values;
    NameSet taken;
    for (const auto& [element, attributes] : result) {
        for (const auto& [name, value] : attributes) {
            if (taken.insert(name).second) {
                names.push_back(name);
                values.push_back(value);
            }
        }
    }
    if (common.empty()) {
        return;
    }
    const auto camera = CameraPlaceholders::Of(_camera);
    // A category for two or more links sharing the text before the first "/" of their names.
    std::unordered_map<std::string, int, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> members;
    // Counting has to finish before rows are built, as the first link of a category cannot know
    // whether a second follows. "Manuals/Pump" and "manuals/Valve" count as two of one category,
    // while a lone "Plans/Hall" keeps its full name as a loose link.
    for (const auto& link : common) {
        const auto split = AttributeHandler::SplitAttributeIntoCategory(link->Name.value_or(""));
        if (!split.Category.empty()) {
            ++members[split.Category];
        }
    }
    std::vector<LinkRow> rows;
    for (const auto& link : common) {
        const std::string templ = link->OriginalUrl.value_or("");
        LinkRow row;
        row.Template = templ;
        row.Url = LinkHandler::ReplaceWildcards(templ, names, values, camera);
        const std::string name = link->Name.value_or("");
        auto split = AttributeHandler::SplitAttributeIntoCategory(name);
        std::string shown = name;
        if (!split.Category.empty() && members[split.Category] >= 2) {
            row.Category = split.Category;
            shown = split.DisplayName;
        }
        // A link without a name is shown by its filled address.
        row.Name = shown.empty() ? row.Url : LinkHandler::ReplaceWildcards(shown, names, values, camera);
        if (link->Color) {
            row.Color = std::array<std::uint8_t, 4>{link->Color->R, link->Color->G, link->Color->B,
                                                    link->Color->Alpha};
        }
        rows.push_back(std::move(row));
    }
    // Categories by title, then the loose links; inside each by shown name.
    std::stable_sort(rows.begin(), rows.end(), [](const LinkRow& a, const LinkRow& b) {
        // An empty category marks a loose link, which sorts behind all titled ones.
        if (a.Category.empty() != b.Category.empty()) {
            return !a.Category.empty();
        }
        // Categories differing in case alone compare as equal, matching how they were counted, so
        // their rows sort together by name. Rows equal in both keep the order of `common`.
        if (!Ascii::EqualsIgnoreCase(a.Category, b.Category)) {
            return Ascii::LessIgnoreCase(a.Category, b.Category);
        }
        return Ascii::LessIgnoreCase(a.Name, b.Name);
    });
    _content.Links = std::move(rows);
}

}  // namespace qzr::attributes

/*
 * Narrows search results to the elements of drawings whose names are ticked in a drop-down. The
 * list puts fixed action rows before one row per distinct drawing name. A click reaches the row's
 * Select through the drop-down, and changed ticks come back by callback into SetFilter, which
 * stores the names that Filter tests. A search calls OnStartSearch, then AppendResult with the
 * names found, then OnFinishSearch to sort the rows. Names are the shared key, so drawings with
 * equal names share one row.
 */
#include "attributes/ui/SorviPidSearchResultFilter.h"

#include <QPushButton>

#include <algorithm>

#include "attributes/search/SearchManagers.h"
#include "attributes/ui/SearchTerms.h"
#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::attributes {

namespace {

using model::elements::ElementSource;

std::string NameOf(const model::elements::IDrawingElementStorage::Drawing& drawing) {
    if (!drawing) {
        return {};
    }
    // A display name that is present but empty still wins over the file name, since value_or looks
    // only at presence.
    return drawing->DisplayName.value_or(drawing->OriginalOrCurrentFileName());
}

// Paired by index with the actions array in the SorviPidPagingList constructor; reorder both
// together, or a row's text will not match what it does.
constexpr const char* ActionTerms[SorviPidPagingList::ActionCount] = {
    "UIScripts/Menu/Search/SorviPidPagingList/TXT_SelectAll",
    "UIScripts/Menu/Search/SorviPidPagingList/TXT_DeselectAll",
    "UIScripts/Menu/Search/SorviPidPagingList/TXT_OnlyActiveDrawing",
    "UIScripts/Menu/Search/SorviPidPagingList/TXT_AllOpenDrawings",
};

}  // namespace

SorviPidPagingList::SorviPidPagingList(std::function<void()> selectionChanged,
                                       std::function<std::string()> currentOpenPid,
                                       std::function<std::vector<std::string>()> allOpenPids)
    : _selectionChanged(std::move(selectionChanged)),
      _currentOpenPid(std::move(currentOpenPid)),
      _allOpenPids(std::move(allOpenPids)) {
    const Action actions[ActionCount] = {Action::SelectAll, Action::DeselectAll, Action::SelectCurrentOpenPid,
                                         Action::SelectAllOpenPids};
    for (std::size_t i = 0; i < ActionCount; ++i) {
        // The row's callback holds this list's address, so the list must stay where it was built;
        // a copy's rows would act on the original.
        _actions.push_back(std::make_shared<ActionItem>(
            SearchTerm(ActionTerms[i]).toStdString(),
            [this](const Action& action) {
                switch (action) {
                    case Action::SelectAll:
                        SelectAll();
                        break;
                    case Action::DeselectAll:
                        DeselectAll();
                        break;
                    case Action::SelectCurrentOpenPid:
                        SelectCurrentOpenPid();
                        break;
                    case Action::SelectAllOpenPids:
                        SelectAllOpenPids();
                        break;
                }
            },
            actions[i]));
    }
}

void SorviPidPagingList::SetAll(const std::function<bool(const std::string&)>& checked) {
    for (const auto& entry : _entries) {
        entry->SetCheckedWithoutUpdate(checked(entry->Item) ? shell::CheckState::Checked
                                                            : shell::CheckState::Unchecked);
    }
    // Called after the loop, so a listener that reads SelectedPids sees the finished selection and
    // not a half-set one.
    if (_selectionChanged) {
        _selectionChanged();
    }
}

void SorviPidPagingList::SelectAll() {
    SetAll([](const std::string&) { return true; });
}

void SorviPidPagingList::DeselectAll() {
    SetAll([](const std::string&) { return false; });
}

void SorviPidPagingList::SelectCurrentOpenPid() {
    const std::string current = _currentOpenPid ? _currentOpenPid() : std::string();
    // An empty name means no current drawing. Without this exit it would equal, and so tick, a row
    // whose own name is empty.
    if (current.empty()) {
        DeselectAll();
        return;
    }
    SetAll([&](const std::string& value) { return value == current; });
}

void SorviPidPagingList::SelectAllOpenPids() {
    const auto open = _allOpenPids ? _allOpenPids() : std::vector<std::string>();
    if (open.empty()) {
        DeselectAll();
        return;
    }
    SetAll(
        [&](const std::string& value) { return std::find(open.begin(), open.end(), value) != open.end(); });
}

void SorviPidPagingList::Reset() {
    // Both containers go together: a name left in the set would make Add refuse it although its
    // row is gone. The action rows stay.
    _addedNames.clear();
    _entries.clear();
}

void SorviPidPagingList::Add(const std::string& pidName) {
    // The insert doubles as the duplicate test: a name already listed keeps its existing row, with
    // its tick.
    if (!_addedNames.insert(pidName).second) {
        return;
    }
    _entries.push_back(std::make_shared<Entry>(
        pidName,
        [this](const std::string&) {
            if (_selectionChanged) {
                _selectionChanged();
            }
        },
        pidName));
}

void SorviPidPagingList::OnFinishSearch() {
    // Only the name rows move, so the actions keep their leading places. The order is by plain
    // string comparison: "P10" comes before "P2". An index taken before the sort may point to
    // another row afterwards.
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const auto& a, const auto& b) { return a->Item < b->Item; });
}

shell::PagingListViewTypes::IListViewItem& SorviPidPagingList::Item(std::size_t index) const {
    if (index < ActionCount) {
        return *_actions[index];
    }
    // The branch above has returned for smaller indexes, so the unsigned subtraction cannot wrap.
    // With two names, ActionCount + 1 is the last valid index and ActionCount + 2 throws.
    if (index - ActionCount >= _entries.size()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return *_entries[index - ActionCount];
}

// The pointers are borrowed: the list owns the rows, so they must not be used after Reset or after
// the list is gone.
std::vector<shell::PagingListViewTypes::IListViewItem*> SorviPidPagingList::MergedItems() const {
    std::vector<shell::PagingListViewTypes::IListViewItem*> items;
    items.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) {
        items.push_back(&Item(i));
    }
    return items;
}

std::set<std::string> SorviPidPagingList::SelectedPids() const {
    std::set<std::string> selected;
    for (const auto& entry : _entries) {
        if (entry->Checked() == shell::CheckState::Checked) {
            selected.insert(entry->Item);
        }
    }
    return selected;
}

SorviPidSearchResultFilter::SorviPidSearchResultFilter(QPushButton* control,
                                                       std::function<void(const QString&)> setTabLabel,
                                                       SearchPanelServices services, QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _control(control),
      _setTabLabel(std::move(setTabLabel)) {
    _object = engine::SceneObject::Create("SorviPidSearchResultFilter");
    shell::PagingDropdown* dropdown = _object->AddComponent<shell::PagingDropdown>(control);
    dropdown->SetTemplate(shell::PagingListTemplate{});
    _dropdown = dropdown;
    // Connected once: each click acts once on the list of the search shown now.
    dropdown->onItemClicked.Subscribe([this](std::optional<std::int32_t> index) {
        // The sign is tested before the cast, because -1 as std::size_t would become a huge index.
        if (_list && index && *index >= 0 && static_cast<std::size_t>(*index) < _list->Count()) {
            _list->Item(static_cast<std::size_t>(*index)).Select();
        }
    });
    // Creates the first list, so _list is set before AppendResult, OnFinishSearch or SetFilter
    // uses it unchecked.
    OnStartSearch();
}

SorviPidSearchResultFilter::~SorviPidSearchResultFilter() {
    // The drop-down goes at the end of the frame; its rows call back into this filter, which goes now.
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        if (dropdown->IsDropdownShown()) {
            dropdown->Hide();
        }
        dropdown->onItemClicked.Clear();
        dropdown->SetItems(nullptr);
    }
    if (engine::SceneObject* object = _object.Get(); object != nullptr && !object->isDestroyed()) {
        engine::Destroy(object);
    }
}

shell::PagingDropdown* SorviPidSearchResultFilter::PagingDropdown() const {
    return _dropdown.Get();
}

// Returns an empty name for an element of another source, a null registry, a null storage or an
// unset drawing.
std::string SorviPidSearchResultFilter::DrawingName(const model::elements::MasterElementStorage* registry,
                                                    const model::elements::ElementIdentifier& element) {
    if (element.Source != ElementSource::SorviPid && element.Source != ElementSource::SorviPidSketch) {
        return {};
    }
    if (registry == nullptr) {
        return {};
    }
    auto* storage = element.Source == ElementSource::SorviPid ? registry->GetSorviPidElementStorage()
                                                              : registry->GetSorviPidSketchElementStorage();
    return storage != nullptr ? NameOf(storage->GetSorviPid(element.Id())) : std::string();
}

void SorviPidSearchResultFilter::OnStartSearch() {
    // Each search gets a new list instead of a reset one. Its callbacks ask for the open drawings
    // when an action row is chosen, so the answer fits that moment and not the start of the
    // search.
    auto list = std::make_shared<SorviPidPagingList>(
        [this] { SetFilter(); },
        [views = _services.SheetViews] {
            auto* open = views();
            return open != nullptr ? NameOf(open->CurrentOpenPid()) : std::string();
        },
        [views = _services.SheetViews] {
            std::vector<std::string> names;
            if (auto* open = views()) {
                for (const auto& drawing : open->AllOpenPids()) {
                    names.push_back(NameOf(drawing));
                }
            }
            return names;
        });
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        if (dropdown->IsDropdownShown()) {
            dropdown->Hide();
        }
        dropdown->SetItems(list);
        dropdown->SetValue(std::nullopt);
    }
    _list = std::move(list);
    // Ticks of the previous search do not carry over: until SetFilter runs again, Filter lets
    // nothing through.
    _namesToShow.clear();
    UpdateTabHeader();
}

// The names must be spelt as DrawingName returns them, or ticking their rows will match no
// element.
void SorviPidSearchResultFilter::AppendResult(const std::vector<std::string>& pidNames) {
    for (const auto& name : pidNames) {
        _list->Add(name);
    }
    UpdateTabHeader();
}

void SorviPidSearchResultFilter::OnFinishSearch() {
    _list->OnFinishSearch();
}

void SorviPidSearchResultFilter::SetFilter() {
    // Stored before FilterChanged, so that a listener calling Filter in response already gets the
    // new selection.
    _namesToShow = _list->SelectedPids();
    FilterChanged();
    UpdateTabHeader();
}

// Keeps the input order and drops elements of other sources whatever is ticked. The source test
// comes first because DrawingName gives those an empty name, which would pass if a row with an
// empty name were ticked.
std::vector<model::elements::ElementIdentifier> SorviPidSearchResultFilter::Filter(
    const std::vector<model::elements::ElementIdentifier>& elements) const {
    std::vector<model::elements::ElementIdentifier> passed;
    for (const auto& element : elements) {
        if ((element.Source == ElementSource::SorviPid || element.Source == ElementSource::SorviPidSketch) &&
            _namesToShow.contains(DrawingName(_services.Elements(), element))) {
            passed.push_back(element);
        }
    }
    return passed;
}

void SorviPidSearchResultFilter::UpdateTabHeader() {
    // Ticked names over listed names: two ticks among five rows give "2/5".
    const QString counts = QString("%1/%2").arg(_list->SelectedPids().size()).arg(_list->EntryCount());
    if (_control) {
        _control->setText(counts);
    }
    if (_setTabLabel) {
        _setTabLabel(counts);
    }
}

}  // namespace qzr::attributes

#include "attributes/ui/SorviPidSearchResultFilter.h"

#include <QComboBox>
#include <QStandardItemModel>

#include <algorithm>

#include "attributes/search/SearchManagers.h"
#include "attributes/ui/SearchTerms.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::attributes {

namespace {

using model::elements::ElementSource;

std::string NameOf(const model::elements::IDrawingElementStorage::Drawing& drawing) {
    if (!drawing) {
        return {};
    }
    return drawing->DisplayName.value_or(drawing->OriginalOrCurrentFileName());
}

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
      _allOpenPids(std::move(allOpenPids)) {}

void SorviPidPagingList::SelectAll() {
    for (auto& entry : _entries) {
        entry.Checked = true;
    }
    _selectionChanged();
}

void SorviPidPagingList::DeselectAll() {
    for (auto& entry : _entries) {
        entry.Checked = false;
    }
    _selectionChanged();
}

void SorviPidPagingList::SelectCurrentOpenPid() {
    const std::string current = _currentOpenPid ? _currentOpenPid() : std::string();
    if (current.empty()) {
        DeselectAll();
        return;
    }
    for (auto& entry : _entries) {
        entry.Checked = entry.Value == current;
    }
    _selectionChanged();
}

void SorviPidPagingList::SelectAllOpenPids() {
    const auto open = _allOpenPids ? _allOpenPids() : std::vector<std::string>();
    if (open.empty()) {
        DeselectAll();
        return;
    }
    for (auto& entry : _entries) {
        entry.Checked = std::find(open.begin(), open.end(), entry.Value) != open.end();
    }
    _selectionChanged();
}

void SorviPidPagingList::Reset() {
    _addedNames.clear();
    _entries.clear();
}

void SorviPidPagingList::Add(const std::string& pidName) {
    if (!_addedNames.insert(pidName).second) {
        return;
    }
    _entries.push_back({pidName, true});
}

void SorviPidPagingList::OnFinishSearch() {
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const Entry& a, const Entry& b) { return a.Value < b.Value; });
}

void SorviPidPagingList::Select(int index) {
    switch (index) {
        case 0:
            SelectAll();
            return;
        case 1:
            DeselectAll();
            return;
        case 2:
            SelectCurrentOpenPid();
            return;
        case 3:
            SelectAllOpenPids();
            return;
        default:
            break;
    }
    const int entry = index - ActionCount;
    if (entry < 0 || entry >= EntryCount()) {
        return;
    }
    _entries[static_cast<std::size_t>(entry)].Checked = !_entries[static_cast<std::size_t>(entry)].Checked;
    _selectionChanged();
}

std::set<std::string> SorviPidPagingList::SelectedPids() const {
    std::set<std::string> selected;
    for (const auto& entry : _entries) {
        if (entry.Checked) {
            selected.insert(entry.Value);
        }
    }
    return selected;
}

SorviPidSearchResultFilter::SorviPidSearchResultFilter(QComboBox* dropdown,
                                                       std::function<void(const QString&)> setTabLabel,
                                                       QObject* parent)
    : QObject(parent),
      _dropdown(dropdown),
      _items(new QStandardItemModel(this)),
      _setTabLabel(std::move(setTabLabel)) {
    _dropdown->setModel(_items);
    // Connected once: each pick acts once on the list of the search shown now.
    connect(_dropdown, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (_list && index >= 0) {
            _list->Select(index);
            RebuildDropdown();
        }
    });
    OnStartSearch();
}

std::string SorviPidSearchResultFilter::DrawingName(const model::elements::ElementIdentifier& element) {
    if (element.Source != ElementSource::SorviPid && element.Source != ElementSource::SorviPidSketch) {
        return {};
    }
    auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (registry == nullptr) {
        return {};
    }
    auto* storage = element.Source == ElementSource::SorviPid ? registry->GetSorviPidElementStorage()
                                                              : registry->GetSorviPidSketchElementStorage();
    return storage != nullptr ? NameOf(storage->GetSorviPid(element.Id())) : std::string();
}

void SorviPidSearchResultFilter::OnStartSearch() {
    _list = std::make_unique<SorviPidPagingList>(
        [this] { SetFilter(); },
        [] {
            auto* views = core::InstanceLocator::Resolve<ISorviPidSearchViews>();
            return views != nullptr ? NameOf(views->CurrentOpenPid()) : std::string();
        },
        [] {
            std::vector<std::string> names;
            if (auto* views = core::InstanceLocator::Resolve<ISorviPidSearchViews>()) {
                for (const auto& drawing : views->AllOpenPids()) {
                    names.push_back(NameOf(drawing));
                }
            }
            return names;
        });
    _namesToShow.clear();
    RebuildDropdown();
    UpdateTabHeader();
}

void SorviPidSearchResultFilter::AppendResult(const std::vector<std::string>& pidNames) {
    for (const auto& name : pidNames) {
        _list->Add(name);
    }
    RebuildDropdown();
    UpdateTabHeader();
}

void SorviPidSearchResultFilter::OnFinishSearch() {
    _list->OnFinishSearch();
    RebuildDropdown();
}

void SorviPidSearchResultFilter::SetFilter() {
    _namesToShow = _list->SelectedPids();
    FilterChanged();
    UpdateTabHeader();
}

std::vector<model::elements::ElementIdentifier> SorviPidSearchResultFilter::Filter(
    const std::vector<model::elements::ElementIdentifier>& elements) const {
    std::vector<model::elements::ElementIdentifier> passed;
    for (const auto& element : elements) {
        if ((element.Source == ElementSource::SorviPid || element.Source == ElementSource::SorviPidSketch) &&
            _namesToShow.contains(DrawingName(element))) {
            passed.push_back(element);
        }
    }
    return passed;
}

void SorviPidSearchResultFilter::UpdateTabHeader() {
    if (_setTabLabel) {
        _setTabLabel(QString("%1/%2").arg(_list->SelectedPids().size()).arg(_list->EntryCount()));
    }
}

void SorviPidSearchResultFilter::RebuildDropdown() {
    // The dropdown shows one fixed row per action and drawing; a search lists few drawings.
    _items->clear();
    for (const char* term : ActionTerms) {
        _items->appendRow(new QStandardItem(SearchTerm(term)));
    }
    for (const auto& entry : _list->Entries()) {
        auto* item = new QStandardItem(QString::fromStdString(entry.Value));
        item->setCheckable(true);
        item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
        _items->appendRow(item);
    }
    _dropdown->setCurrentIndex(-1);
}

}  // namespace qzr::attributes

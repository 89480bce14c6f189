#pragma once

// The P&ID results' filter by drawing: a dropdown of every drawing that holds a hit of the current search,
// each with a check box, under four actions (select all, deselect all, only the shown drawing, all open
// drawings). Unchecked drawings' hits leave the result items; the tab head counts the checked drawings.

#include <QObject>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "attributes/ui/SearchResultFilter.h"
#include "model/elements/ElementIdentifierEnumerator.h"

class QComboBox;
class QStandardItemModel;

namespace qzr::attributes {

// The list behind the dropdown: the four actions, then one checkable entry per drawing name.
class SorviPidPagingList {
public:
    enum class Action { SelectAll, DeselectAll, SelectCurrentOpenPid, SelectAllOpenPids };
    static constexpr int ActionCount = 4;
    struct Entry {
        std::string Value;
        bool Checked = true;
    };

    SorviPidPagingList(std::function<void()> selectionChanged, std::function<std::string()> currentOpenPid,
                       std::function<std::vector<std::string>()> allOpenPids);

    void SelectAll();
    void DeselectAll();
    void SelectCurrentOpenPid();
    void SelectAllOpenPids();
    void Reset();
    void Add(const std::string& pidName);
    void OnFinishSearch();
    // Runs an action, or toggles an entry (index past the actions).
    void Select(int index);

    int Count() const { return ActionCount + EntryCount(); }
    int EntryCount() const { return static_cast<int>(_entries.size()); }
    const std::vector<Entry>& Entries() const { return _entries; }
    std::set<std::string> SelectedPids() const;

private:
    std::function<void()> _selectionChanged;
    std::function<std::string()> _currentOpenPid;
    std::function<std::vector<std::string>()> _allOpenPids;
    std::set<std::string> _addedNames;
    std::vector<Entry> _entries;
};

class SorviPidSearchResultFilter final : public QObject, public SearchResultFilter {
    Q_OBJECT
public:
    // The dropdown and the tab head it writes belong to the results list.
    SorviPidSearchResultFilter(QComboBox* dropdown, std::function<void(const QString&)> setTabLabel,
                               QObject* parent = nullptr);

    void SetFilter() override;
    void AppendResult(const std::vector<std::string>& pidNames) override;
    std::vector<model::elements::ElementIdentifier> Filter(
        const std::vector<model::elements::ElementIdentifier>& elements) const override;
    void OnStartSearch() override;
    void OnFinishSearch() override;
    void UpdateTabHeader();

    const SorviPidPagingList* List() const { return _list.get(); }
    // The display name of the drawing an element of the sheets lies on; empty for other elements.
    static std::string DrawingName(const model::elements::ElementIdentifier& element);

private:
    void RebuildDropdown();

    QComboBox* _dropdown;
    QStandardItemModel* _items;
    std::function<void(const QString&)> _setTabLabel;
    std::unique_ptr<SorviPidPagingList> _list;
    std::set<std::string> _namesToShow;
};

}  // namespace qzr::attributes

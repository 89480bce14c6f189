#pragma once

// The P&ID results' filter by drawing: a paging drop-down of every drawing that holds a hit of the current
// search, each with a check box, under four actions (select all, deselect all, only the shown drawing, all
// open drawings). Unchecked drawings' hits leave the result items; the tab head counts the checked drawings.
// The drop-down is the shell's PagingDropdown on a scene object of the filter's own, over a
// SorviPidPagingList.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attributes/ui/SearchPanelServices.h"
#include "attributes/ui/SearchResultFilter.h"
#include "engine/scene/Ref.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "shell/PagingList.h"

class QPushButton;

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {
class PagingDropdown;
}

namespace qzr::attributes {

// The list behind the drop-down: the four actions, then one checkable entry per drawing name.
class SorviPidPagingList final : public shell::PagingListViewTypes::IReadonlyListViewList {
public:
    enum class Action { SelectAll, DeselectAll, SelectCurrentOpenPid, SelectAllOpenPids };
    static constexpr std::size_t ActionCount = 4;
    using ActionItem = shell::ActionListViewItem<Action>;
    // Display text and value are the drawing's display name.
    using Entry = shell::CheckActionListViewItem<std::string>;

    // `selectionChanged` hears every change of the check states once; the other two give the display name
    // of the drawing shown now (empty: none) and those of every open drawing.
    SorviPidPagingList(std::function<void()> selectionChanged, std::function<std::string()> currentOpenPid,
                       std::function<std::vector<std::string>()> allOpenPids);

    void SelectAll();
    void DeselectAll();
    void SelectCurrentOpenPid();
    void SelectAllOpenPids();
    void Reset();
    void Add(const std::string& pidName);
    // Sorts the entries by name, ordinally.
    void OnFinishSearch();

    // The actions, then the entries in list order.
    shell::PagingListViewTypes::IListViewItem& Item(std::size_t index) const override;
    std::size_t Count() const override { return ActionCount + EntryCount(); }
    std::size_t EntryCount() const { return _entries.size(); }
    std::vector<shell::PagingListViewTypes::IListViewItem*> MergedItems() const;
    const std::vector<std::shared_ptr<Entry>>& Entries() const { return _entries; }
    std::set<std::string> SelectedPids() const;

private:
    // Sets every entry's state without its own notification, then reports once.
    void SetAll(const std::function<bool(const std::string&)>& checked);

    std::function<void()> _selectionChanged;
    std::function<std::string()> _currentOpenPid;
    std::function<std::vector<std::string>()> _allOpenPids;
    std::vector<std::shared_ptr<ActionItem>> _actions;
    std::set<std::string> _addedNames;
    std::vector<std::shared_ptr<Entry>> _entries;
};

class SorviPidSearchResultFilter final : public QObject, public SearchResultFilter {
    Q_OBJECT
public:
    // `control` is the drop-down's button; `setTabLabel` writes the results tab's head ("2/3"); the
    // elements and the open sheets are those `services` give.
    SorviPidSearchResultFilter(QPushButton* control, std::function<void(const QString&)> setTabLabel,
                               SearchPanelServices services, QObject* parent = nullptr);
    ~SorviPidSearchResultFilter() override;

    void SetFilter() override;
    void AppendResult(const std::vector<std::string>& pidNames) override;
    std::vector<model::elements::ElementIdentifier> Filter(
        const std::vector<model::elements::ElementIdentifier>& elements) const override;
    void OnStartSearch() override;
    void OnFinishSearch() override;
    void UpdateTabHeader();

    shell::PagingDropdown* PagingDropdown() const;
    const SorviPidPagingList* List() const { return _list.get(); }
    // The display name of the drawing an element of the sheets lies on in `registry`; empty for other
    // elements and without a registry.
    static std::string DrawingName(const model::elements::MasterElementStorage* registry,
                                   const model::elements::ElementIdentifier& element);

private:
    SearchPanelServices _services;
    QPointer<QPushButton> _control;
    engine::Ref<engine::SceneObject> _object;
    engine::Ref<shell::PagingDropdown> _dropdown;
    std::function<void(const QString&)> _setTabLabel;
    std::shared_ptr<SorviPidPagingList> _list;
    std::set<std::string> _namesToShow;
};

}  // namespace qzr::attributes

#pragma once

// A scrolling list that makes row widgets only for the rows in view (and up to two more below) and pages
// them in and out as the user scrolls.

#include <QLineEdit>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "core/messages/Event.h"
#include "shell/PagingList.h"
#include "shell/ui/WidgetComponent.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace qzr::shell {

class TooltipTrigger;
class TriStateToggle;

// One row: its check mark, label and the selector that covers it.
class PagingListViewItem {
public:
    PagingListViewItem(QWidget* content, int rowHeight);
    ~PagingListViewItem();

    void Initialise(PagingListViewTypes::IListViewItem& listItem);
    void Refresh(PagingListViewTypes::IListViewItem& listItem);
    // Narrows the row to maxTotalWidth when it is wider; a cut label gets the whole text as its tooltip,
    // a label that fits loses its tooltip.
    void FitText(int maxTotalWidth, int padding);

    int LabelWidth() const;
    int ToggleWidth() const;
    int TotalWidth() const { return LabelWidth() + ToggleWidth() + _padding; }

    QPointer<QWidget> Root;
    QLabel* Label = nullptr;
    TooltipTrigger* Tooltip = nullptr;
    TriStateToggle* Checkmark = nullptr;
    QPushButton* ItemSelector = nullptr;
    QWidget* Background = nullptr;

private:
    int _padding = 0;
    std::uint64_t _checkToken = 0;
};

class PagingListView : public WidgetComponent, public PagingListViewTypes {
public:
    explicit PagingListView(QWidget* parent, int rowHeight = 24);
    ~PagingListView() override;

    const std::shared_ptr<IReadonlyListViewList>& Items() const { return _items; }
    // Every placed row is rebuilt from the new list.
    void SetItems(std::shared_ptr<IReadonlyListViewList> items);
    // Rebuilds at the end of this frame.
    void UpdateView() { _updateNeeded = true; }
    core::Event<std::size_t> OnItemSelected;
    // The limits of the list's width; the widest row in view decides within them.
    int MinTextWidth = 0;
    int MaxListItemWidth = 100000;
    // A text field above the rows (placed by the owner; its height counts to the content).
    QPointer<QLineEdit> SearchFilter;

    QScrollArea* scrollArea() const { return _scroll; }
    std::size_t PlacedRowCount() const { return _placedItems.size(); }
    // Rebuilds now (what the end of the frame does when the view needs it).
    void Rebuild();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    int _rowHeight;
    std::shared_ptr<IReadonlyListViewList> _items;
    std::map<std::size_t, std::unique_ptr<PagingListViewItem>> _placedItems;
    bool _updateNeeded = true;
};

}  // namespace qzr::shell

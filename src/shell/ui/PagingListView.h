#pragma once

// A scrolling list that makes row widgets only for the rows in view (and up to two more below) and pages
// them in and out as the user scrolls.

#include <QPointer>

#include <cstddef>
#include <map>
#include <memory>

#include "core/messages/Event.h"
#include "shell/PagingList.h"
#include "shell/ui/WidgetComponent.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qzr::shell {

// One row: its check mark, label and the selector that covers it.
class PagingListViewItem {
public:
    PagingListViewItem(QWidget* content, int rowHeight);
    ~PagingListViewItem();

    void Initialise(PagingListViewTypes::IListViewItem& listItem);
    void Refresh(PagingListViewTypes::IListViewItem& listItem);

    QPointer<QWidget> Root;
    QLabel* Label = nullptr;
    QCheckBox* Checkmark = nullptr;
    QPushButton* ItemSelector = nullptr;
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

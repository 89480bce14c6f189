#pragma once

// A drop-down for long option lists: closed it shows the selected row (text, check box, colour); open it
// shows the rows in a paging list that makes row widgets only for the rows in view, over a transparent
// blocker that closes it on a press beside the list.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "shell/PagingList.h"

namespace qzr::shell {

class DialogBackground;
class PagingListView;
class TriStateToggle;

// What each opening makes its list from: the row height and the limits of the list's width.
struct PagingListTemplate {
    int RowHeight = 24;
    int MinTextWidth = 80;
    int MaxListItemWidth = 480;
    int MaxHeight = 300;
};

class PagingDropdown : public engine::Component {
public:
    using DropdownEvent = core::Event<std::optional<std::int32_t>>;

    // `control` is the drop-down's own button: a click opens it, Return or Enter (submit) opens it with
    // ShowOnSubmit, Escape (cancel) closes it.
    explicit PagingDropdown(QPushButton* control);
    ~PagingDropdown() override;

    bool CloseOnSelect = true;
    bool ShowOnSubmit = true;
    // The canvas the list opens on; none: the screen canvas above the control.
    QPointer<QWidget> m_RootCanvas;

    const std::optional<PagingListTemplate>& Template() const { return m_Template; }
    void SetTemplate(std::optional<PagingListTemplate> value);
    QLabel* captionText() const { return m_CaptionText; }
    void SetCaptionText(QLabel* value);
    TriStateToggle* captionToggle() const { return m_CaptionToggle; }
    void SetCaptionToggle(TriStateToggle* value);
    QWidget* colorizeObject() const { return m_ColorizeObject; }
    void SetColorizeObject(QWidget* value);
    QPushButton* captionSelector() const { return m_CaptionSelector; }
    void SetCaptionSelector(QPushButton* value);
    const std::shared_ptr<PagingListViewTypes::IReadonlyListViewList>& Items() const { return _items; }
    void SetItems(std::shared_ptr<PagingListViewTypes::IReadonlyListViewList> value);

    std::optional<std::int32_t> value() const { return m_Value; }
    void SetValue(std::optional<std::int32_t> value);
    PagingListViewTypes::IListViewItem* SelectedItem() const;

    DropdownEvent onValueChanged;
    DropdownEvent onItemClicked;
    DropdownEvent onDropdownOpen;
    DropdownEvent onDropdownHide;

    void Show();
    void Hide();
    bool IsDropdownShown() const;
    PagingListView* GetPagingListView() const;
    void RefreshShownValue();

    QPushButton* control() const { return _control.data(); }

protected:
    void OnDestroy() override;
    // The layer behind the open list that closes it when pressed.
    virtual DialogBackground* CreateBlocker(QWidget* rootCanvas);

private:
    void OnItemClicked(std::size_t index);
    void OnCaptionToggleChanged(CheckState state);
    void OnCaptionSelectorClicked();
    void DestroyList();

    QPointer<QPushButton> _control;
    std::optional<PagingListTemplate> m_Template;
    QPointer<QLabel> m_CaptionText;
    QPointer<TriStateToggle> m_CaptionToggle;
    QPointer<QWidget> m_ColorizeObject;
    QPointer<QPushButton> m_CaptionSelector;
    std::optional<std::int32_t> m_Value = 0;
    std::shared_ptr<PagingListViewTypes::IReadonlyListViewList> _items;
    engine::Ref<PagingListView> m_Dropdown;
    QPointer<DialogBackground> m_Blocker;
    std::uint64_t _toggleToken = 0;
    bool _toggleAttached = false;
    QMetaObject::Connection _selectorConnection;
    std::unique_ptr<QObject> _keys;
};

}  // namespace qzr::shell

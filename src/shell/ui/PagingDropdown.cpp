/*
 * Ties a button to a list of rows: the button's caption widgets mirror the selected row, and
 * opening it lays a paging list below the button. A click or a submit key leads to Show, which
 * puts a blocker over the canvas and the list above it. A row click comes back through
 * OnItemClicked, which passes the index to SetValue and then closes or updates the list. The
 * setters for the template, rows and caption widgets end in RefreshShownValue, so they may be
 * called in any order. m_Dropdown and m_Blocker hold what is open; Show fills them and DestroyList
 * empties them.
 */
#include "shell/ui/PagingDropdown.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/TriStateToggle.h"
#include "shell/ui/UIUtils.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

namespace {

// Submit and cancel keys of the focused control.
class DropdownKeys : public QObject {
public:
    explicit DropdownKeys(PagingDropdown* dropdown) : _dropdown(dropdown) {}

    // Returning true keeps the press from the button, so Space opens the list here and does not
    // also click the button. The submit keys are swallowed even when ShowOnSubmit is off; other
    // keys go on to the button.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (_dropdown->ShowOnSubmit) {
                _dropdown->Show();
            }
            return true;
        }
        if (key == Qt::Key_Escape) {
            _dropdown->Hide();
            return true;
        }
        return false;
    }

private:
    PagingDropdown* _dropdown;
};

// findChildren searches the whole subtree but leaves out the root, so the root is put into the
// list by hand. Without autoFillBackground the new Window colour would not be painted on plain
// child widgets.
void Colorize(QWidget* root, const QColor& color) {
    std::vector<QWidget*> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) {
        widgets.push_back(child);
    }
    for (QWidget* w : widgets) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }
}

}  // namespace

PagingDropdown::PagingDropdown(QPushButton* control) : _control(control) {
    _keys = std::make_unique<DropdownKeys>(this);
    control->installEventFilter(_keys.get());
    QObject::connect(control, &QPushButton::clicked, control, [this] { Show(); });
}

// The two setters are called with null to drop the callbacks that capture this object. Both still
// run RefreshShownValue, so they have to come while the members are alive.
PagingDropdown::~PagingDropdown() {
    if (_control) {
        _control->removeEventFilter(_keys.get());
    }
    SetCaptionToggle(nullptr);
    SetCaptionSelector(nullptr);
}

void PagingDropdown::SetTemplate(std::optional<PagingListTemplate> value) {
    m_Template = value;
    RefreshShownValue();
}

void PagingDropdown::SetCaptionText(QLabel* value) {
    m_CaptionText = value;
    if (m_CaptionText) {
        // Row texts come from model and code lists: shown as they are, never as markup.
        m_CaptionText->setTextFormat(Qt::PlainText);
    }
    RefreshShownValue();
}

void PagingDropdown::SetColorizeObject(QWidget* value) {
    m_ColorizeObject = value;
    RefreshShownValue();
}

// The value stays as it is and no event is raised. If it is 5 and the new list has three rows,
// value() still gives 5 while SelectedItem clamps it and the caption shows row 2.
void PagingDropdown::SetItems(std::shared_ptr<PagingListViewTypes::IReadonlyListViewList> value) {
    _items = std::move(value);
    RefreshShownValue();
}

// Leaves the old toggle before taking the new one, since the token belongs to the toggle that
// issued it. The QPointer is null if the old toggle has been deleted, and then there is nothing to
// unsubscribe.
void PagingDropdown::SetCaptionToggle(TriStateToggle* value) {
    if (m_CaptionToggle && _toggleAttached) {
        m_CaptionToggle->onCheckStateChanged.Unsubscribe(_toggleToken);
        _toggleAttached = false;
    }
    m_CaptionToggle = value;
    if (m_CaptionToggle) {
        _toggleToken = m_CaptionToggle->onCheckStateChanged.Subscribe(
            [this](CheckState state) { OnCaptionToggleChanged(state); });
        _toggleAttached = true;
    }
    RefreshShownValue();
}

// Disconnecting an empty connection does nothing, so the first call needs no check. The button is
// also the context of the new connection, which therefore ends with the button.
void PagingDropdown::SetCaptionSelector(QPushButton* value) {
    QObject::disconnect(_selectorConnection);
    m_CaptionSelector = value;
    if (m_CaptionSelector) {
        _selectorConnection =
            QObject::connect(m_CaptionSelector.data(), &QPushButton::clicked, m_CaptionSelector.data(),
                             [this] { OnCaptionSelectorClicked(); });
    }
    RefreshShownValue();
}

// Null when the value is empty, or when the list is missing or has no rows. The index is clamped
// at each read because SetItems can leave a value beyond the end of a shorter list.
PagingListViewTypes::IListViewItem* PagingDropdown::SelectedItem() const {
    if (!m_Value || !_items || _items->Count() == 0) {
        return nullptr;
    }
    const auto last = static_cast<std::int64_t>(_items->Count()) - 1;
    return &_items->Item(static_cast<std::size_t>(std::clamp<std::int64_t>(*m_Value, 0, last)));
}

// Does nothing without rows, so the initial value 0 survives until there is a list. With three
// rows, 7 becomes 2 and -1 becomes 0; nullopt clears the selection. The caption is refreshed
// before the event, so listeners already see the new row in it.
void PagingDropdown::SetValue(std::optional<std::int32_t> value) {
    if (value == m_Value || !_items || _items->Count() == 0) {
        return;
    }
    if (value) {
        m_Value = std::clamp<std::int32_t>(*value, 0, static_cast<std::int32_t>(_items->Count() - 1));
    } else {
        m_Value.reset();
    }
    RefreshShownValue();
    onValueChanged.Invoke(m_Value);
}

// Without a selected row the text is emptied, while the toggle and the coloured widget keep what
// they showed last.
void PagingDropdown::RefreshShownValue() {
    PagingListViewTypes::IListViewItem* selected = SelectedItem();
    if (m_CaptionText) {
        m_CaptionText->setText(selected != nullptr ? QString::fromStdString(selected->DisplayText())
                                                   : QString());
    }
    if (m_CaptionToggle && selected != nullptr) {
        // Detached while it shows the row's state, so that showing it does not write it back.
        if (_toggleAttached) {
            m_CaptionToggle->onCheckStateChanged.Unsubscribe(_toggleToken);
        }
        m_CaptionToggle->setVisible(selected->HasCheckbox());
        m_CaptionToggle->SetState(selected->Checked());
        // Subscribing again gives a new token, which has to be stored or the next detach would
        // miss this subscription.
        _toggleToken = m_CaptionToggle->onCheckStateChanged.Subscribe(
            [this](CheckState state) { OnCaptionToggleChanged(state); });
        _toggleAttached = true;
    }
    if (m_ColorizeObject && selected != nullptr) {
        const auto color = selected->Color();
        Colorize(m_ColorizeObject,
                 color ? QColor::fromRgbF(color->r, color->g, color->b, color->a) : QColor(Qt::white));
    }
}

// The row is looked up when the toggle changes, not when it was attached, so the state goes to the
// row selected at that moment.
void PagingDropdown::OnCaptionToggleChanged(CheckState state) {
    if (PagingListViewTypes::IListViewItem* selected = SelectedItem()) {
        selected->SetChecked(state);
    }
}

void PagingDropdown::OnCaptionSelectorClicked() {
    if (PagingListViewTypes::IListViewItem* selected = SelectedItem()) {
        selected->Select();
    }
}

bool PagingDropdown::IsDropdownShown() const {
    const PagingListView* list = m_Dropdown.Get();
    return list != nullptr && !list->sceneObject().isDestroyed() && list->isActiveAndEnabled();
}

// Unlike IsDropdownShown, this also returns a list that is inactive or disabled. Show relies on it
// to avoid opening a second list over one that still exists.
PagingListView* PagingDropdown::GetPagingListView() const {
    PagingListView* list = m_Dropdown.Get();
    return list != nullptr && !list->sceneObject().isDestroyed() ? list : nullptr;
}

void PagingDropdown::Show() {
    if (!isActiveAndEnabled() || !_control || !_control->isEnabled() || GetPagingListView() != nullptr) {
        return;
    }
    if (!m_Template) {
        core::Logger().LogError("The dropdown template is not assigned.");
        return;
    }
    QWidget* root = m_RootCanvas ? m_RootCanvas.data() : UIUtils::ScreenOf(_control);
    if (root == nullptr) {
        return;
    }
    // The blocker is raised when it is made and the list is raised further down, so the list ends
    // up on top and gets its own clicks.
    m_Blocker = CreateBlocker(root);
    engine::SceneObject* object = engine::SceneObject::Create("Dropdown List", &sceneObject());
    auto* list = object->AddComponent<PagingListView>(root, m_Template->RowHeight);
    list->MinTextWidth = m_Template->MinTextWidth;
    list->MaxListItemWidth = m_Template->MaxListItemWidth;
    QScrollArea* area = list->scrollArea();
    // The control's bottom left corner in canvas coordinates: a control at y 20 that is 28 high
    // puts the list at y 48.
    const QPoint below = _control->mapTo(root, QPoint(0, _control->height()));
    const int rows = _items ? static_cast<int>(std::min<std::size_t>(_items->Count(), 100000)) : 0;
    // Three rows of 24 give a height of 74, and twenty rows give 482, cut to a MaxHeight of 300.
    // The cap on the row count keeps the product within int for ordinary row heights, and
    // MaxHeight must be at least 2 for the clamp to be valid. The list's Rebuild later sizes
    // itself again from its rows.
    area->setGeometry(below.x(), below.y(), std::max(_control->width(), m_Template->MinTextWidth),
                      std::clamp(rows * m_Template->RowHeight + 2, 2, m_Template->MaxHeight));
    list->SetItems(_items);
    // The token lets a selection that arrives after this component has gone end here without
    // touching it.
    list->OnItemSelected.Subscribe([this, alive = lifetimeToken()](std::size_t index) {
        if (!alive.expired()) {
            OnItemClicked(index);
        }
    });
    area->show();
    area->raise();
    // Stored before the event, so that its listeners can already reach the list through
    // GetPagingListView.
    m_Dropdown = list;
    onDropdownOpen.Invoke(0);
}

DialogBackground* PagingDropdown::CreateBlocker(QWidget* rootCanvas) {
    auto* blocker = new DialogBackground(rootCanvas);
    blocker->setObjectName("Blocker");
    blocker->Dimmed = false;
    blocker->setGeometry(rootCanvas->rect());
    blocker->Clicked = [this] { Hide(); };
    blocker->show();
    blocker->raise();
    return blocker;
}

// Takes down the list and the blocker without moving the focus or raising an event, which is why
// both Hide and OnDestroy can use it. It may run with nothing open.
void PagingDropdown::DestroyList() {
    if (PagingListView* list = m_Dropdown.Get(); list != nullptr && !list->sceneObject().isDestroyed()) {
        list->DestroyWindow();
    }
    m_Dropdown.Reset();
    if (m_Blocker) {
        m_Blocker->hide();
        // Hide can be running from the blocker's own Clicked callback, so the deletion waits for
        // the event loop; hiding it takes it off the screen at once.
        m_Blocker->deleteLater();
        m_Blocker = nullptr;
    }
}

void PagingDropdown::Hide() {
    DestroyList();
    if (_control) {
        _control->setFocus(Qt::OtherFocusReason);
    }
    onDropdownHide.Invoke(0);
}

// A click on the row already selected changes nothing in SetValue, yet onItemClicked is still
// raised. With CloseOnSelect the order is onValueChanged, onDropdownHide, onItemClicked.
void PagingDropdown::OnItemClicked(std::size_t index) {
    SetValue(static_cast<std::int32_t>(index));
    if (CloseOnSelect) {
        Hide();
    } else if (PagingListView* list = GetPagingListView()) {
        list->UpdateView();
    }
    onItemClicked.Invoke(m_Value);
}

void PagingDropdown::OnDestroy() {
    // The blocker is a child of the canvas, not of this component, so it has to be removed here or
    // it would go on covering the canvas.
    DestroyList();
}

}  // namespace qzr::shell

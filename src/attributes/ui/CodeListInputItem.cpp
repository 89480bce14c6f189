/*
 * Shows a row's code-list value on a button, lists the allowed entries in a paging drop-down and
 * commits the chosen or typed one. A pick runs from OnDropdownValueChanged through Select, which
 * changes only what the item shows, to ApplyChange, which hands the value to the editor. Typing
 * runs through CodeListSearchFilter into ChangeList, which swaps the listed entries without
 * committing. The _filling flag tells the item's own changes to the drop-down from the user's. A
 * linked list hears of its predecessor through two registrations, whose callbacks do nothing once
 * the editor's generation has moved on.
 */
#include "attributes/ui/CodeListInputItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>

#include <algorithm>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/ui/CustomAttributeWidgetSupport.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/PagingList.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::attributes {

using namespace custom_panel;

namespace {

// Values that stand for several values or none, which no code list offers.
bool IsPlaceholderValue(const std::string& value) {
    return value == "*" || value == "-n.a.-" || value == "<does not exist>";
}

bool EqualsIgnoringCase(const std::string& left, const std::string& right) {
    return core::Utf8::ToLowerInvariant(left) == core::Utf8::ToLowerInvariant(right);
}

void ShowPreviewColor(QWidget* preview, const QColor& color) {
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    preview->setPalette(palette);
}

// A missing entry and an entry without a colour both give alpha 0, so the preview keeps its place
// in the layout but shows nothing.
QColor PreviewColor(const CodeListEntry* entry) {
    if (entry == nullptr || !entry->Color) {
        return QColor::fromRgbF(1, 1, 1, 0);
    }
    return QColor::fromRgbF(entry->Color->r, entry->Color->g, entry->Color->b, entry->Color->a);
}

}  // namespace

CodeListSearchFilter::CodeListSearchFilter(CodeListInputItem& item, shell::PagingDropdown& dropdown,
                                           SearchFilterType filter)
    : QObject(&item), _item(&item), _dropdown(&dropdown), _searchFilter(filter) {
    // Both handlers capture this, so the tokens are kept for the destructor to end the
    // subscriptions before the filter goes.
    _openToken = dropdown.onDropdownOpen.Subscribe([this](std::optional<std::int32_t>) { OnOpen(); });
    // The field goes with the list it stands on.
    _hideToken = dropdown.onDropdownHide.Subscribe(
        [this](std::optional<std::int32_t>) { m_searchInputField = nullptr; });
}

// Goes through the plain drop-down pointer, so the filter must be destroyed while the drop-down
// still exists.
CodeListSearchFilter::~CodeListSearchFilter() {
    _dropdown->onDropdownOpen.Unsubscribe(_openToken);
    _dropdown->onDropdownHide.Unsubscribe(_hideToken);
}

void CodeListSearchFilter::OnOpen() {
    shell::PagingListView* list = _dropdown->GetPagingListView();
    if (list == nullptr || _searchFilter == SearchFilterType::None) {
        return;
    }
    QScrollArea* area = list->scrollArea();
    auto* field = new QLineEdit(area->widget());
    field->setObjectName("CodeListSearchField");
    field->setPlaceholderText(Term("Attributes/CustomAttributesPanel/TXT_Search", "Search"));
    field->setClearButtonEnabled(true);
    // The expression outlives the field, so reopening the list brings back the last typed text. It
    // is set before textChanged is connected, so refilling does not start a filter run.
    field->setText(_searchExpression);
    field->setGeometry(0, 0, area->viewport()->width(), field->sizeHint().height());
    field->show();
    m_searchInputField = field;
    list->SearchFilter = field;
    list->UpdateView();
    // The field is the context object of both connections, so they end with it when the list goes.
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [this](const QString& text) { OnTextChanged(text); });
    QObject::connect(field, &QLineEdit::returnPressed, field, [this] { _item->ApplyChange(); });
    field->setFocus(Qt::PopupFocusReason);
}

void CodeListSearchFilter::OnTextChanged(const QString& text) {
    if (text == _searchExpression) {
        return;
    }
    _searchExpression = text;
    UpdateSearchFilter();
}

void CodeListSearchFilter::UpdateSearchFilter() {
    const std::vector<CodeListInputItem::Entry>& available = _item->AvailableEntries();
    const std::string expression = core::Utf8::ToLowerInvariant(_searchExpression.toStdString());
    // Text of blanks only counts as no filter, but otherwise the blanks are part of the search: "
    // st" does not match "Steel".
    if (_searchExpression.trimmed().isEmpty()) {
        _item->ChangeList(available);
    } else if (_searchFilter == SearchFilterType::StartsWith || _searchFilter == SearchFilterType::Contains) {
        const std::string caption = _item->CaptionText()->text().toStdString();
        std::vector<CodeListInputItem::Entry> kept;
        for (const auto& entry : available) {
            const std::string value = core::Utf8::ToLowerInvariant(entry->Value);
            const bool matches = _searchFilter == SearchFilterType::StartsWith
                                     ? value.starts_with(expression)
                                     : value.find(expression) != std::string::npos;
            // With "st" typed and "Wood" in the caption, Contains keeps "Steel", "Cast iron" and
            // "Wood", while StartsWith keeps "Steel" and "Wood". The caption's entry stays so that
            // ChangeList can still find the chosen one.
            if (matches || EqualsIgnoringCase(entry->Value, caption)) {
                kept.push_back(entry);
            }
        }
        _item->ChangeList(kept);
    } else {
        core::Logger().LogWarning("Cant filter for SearchInputField, SearchFilterType '" +
                                  std::to_string(static_cast<int>(_searchFilter)) +
                                  "' has not logic implemented");
        return;
    }
    // The open list shows the new rows at once; the field keeps its place and the focus.
    if (shell::PagingListView* list = _dropdown->GetPagingListView()) {
        list->SetItems(_dropdown->Items());
    }
}

CodeListInputItem::CodeListInputItem(QWidget* parent, CustomAttributeEditController& editor,
                                     std::size_t index, const CustomAttributeEditRow& row)
    : QPushButton(parent),
      _editor(&editor),
      _index(index),
      _generation(editor.Generation()),
      _attribute(row.Attribute),
      _sourceValueGroups(row.SourceValueGroups) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    _colorPreview = new QWidget(this);
    _colorPreview->setObjectName("ColorPreview");
    _colorPreview->setFixedSize(12, 12);
    // Clicks on the colour square fall through to the button, so they open the list like clicks
    // beside it.
    _colorPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    _colorPreview->setAutoFillBackground(true);
    layout->addWidget(_colorPreview);
    _caption = AddDropdownCaption(*this, *layout);
    setMinimumWidth(120);
    setEnabled(!_attribute->Definition().ReadOnly);

    // A mixed row starts from "*" rather than from one of its values. As ApplyChange skips only an
    // entry equal to the stored value, picking any real entry then commits it for the whole row.
    _resetValue = row.Mixed ? std::optional<std::string>("*") : row.Value;
    _currentStoredValue = _resetValue;
    _object = engine::SceneObject::Create("CodeListInputItem");
    shell::PagingDropdown* dropdown = _object->AddComponent<shell::PagingDropdown>(this);
    dropdown->SetTemplate(shell::PagingListTemplate{});
    dropdown->SetCaptionText(_caption);
    dropdown->SetColorizeObject(_colorPreview);
    _dropdown = dropdown;
    _searchFilter = std::make_unique<CodeListSearchFilter>(*this, *dropdown);
    // Fills the drop-down before the item subscribes to its value changes, and after the caption,
    // preview and search filter exist, which OnValueChanged uses.
    OnValueChanged(row.Value, row.Mixed);
    dropdown->onValueChanged.Subscribe(
        [this](std::optional<std::int32_t> at) { OnDropdownValueChanged(at); });
    new EditedRowFocus(this, editor, index);
    const auto& definition = _attribute->Definition();
    _customAttributeStore = editor.Services().Store(definition.AttributeSource);
    // Parameter2 names the predecessor attribute. The first registration hears of changes made in
    // a panel and may reset this row; the second hears of the attribute's value events and only
    // offers the entries again.
    if (IsLinkedCodeList() && _customAttributeStore) {
        const std::string predecessor = definition.Parameter2;
        _linkedCodeListParentChangeInUiRegistration =
            _customAttributeStore->GetLinkedCodeListStore().Register(
                predecessor, [this](const std::string& key) { OnLinkedCodeListValueChangedFromUi(key); });
        if (auto* events = editor.Services().Events()) {
            _eventHandler = &(*events)[definition.AttributeSource];
            // The handler is held by plain pointer; this token tells the destructor whether it
            // still exists.
            _eventHandlerLifetime = _eventHandler->Lifetime();
            _linkedCodeListParentChangeRegistration = _eventHandler->Register(
                NameSet{predecessor},
                [this](const std::string& key, const std::optional<std::string>& value) {
                    CallbackAction(key, value);
                });
        }
    }
}

CodeListInputItem::~CodeListInputItem() {
    if (_linkedCodeListParentChangeRegistration && _eventHandler != nullptr &&
        !_eventHandlerLifetime.expired()) {
        _eventHandler->Deregister(_linkedCodeListParentChangeRegistration);
    }
    // The item shares ownership of the store, so it is still there to deregister from, unlike the
    // event handler above.
    if (_linkedCodeListParentChangeInUiRegistration) {
        _customAttributeStore->GetLinkedCodeListStore().Deregister(
            _linkedCodeListParentChangeInUiRegistration);
    }
    // The drop-down goes at the end of the frame; its list calls back into this button, which goes now.
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        // Hiding comes first, while the filter is still subscribed and can drop its field. The
        // filter goes next, as its destructor needs the drop-down, and only then are the remaining
        // callbacks and the list items that capture this removed.
        if (dropdown->IsDropdownShown()) {
            dropdown->Hide();
        }
        _searchFilter.reset();
        dropdown->onValueChanged.Clear();
        dropdown->SetItems(nullptr);
    }
    if (engine::SceneObject* object = _object.Get(); object != nullptr && !object->isDestroyed()) {
        engine::Destroy(object);
    }
}

const CodeList* CodeListInputItem::CodeList() const {
    return _attribute->Definition().CodeList.get();
}

bool CodeListInputItem::IsLinkedCodeList() const {
    return !_attribute->Definition().Parameter2.empty();
}

// Each list item carries its entry and calls Select when chosen. Choosing an item therefore
// changes the display only; the commit is left to ApplyChange.
std::shared_ptr<shell::BasicPagingList> CodeListInputItem::MakeList(const std::vector<Entry>& entries) {
    auto list = std::make_shared<shell::BasicPagingList>();
    for (const auto& entry : entries) {
        auto listItem = std::make_shared<shell::ActionListViewItem<Entry>>(
            entry->Value, [this](const Entry& chosen) { Select(chosen); }, entry);
        listItem->SetColor(entry->Color);
        list->Add(std::move(listItem));
    }
    return list;
}

void CodeListInputItem::OnValueChanged(const std::optional<std::string>& newValue, bool mixed) {
    SetValid(true);
    // The linked list's filter has already narrowed the entries to what the predecessors allow.
    _available = _editor->AllowedEntries(_index);
    _listed = _available;
    _selected = nullptr;
    std::optional<std::int32_t> shown;
    for (std::size_t i = 0; i < _available.size(); ++i) {
        // The match is exact, including case, and the first of several equal entries wins. A mixed
        // row matches nothing, even if a value is passed along.
        if (!shown && !mixed && newValue && _available[i]->Value == *newValue) {
            shown = static_cast<std::int32_t>(i);
        }
    }
    _list = MakeList(_available);
    shell::PagingDropdown* dropdown = _dropdown.Get();
    dropdown->ShowOnSubmit = false;
    // SetItems and SetValue may report a value change; the flag makes OnDropdownValueChanged
    // ignore it, so that showing a stored value never commits one.
    _filling = true;
    dropdown->SetItems(_list);
    dropdown->SetValue(shown);
    _filling = false;
    if (shown) {
        _list->Item(static_cast<std::size_t>(*shown)).Select();
        return;
    }
    // A value the list does not offer is shown as it is, and marked unless it stands for several or none.
    if (mixed || (newValue && IsPlaceholderValue(*newValue))) {
        _caption->setText(Term("Attributes/CustomAttributesPanel/TXT_Mixed", "(mixed)"));
    } else {
        // No value at all also ends here, with an empty caption and an invalid item. Choosing an
        // entry lifts this again, because Select sets the item valid.
        _caption->setText(newValue ? ToQt(*newValue) : QString());
        SetValid(false);
    }
    ShowPreviewColor(_colorPreview, PreviewColor(nullptr));
    if (_searchFilter && _searchFilter->SearchInputField() != nullptr) {
        // An open search field still holds its text, so the fresh entries are narrowed by it
        // again.
        _searchFilter->UpdateSearchFilter();
    }
}

void CodeListInputItem::OnDropdownValueChanged(std::optional<std::int32_t> at) {
    // The index counts in _list, which may be the filtered list, and is checked against that list
    // rather than against _available.
    if (_filling || !at || *at < 0 || !_list || static_cast<std::size_t>(*at) >= _list->Count()) {
        return;
    }
    _list->Item(static_cast<std::size_t>(*at)).Select();
    ApplyChange();
    // The commit made the rows again: the successors' new items hear of it.
    if (_customAttributeStore) {
        // The local copy keeps the store alive through Notify, whatever the callbacks do to the
        // rows.
        const auto store = _customAttributeStore;
        store->GetLinkedCodeListStore().Notify(_attribute->Definition().Name);
    }
}

bool CodeListInputItem::IsCurrent() const {
    return _editor->Generation() == _generation;
}

void CodeListInputItem::CallbackAction(const std::string&, const std::optional<std::string>&) {
    if (IsCurrent()) {
        // The entries are fetched again and the stored value looked up among them; if the
        // predecessor no longer allows it, the item turns invalid. A mixed row stays mixed despite
        // the false, since its stored "*" is a placeholder value.
        OnValueChanged(_currentStoredValue, false);
    }
}

void CodeListInputItem::OnLinkedCodeListValueChangedFromUi(const std::string& attributeKey) {
    // An item whose value is still allowed keeps it; only an invalid one goes back to the default.
    // Names are compared ignoring case.
    if (!IsCurrent() || _valid || !EqualsIgnoringCase(attributeKey, _attribute->Definition().Parameter2)) {
        return;
    }
    for (const auto& [sourceValue, elements] : _sourceValueGroups) {
        _attribute->SetToDefault(sourceValue);
    }
    CustomAttributeValuesDirty = true;
    std::vector<std::optional<std::string>> values;
    for (const auto& [sourceValue, elements] : _sourceValueGroups) {
        // One element speaks for its group, so each group must hold at least one. Two groups that
        // both default to "A" leave one value, which is shown; "A" and "B" leave two, and the item
        // keeps its display.
        auto value = _attribute->GetCustomValue(sourceValue, *elements.begin());
        if (std::find(values.begin(), values.end(), value) == values.end()) {
            values.push_back(std::move(value));
        }
    }
    if (values.size() == 1) {
        _currentStoredValue = values.front();
        OnValueChanged(values.front(), false);
    }
    // The rows show the defaults (this item goes with them).
    _attribute->NotifyForBulkChanges(nullptr);
}

// Needs a non-null entry. It touches neither the drop-down's index nor the stored value, so
// callers set the index themselves where it matters.
void CodeListInputItem::Select(const Entry& entry) {
    SetValid(true);
    _selected = entry;
    _caption->setText(ToQt(entry->Value));
    ShowPreviewColor(_colorPreview, PreviewColor(entry.get()));
}

void CodeListInputItem::ChangeList(const std::vector<Entry>& filteredEntries) {
    shell::PagingDropdown* dropdown = _dropdown.Get();
    // The drop-down shows the row at its value's index of the new list: the caption keeps what it shows.
    const QString caption = _caption->text();
    _listed = filteredEntries;
    _list = MakeList(_listed);
    _filling = true;
    dropdown->SetItems(_list);
    _filling = false;
    // Compares pointers, not texts, which works because filtered lists share the entries of
    // _available. If the chosen entry was at index 3 and the filter leaves it first, the
    // drop-down's index becomes 0.
    const auto kept = std::find(_listed.begin(), _listed.end(), _selected);
    // Without the chosen entry in the list no row is chosen, so that no other entry is taken for it.
    SetValueSilently(_selected != nullptr && kept != _listed.end()
                         ? std::optional<std::int32_t>(static_cast<std::int32_t>(kept - _listed.begin()))
                         : std::nullopt);
    _caption->setText(caption);
    ShowPreviewColor(_colorPreview, PreviewColor(_selected.get()));
}

// The flag is a plain bool and is false afterwards, so a call inside another _filling section
// would end that section early; ChangeList calls this after closing its own.
void CodeListInputItem::SetValueSilently(std::optional<std::int32_t> index) {
    _filling = true;
    _dropdown->SetValue(index);
    _filling = false;
}

void CodeListInputItem::ApplyChange() {
    shell::PagingDropdown* dropdown = _dropdown.Get();
    Entry taken = _selected;
    // A typed value that is an entry of the code list is taken as it is.
    const QString typed = _searchFilter && _searchFilter->SearchInputField() != nullptr
                              ? _searchFilter->SearchInputField()->text()
                              : QString();
    if (!typed.isEmpty() && CodeList() != nullptr) {
        for (const auto& entry : _available) {
            // Case is ignored but the entry's own spelling is taken: typing "steel" commits
            // "Steel". Text that matches no entry leaves the earlier choice in place.
            if (EqualsIgnoringCase(entry->Value, typed.toStdString())) {
                taken = entry;
                Select(entry);
                break;
            }
        }
    }
    if (dropdown->IsDropdownShown()) {
        dropdown->Hide();
    }
    // Nothing is committed without a choice, while the item is invalid, or when the value is
    // already stored. A row without a stored value commits any valid choice.
    if (taken == nullptr || !_valid || (_currentStoredValue && taken->Value == *_currentStoredValue)) {
        return;
    }
    // Stored before the commit, so that applying the same entry once more does nothing.
    _currentStoredValue = taken->Value;
    // The commit rebuilds the rows, and this item with them (later, at the end of the event).
    _editor->Commit(_index, taken->Value);
}

void CodeListInputItem::ResetChange() {
    if (_resetValue) {
        for (std::size_t i = 0; i < _listed.size(); ++i) {
            // If the row was made with "A" and "B" was stored since, "A" is chosen here and
            // differs from the stored value, so ApplyChange commits it.
            if (_listed[i]->Value == *_resetValue) {
                SetValueSilently(static_cast<std::int32_t>(i));
                Select(_listed[i]);
                break;
            }
        }
    }
    ApplyChange();
}

void CodeListInputItem::Focus() {
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        dropdown->Show();
    }
}

void CodeListInputItem::SetValid(bool valid) {
    // The property does not exist before the first call, so that call sets property and style even
    // though _valid already starts as true. No change is reported then, because the value itself
    // stayed the same.
    if (valid == _valid && property("invalid").isValid()) {
        return;
    }
    const bool changed = valid != _valid;
    _valid = valid;
    setProperty("invalid", !valid);
    setStyleSheet(valid ? QString() : QString("background: rgba(230, 25, 25, 128);"));
    if (changed) {
        OnValidityChanged.Invoke();
    }
}

}  // namespace qzr::attributes

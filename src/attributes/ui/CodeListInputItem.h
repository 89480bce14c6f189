#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "engine/scene/Ref.h"

class QLabel;
class QWidget;

namespace qzr::engine {
class SceneObject;
}
namespace qzr::shell {
class BasicPagingList;
class PagingDropdown;
}  // namespace qzr::shell

namespace qzr::attributes {

class CodeListInputItem;

// The search field of an open code-list drop-down: while the user types, the list narrows to the entries
// that start with or contain the text (ignoring case); the entry shown in the caption always stays.
// Return applies the change (a typed value that is an entry of the code list is taken as it is).
class CodeListSearchFilter final : public QObject {
public:
    enum class SearchFilterType { None = 0, StartsWith = 10, Contains = 20 };

    CodeListSearchFilter(CodeListInputItem& item, shell::PagingDropdown& dropdown,
                         SearchFilterType filter = SearchFilterType::Contains);
    ~CodeListSearchFilter() override;

    SearchFilterType SearchFilter() const { return _searchFilter; }
    // The field on the open list; none while the list is closed.
    QLineEdit* SearchInputField() const { return m_searchInputField.data(); }
    const QString& SearchExpression() const { return _searchExpression; }
    void UpdateSearchFilter();

private:
    void OnOpen();
    void OnTextChanged(const QString& text);

    CodeListInputItem* _item;
    shell::PagingDropdown* _dropdown;
    SearchFilterType _searchFilter;
    QPointer<QLineEdit> m_searchInputField;
    QString _searchExpression;
    std::uint64_t _openToken = 0;
    std::uint64_t _hideToken = 0;
};

// The editor of a code-list row: the button shows the value in its caption beside the colour of its
// entry; a click opens the allowed entries (narrowed by the predecessors' values when the list is linked)
// in a paging drop-down with a search field, and the entry the user picks is committed through `editor`.
// A value the list does not offer marks the item invalid (apart from the placeholders of several values
// or none), and nothing is committed while it is.
class CodeListInputItem final : public QPushButton {
public:
    using Entry = std::shared_ptr<CodeListEntry>;

    CodeListInputItem(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                      const CustomAttributeEditRow& row);
    ~CodeListInputItem() override;

    shell::PagingDropdown* Dropdown() const { return _dropdown.Get(); }
    QLabel* CaptionText() const { return _caption; }
    QWidget* ColorPreview() const { return _colorPreview; }
    CodeListSearchFilter* SearchFilter() const { return _searchFilter.get(); }
    // The entries offered now (all, or those the linked list allows), in the drop-down's order.
    const std::vector<Entry>& AvailableEntries() const { return _available; }
    // The entries the drop-down lists now (the available ones, or those the search field kept).
    const std::vector<Entry>& ListedEntries() const { return _listed; }
    const attributes::CodeList* CodeList() const;
    bool IsLinkedCodeList() const;
    bool IsValid() const { return _valid; }
    core::Event<> OnValidityChanged;

    void Select(const Entry& entry);
    // Lists `filteredEntries` in place of the shown ones; the chosen entry stays chosen at its new place,
    // and nothing is committed.
    void ChangeList(const std::vector<Entry>& filteredEntries);
    void SetValueSilently(std::optional<std::int32_t> index);
    // Commits the chosen entry (or the typed one), then closes the list.
    void ApplyChange();
    // Chooses the value the row had when the item was made again, and applies it.
    void ResetChange();
    void Focus();
    // The predecessor's value changed: the entries its value allows are offered again.
    void CallbackAction(const std::string& attributeKey, const std::optional<std::string>& attributeValue);
    // The predecessor was changed in a panel: an item whose value it no longer allows sets its source
    // values back to the default, and shows that default when they share it.
    void OnLinkedCodeListValueChangedFromUi(const std::string& attributeKey);

private:
    // False once the editor made its rows again without this item.
    bool IsCurrent() const;
    void OnValueChanged(const std::optional<std::string>& newValue, bool mixed);
    void OnDropdownValueChanged(std::optional<std::int32_t> at);
    std::shared_ptr<shell::BasicPagingList> MakeList(const std::vector<Entry>& entries);
    void SetValid(bool valid);

    CustomAttributeEditController* _editor;
    std::size_t _index;
    std::uint64_t _generation;
    std::shared_ptr<ChangeableCustomAttribute> _attribute;
    SourceValueToElements _sourceValueGroups;
    std::shared_ptr<CustomAttributeStore> _customAttributeStore;
    // With the attribute event handler of the source, which may go before the item.
    AttributeEventHandler* _eventHandler = nullptr;
    core::OwnerToken _eventHandlerLifetime;
    std::shared_ptr<AttributeEventHandler::AttributeEventRegistration>
        _linkedCodeListParentChangeRegistration;
    std::shared_ptr<LinkedCodeListStore::Registration> _linkedCodeListParentChangeInUiRegistration;
    std::optional<std::string> _resetValue;
    std::optional<std::string> _currentStoredValue;
    engine::Ref<engine::SceneObject> _object;
    engine::Ref<shell::PagingDropdown> _dropdown;
    QLabel* _caption = nullptr;
    QWidget* _colorPreview = nullptr;
    std::unique_ptr<CodeListSearchFilter> _searchFilter;
    std::vector<Entry> _available;
    std::vector<Entry> _listed;
    // The entry shown in the caption; none for a value the list does not offer.
    Entry _selected;
    std::shared_ptr<shell::BasicPagingList> _list;
    bool _valid = true;
    bool _filling = false;
};

}  // namespace qzr::attributes

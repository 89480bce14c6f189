#pragma once

// The custom attributes panel: load the definition workbook, load and export the attribute state
// workbook, import and export changesets (files, the clipboard, a mail), save the definition load's log,
// choose the attribute that colours the model with a legend of its colours, and edit the custom values of
// the selected objects, one row per attribute their source values reach.

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "engine/scene/Ref.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qzr::engine {
class SceneObject;
}
namespace qzr::shell {
class BasicPagingList;
class PagingDropdown;
}  // namespace qzr::shell

namespace qzr::attributes {

class AbstractColorController;
class IUrlOpener;

// The colouring choice of a custom attributes panel: the options of its source's colour controller in a
// paging drop-down (shown when there is a choice; picking one starts or ends the colouring), and the
// legend of the coloured attribute's entries.
class CustomAttributeColorModePicker final : public QWidget {
public:
    explicit CustomAttributeColorModePicker(QWidget* parent);
    ~CustomAttributeColorModePicker() override;

    QWidget* ColorpickerContainer() const { return _container; }
    // The drop-down's button, which shows the chosen option.
    QPushButton* ColorModeButton() const { return _button; }
    shell::PagingDropdown* ColorAttributePagingDropdown() const { return _dropdown.Get(); }
    QWidget* LegendContainer() const { return _legendContainer; }
    const std::vector<QLabel*>& LegendItems() const { return _legendItems; }

    // The colour controller whose options are offered (it may go before the picker); none hides them.
    void SetColorController(std::weak_ptr<AbstractColorController> controller);
    void OnColorOptionsChanged();
    void OnSelectedCustomAttributeChanged();
    // The legend lines, one per rich-text label; none empties it.
    void UpdateLegend(const std::vector<std::string>& labels);

private:
    void OnDropdownValueChanged(std::optional<std::int32_t> at);

    std::weak_ptr<AbstractColorController> _colorController;
    QWidget* _container = nullptr;
    QPushButton* _button = nullptr;
    QLabel* _caption = nullptr;
    QWidget* _legendContainer = nullptr;
    QVBoxLayout* _legend = nullptr;
    std::vector<QLabel*> _legendItems;
    engine::Ref<engine::SceneObject> _object;
    engine::Ref<shell::PagingDropdown> _dropdown;
    std::shared_ptr<shell::BasicPagingList> _options;
    bool _isSynchronizingDropdownValue = false;
};

class CustomAttributesPanel : public QWidget {
    Q_OBJECT
public:
    // A mail body longer than this goes to the clipboard instead of into the mail link.
    static constexpr std::size_t MaxMailBodyLength = 1800;

    // The 3D panel edits the objects of `selection` (which outlives it); the sheets' panel is told its
    // selection (none).
    CustomAttributesPanel(AttributeSource source, interaction::Selection* selection,
                          QWidget* parent = nullptr);
    ~CustomAttributesPanel() override;

    AttributeSource Source() const { return _source; }
    CustomAttributeEditController& Editor() { return *_editor; }
    // Null restores the desktop's opener.
    void SetUrlOpener(IUrlOpener* opener);
    // The window's file chooser, which the custom attributes ask for their files (the model's panel
    // passes it on to them).
    using FileChooser = decltype(CustomAttributeUserInterface::ChooseFile);
    void SetFileChooser(FileChooser chooser);
    // The chooser that also knows a remote browser client in control, which then gets the workbooks and
    // changesets as downloads and answers the opens with its uploads.
    using ClientAwareFileChooser = decltype(CustomAttributeUserInterface::ChooseFileOrClient);
    void SetClientAwareFileChooser(ClientAwareFileChooser chooser);

    void LoadConfigurationFile();
    void LoadDataFile();
    void ExportChanges();
    void LoadChangeSet();
    void LoadChangesetFromClipboard();
    void ExportChangeset();
    void SendChangesetMail();
    // The session's changes as tab-separated text: the text goes to the clipboard (the user is told to
    // paste it) and a mail to the work card address opens.
    void SendTextChangesetMail();
    void SaveConfigLog();
    void SaveConfigLogTo(const std::string& path);
    void SendConfigLog(const platform::RequestPath& target);
    // The panel has no reload of its own: everything it shows follows the services.
    void OnButtonClickReload() {}
    CustomAttributeColorModePicker* ColorModePicker() const { return _colorModePicker; }
    // Follows the services of a model that was opened after the panel was made.
    void ConnectServices();
    // Recolours the key label of every row (ChangeableAttributeListItem::LabelColor).
    void UpdateCustomAttributeLabelColor();

private:
    void InstallHooks();
    void DisconnectColors();
    void OnColorOptionsChanged();
    void OnSelectedCustomAttributeChanged();
    void OnDefinitionChanged();
    void RebuildRows();
    // The merges a changeset left undecided, each with the incoming values and Take / Keep.
    void QueuePendingMergesRefresh();
    void RefreshPendingMerges();
    void SendMail(const std::string& json);

    AttributeSource _source;
    std::unique_ptr<CustomAttributeEditController> _editor;
    // The colour controller goes with its model, which may go before the panel.
    std::weak_ptr<AbstractColorController> _colorsLifetime;
    AbstractColorController* _colors = nullptr;
    std::shared_ptr<CustomAttributeStore> _store;
    std::unique_ptr<IUrlOpener> _desktopOpener;
    IUrlOpener* _opener = nullptr;
    // The user interface the custom attributes reach, while this panel is the one that gives it.
    std::shared_ptr<CustomAttributeUserInterface> _ui;
    std::uint64_t _optionsToken = 0;
    std::uint64_t _selectedToken = 0;
    std::uint64_t _logToken = 0;
    std::uint64_t _definitionToken = 0;
    std::uint64_t _valueToken = 0;
    bool _pendingRefreshQueued = false;
    QWidget* _pendingMerges = nullptr;
    QGridLayout* _pendingRows = nullptr;
    QPushButton* _saveLogButton = nullptr;
    CustomAttributeColorModePicker* _colorModePicker = nullptr;
    QWidget* _rowsWidget = nullptr;
    QGridLayout* _rows = nullptr;
    QLabel* _rowsMessage = nullptr;
    QPlainTextEdit* _log = nullptr;
    QLabel* _progressText = nullptr;
    QProgressBar* _progress = nullptr;
};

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

// The editor of a free-text, number or colour row: a text field that shows the row's value, checks what
// the user types (an invalid entry is marked and never committed) and commits the entry on Return through
// OnCustomValueChanged, once per changed value. A read-only definition makes it not interactable.
class CustomAttributeBaseInputItem : public QLineEdit {
public:
    CustomAttributeBaseInputItem(QWidget* parent, const CustomAttributeEditRow& row);

    bool IsValid() const { return _isValid; }
    const std::optional<std::string>& CurrentStoredValue() const { return _currentStoredValue; }
    // Shows a value given from outside.
    virtual void OnValueChanged(const std::optional<std::string>& newValue);
    // Commits what is entered, when it is valid and differs from the stored value.
    virtual void ApplyChange();
    // Enters the value the item was made with again, and applies it.
    void ResetChange();
    void Focus();

    // Each committed value.
    core::Event<const std::string&> OnCustomValueChanged;
    core::Event<> OnValidityChanged;

protected:
    // Checks an entry; the value to commit for it (the entry itself unless the kind rewrites it).
    virtual std::optional<std::string> Validate(const QString& text) const = 0;
    void InvokeCustomValueChange(const std::string& value);
    void SetValid(bool valid);
    // The definition's integer parameter; none when it does not parse.
    static std::optional<int> IntegerParameter(const std::string& text);

private:
    std::optional<std::string> _resetValue;
    std::optional<std::string> _currentStoredValue;
    bool _isValid = true;
};

// Free text, at most the definition's first parameter of characters.
class FreeTextInputItem final : public CustomAttributeBaseInputItem {
public:
    FreeTextInputItem(QWidget* parent, const CustomAttributeEditRow& row);

protected:
    std::optional<std::string> Validate(const QString& text) const override;
};

// A number between the definition's minimum and maximum (first and second parameter, both inclusive),
// rounded to its precision (third parameter, decimals; halves to even) before it is compared and committed.
class NumericInputItem final : public CustomAttributeBaseInputItem {
public:
    NumericInputItem(QWidget* parent, const CustomAttributeEditRow& row);

protected:
    std::optional<std::string> Validate(const QString& text) const override;

private:
    std::optional<int> _minValue;
    std::optional<int> _maxValue;
    std::optional<int> _precision;
};

// A colour as an HTML colour text, at most the definition's first parameter of characters.
class ColorInputItem final : public CustomAttributeBaseInputItem {
public:
    ColorInputItem(QWidget* parent, const CustomAttributeEditRow& row);

protected:
    std::optional<std::string> Validate(const QString& text) const override;
};

// The editor of one row of the selection's custom values: a list of the allowed entries for a code list,
// one of the input items above otherwise; a chosen entry or a confirmed text is committed through `editor`,
// which must outlive the widget.
QWidget* MakeCustomValueEditor(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                               const CustomAttributeEditRow& row);

// A row of the custom attributes panel: the attribute's name, its value editor (MakeCustomValueEditor) and
// Reset, which sets the row's source values back to the attribute's default. While what is entered in the
// editor is invalid, the whole row shows the error background.
class ChangeableAttributeListItem final : public QWidget {
public:
    ChangeableAttributeListItem(QWidget* parent, const QString& displayName, QWidget* valueInput,
                                std::shared_ptr<ChangeableCustomAttribute> attribute);

    static QColor ErrorBackgroundColor() { return QColor::fromRgbF(0.9f, 0.1f, 0.1f, 0.5f); }

    // The key label's colour: the palette's disabled text while the editor takes no input (white text
    // would vanish on the desktop's light panels), red for the attribute the objects are coloured by, the
    // edit-mode colour for the other custom attributes, pale yellow for other rows.
    static QColor LabelColor(const QPalette& palette, bool interactable, bool isCustomAttribute,
                             bool isColouring);

    QLabel* KeyLabel() const { return _keyLabel; }
    QWidget* ValueInput() const { return _valueInput; }
    // Whether the editor takes input.
    bool Interactable() const;
    void SetKeyLabelColor(const QColor& color);
    // A double click on the row.
    std::function<void()> OnDoubleClick;
    QPushButton* ButtonReset() const { return _buttonReset; }
    const std::shared_ptr<ChangeableCustomAttribute>& CustomAttribute() const { return _attribute; }
    bool IsCustomAttribute() const { return _attribute != nullptr; }
    // Whether what the editor holds may be committed.
    bool InputIsValid() const;
    // The background follows the editor's validity: clear when valid, the error colour when not.
    void RefreshValidityColor();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* _keyLabel = nullptr;
    QWidget* _valueInput = nullptr;
    QPushButton* _buttonReset = nullptr;
    std::shared_ptr<ChangeableCustomAttribute> _attribute;
};

// Makes the rows of the custom attributes panel.
class ChangeableAttributeListItemFactory {
public:
    // The row of `row` (the index-th row of `editor`, which must outlive it), named by `displayName`, or by
    // the attribute's name when that is empty.
    static ChangeableAttributeListItem* Create(QWidget* parent, CustomAttributeEditController& editor,
                                               std::size_t index, const CustomAttributeEditRow& row,
                                               const QString& displayName = {});
};

}  // namespace qzr::attributes

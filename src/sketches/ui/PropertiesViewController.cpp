#include "sketches/ui/PropertiesViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/logging/IDebugLogger.h"
#include "core/units/UnitSystemConverter.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/ui/SketchViewsController.h"
#include "sketches/ui/SketchTexts.h"

namespace qzr::sketches {

using properties::SketchItemProperty;
using properties::SketchItemPropertyType;
namespace utils = properties::SketchPropertyUtils;

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The sketch an item's edits are recorded in.
class ViewPropertiesContext final : public properties::ISketchPropertiesContext {
public:
    explicit ViewPropertiesContext(std::weak_ptr<SketchView> view) : _view(std::move(view)) {}
    void RecordChange(items::SketchItem& item) override {
        if (auto view = _view.lock()) {
            view->RecordChange(item);
        }
    }
    void RequestResponsiveUpdate() override {
        if (auto view = _view.lock()) {
            view->RequestResponsiveUpdate();
        }
    }
    void RepositionHandles(items::SketchItem& item) override {
        if (auto view = _view.lock(); view && view->HandleDrawer() != nullptr) {
            view->HandleDrawer()->RepositionHandles(item);
        }
    }
    // The program shows no laser scans, so no item is clipped against them.
    bool HasLaserscanAspect() const override { return false; }
    std::shared_ptr<catalogue::SymbolDesignerDefinition> SymbolDefinition(
        const std::string& excelPath) const override {
        auto view = _view.lock();
        catalogue::ISketchCatalogueChoice* choice = view ? view->Catalogue() : nullptr;
        return choice != nullptr ? choice->Definition(excelPath) : nullptr;
    }

private:
    std::weak_ptr<SketchView> _view;
};
}  // namespace

QValidator::State PropertyInputFilter::validate(QString& input, int& pos) const {
    const std::string before = input.toStdString();
    const std::string kept = utils::ApplyFilter(_filter, before);
    if (kept != before) {
        // The caret stays just after what was typed, less the refused characters before it.
        const std::string head = utils::ApplyFilter(_filter, input.left(pos).toStdString());
        input = Q(kept);
        pos = static_cast<int>(QString::fromStdString(head).size());
    }
    return Acceptable;
}

// --- Rows -------------------------------------------------------------------------------------------

PropertyListItem::PropertyListItem(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    KeyLabel = new QLabel(this);
    layout->addWidget(KeyLabel);
}

void PropertyListItem::Initialise(SketchItemProperty& property) {
    Property = &property;
    ID = property.ID;
    SetEditable(property.IsEditable());
    UpdateData(property);
}

void PropertyListItem::UpdateData(SketchItemProperty& property) {
    SetEditable(property.IsEditable());
    KeyLabel->setText(Q(property.Label));
    setVisible(property.IsVisible());
}

PropertyViewItem::PropertyViewItem(QWidget* parent) : PropertyListItem(parent) {
    ValueLabel = new QLabel(this);
    ValueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(ValueLabel);
}

void PropertyViewItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    ValueLabel->setText(Q(property.Value()));
}

PropertyInputItem::PropertyInputItem(utils::InputFilter filter, bool isUnsigned, QWidget* parent)
    : PropertyListItem(parent), Unsigned(isUnsigned) {
    ValueInput = new QLineEdit(this);
    if (isUnsigned && filter == utils::InputFilter::Decimal) {
        filter = utils::InputFilter::UnsignedDecimal;
    }
    ValueInput->setValidator(new PropertyInputFilter(filter, ValueInput));
    layout()->addWidget(ValueInput);
    connect(ValueInput, &QLineEdit::textEdited, this, &PropertyInputItem::OnValueChange);
    connect(ValueInput, &QLineEdit::editingFinished, this, &PropertyInputItem::OnEndEdit);
}

void PropertyInputItem::OnValueChange(const QString& text) {
    if (auto* action = actionProperty(); action != nullptr && action->OnValueChanged) {
        action->OnValueChanged(text.toStdString());
    }
}

void PropertyInputItem::OnEndEdit() {
    if (auto* action = actionProperty(); action != nullptr && action->OnFinishChanges) {
        action->OnFinishChanges(ValueInput->text().toStdString());
    }
}

void PropertyInputItem::SetEditable(bool value) {
    PropertyListItem::SetEditable(value);
    ValueInput->setReadOnly(!value);
}

void PropertyInputItem::Initialise(SketchItemProperty& property) {
    PropertyListItem::Initialise(property);
}

void PropertyInputItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    // Shown without telling the row's listeners (textEdited comes only from the user).
    ValueInput->setText(Q(property.Value()));
}

PropertyWorkflowButton::PropertyWorkflowButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (_clickAction) {
            _clickAction(*this);
        }
    });
}

void PropertyWorkflowButton::Initialise(std::function<void(PropertyWorkflowButton&)> clickAction) {
    _clickAction = std::move(clickAction);
}

PropertyButtonItem::PropertyButtonItem(QWidget* parent) : PropertyListItem(parent) {
    Button = new QPushButton(this);
    layout()->addWidget(Button);
    connect(Button, &QPushButton::clicked, this, [this] { OnButtonClick(); });
}

void PropertyButtonItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    Button->setText(Q(property.Value()));
    Button->setObjectName(Q("SketchProperty_" + property.ID));
    if (auto* button = dynamic_cast<properties::SketchItemButtonProperty*>(&property)) {
        QPointer<QPushButton> shown = Button;
        button->ButtonLabel = [shown](const std::string& caption) {
            if (shown != nullptr) {
                shown->setText(Q(caption));
            }
        };
    }
}

void PropertyButtonItem::OnButtonClick() {
    if (auto* button = dynamic_cast<properties::SketchItemButtonProperty*>(Property);
        button && button->OnClick) {
        button->OnClick("");
    }
}

namespace {
template <class Entries>
void FillDropDown(QComboBox& box, const Entries& texts, int selected) {
    const QSignalBlocker quiet(box);
    box.clear();
    for (const std::string& text : texts) {
        box.addItem(Q(text));
    }
    box.setCurrentIndex(selected);
}

QComboBox* AddDropDown(PropertyListItem& row) {
    auto* box = new QComboBox(&row);
    row.layout()->addWidget(box);
    return box;
}

template <class T>
std::vector<std::string> Keys(const std::vector<properties::SketchPropertyDropdownEntry<T>>& entries) {
    std::vector<std::string> keys;
    for (const auto& entry : entries) {
        keys.push_back(entry.Key);
    }
    return keys;
}

// The choice goes to the entry's handler; then the drop-down shows `settled`.
template <class Entry>
void Choose(QComboBox& box, Entry* entry, int index, int (*settled)(const Entry*, int)) {
    if (entry != nullptr && entry->OnValueChanged) {
        entry->OnValueChanged(index);
    }
    if (const int shown = settled(entry, index); box.currentIndex() != shown) {
        box.setCurrentIndex(shown);
    }
}

template <class Entry>
int AsChosen(const Entry* /*entry*/, int index) {
    return index;
}
}  // namespace

PropertyIntDropdownItem::PropertyIntDropdownItem(QWidget* parent) : PropertyListItem(parent) {
    DropDown = AddDropDown(*this);
    connect(DropDown, &QComboBox::activated, this, &PropertyIntDropdownItem::OnValueChange);
}

void PropertyIntDropdownItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    _dropdownProperty = dynamic_cast<properties::SketchItemDropdownProperty<int>*>(&property);
    PrepareDropDownField();
}

void PropertyIntDropdownItem::PrepareDropDownField() {
    if (_dropdownProperty != nullptr) {
        FillDropDown(*DropDown, Keys(_dropdownProperty->Entries), _dropdownProperty->SelectedItem);
    }
}

void PropertyIntDropdownItem::OnValueChange(int index) {
    Choose(*DropDown, _dropdownProperty, index, &AsChosen);
}

PropertySteelTemplateDropDown::PropertySteelTemplateDropDown(QWidget* parent) : PropertyListItem(parent) {
    DropDown = AddDropDown(*this);
    connect(DropDown, &QComboBox::activated, this, &PropertySteelTemplateDropDown::OnValueChange);
}

void PropertySteelTemplateDropDown::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    _dropdownProperty =
        dynamic_cast<properties::SketchItemDropdownProperty<items::SteelProfiles>*>(&property);
    PrepareDropDownField();
}

void PropertySteelTemplateDropDown::PrepareDropDownField() {
    if (_dropdownProperty != nullptr) {
        FillDropDown(*DropDown, Keys(_dropdownProperty->Entries), _dropdownProperty->SelectedItem);
    }
}

void PropertySteelTemplateDropDown::OnValueChange(int index) {
    // A choice the handler did not take springs back.
    using Entry = properties::SketchItemDropdownProperty<items::SteelProfiles>;
    Choose<Entry>(*DropDown, _dropdownProperty, index,
                  [](const Entry* entry, int chosen) { return entry != nullptr ? entry->SelectedItem : chosen; });
}

PropertyObjectsDropdowItem::PropertyObjectsDropdowItem(QWidget* parent) : PropertyListItem(parent) {
    DropDown = AddDropDown(*this);
    connect(DropDown, &QComboBox::activated, this, &PropertyObjectsDropdowItem::OnValueChange);
}

void PropertyObjectsDropdowItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    _dropdownProperty = dynamic_cast<properties::SketchItemDropdownObjectsProperty*>(&property);
    PrepareDropDownField();
}

void PropertyObjectsDropdowItem::PrepareDropDownField() {
    if (_dropdownProperty != nullptr) {
        FillDropDown(*DropDown, _dropdownProperty->Entries, _dropdownProperty->SelectedIndex);
    }
}

void PropertyObjectsDropdowItem::OnValueChange(int index) {
    Choose(*DropDown, _dropdownProperty, index, &AsChosen);
}

PropertyListItem* CreatePropertyRow(SketchItemProperty& property, QWidget* parent) {
    using T = SketchItemPropertyType;
    PropertyListItem* row = nullptr;
    switch (property.Type) {
        case T::Label:
            row = new PropertyViewItem(parent);
            break;
        case T::Input:
            row = new PropertyInputItem(utils::InputFilter::None, false, parent);
            break;
        case T::InputFloat:
            row = new PropertyInputItem(utils::InputFilter::Decimal, false, parent);
            break;
        case T::InputUnsignedFloat:
            row = new PropertyInputItem(utils::InputFilter::Decimal, true, parent);
            break;
        case T::InputInt:
            row = new PropertyInputItem(utils::InputFilter::Integer, false, parent);
            break;
        case T::IconButton:
        case T::TextButton:
        case T::FinishButton:
        case T::CancelButton:
            row = new PropertyButtonItem(parent);
            break;
        case T::DropdownIntList:
            row = new PropertyIntDropdownItem(parent);
            break;
        case T::DropdownSteelTemplateList:
            row = new PropertySteelTemplateDropDown(parent);
            break;
        case T::DropdownObjectsList:
            row = new PropertyObjectsDropdowItem(parent);
            break;
        case T::WorkflowButtonGroup:
        case T::SteelProfilePagingList:
            core::Logger().LogWarning("The sketch properties show no row for " + property.ToString());
            return nullptr;
    }
    row->Initialise(property);
    return row;
}

// --- The view ---------------------------------------------------------------------------------------

PropertiesViewController::PropertiesViewController(QWidget* parent) : QWidget(parent) {
    setObjectName("PropertiesViewController");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel(this);
    _title->setObjectName("SketchItemPropertyTitle");
    shell::BindTerms(_title, [this] {
        if (_titleTerm != nullptr) {
            _title->setText(SketchText(_titleTerm));
        }
    });
    layout->addWidget(_title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    _body = new QWidget(scroll);
    _form = new QFormLayout(_body);
    scroll->setWidget(_body);
    Show(nullptr);
}

void PropertiesViewController::ShowTitleTerm(const char* term) {
    _titleTerm = term;
    _title->setText(SketchText(term));
}

PropertiesViewController::~PropertiesViewController() {
    Clear();
}

properties::SketchProperties* PropertiesViewController::Shown() const {
    return _alive.expired() ? nullptr : _properties;
}

QWidget* PropertiesViewController::Field(const std::string& key) const {
    for (const AttributeRow& row : _rows) {
        if (row.Attribute->AttributeKey() == key) {
            return row.Field;
        }
    }
    return nullptr;
}

void PropertiesViewController::Clear() {
    if (properties::SketchProperties* shown = Shown()) {
        shown->Refreshed.Unsubscribe(_refreshToken);
    }
    _rows.clear();
    _entries.clear();
    while (_form->rowCount() > 0) {
        _form->removeRow(0);
    }
    _properties = nullptr;
    _item = nullptr;
    _alive.reset();
}

void PropertiesViewController::Show(items::SketchItem* item) {
    if (item != nullptr && item == _item && Shown() != nullptr) {
        return;
    }
    Clear();
    std::shared_ptr<SketchView> view;
    if (item != nullptr && _views != nullptr) {
        for (const std::shared_ptr<SketchView>& open : _views->OpenViews()) {
            if (open->ItemsController() != nullptr && open->ItemsController() == item->ItemsController()) {
                view = open;
            }
        }
    }
    if (item == nullptr || view == nullptr) {
        ShowTitleTerm("Sketches/Panel/TXT_SelectOneItem");
        return;
    }
    try {
        _properties = properties::PropertiesOf(*item, std::make_shared<ViewPropertiesContext>(view));
    } catch (const std::exception& e) {
        core::Logger().LogWarning("The properties of \"" + item->Name() + "\" cannot be shown: " + e.what());
        _properties = nullptr;
    }
    if (_properties == nullptr) {
        ShowTitleTerm("Sketches/Panel/TXT_NoProperties");
        return;
    }
    _item = item;
    _alive = _properties->lifetimeToken();
    _refreshToken = _properties->Refreshed.Subscribe([this] { _stale = true; });
    _titleTerm = nullptr;
    _title->setText(Q(items::ToString(item->Type)));
    Build();
}

void PropertiesViewController::Build() {
    for (const auto& [key, attribute] : _properties->Attributes().Attributes()) {
        if (attribute->Hidden()) {
            continue;
        }
        properties::IAttributeValueProvider* shown = attribute.get();
        const attributes::CustomAttributeDefinition& definition = shown->Definition();
        QWidget* field = nullptr;
        const QString objectName = Q("SketchProperty_" + key);
        if (definition.Mode == attributes::CustomAttributeDataType::CodeList && definition.CodeList) {
            auto* box = new QComboBox(_body);
            for (const auto& entry : definition.CodeList->Entries) {
                box->addItem(Q(entry->Value));
            }
            box->setCurrentText(Q(shown->Value().value_or("")));
            box->setEnabled(!definition.ReadOnly);
            connect(box, &QComboBox::activated, this,
                    [this, shown, box](int) { Commit(*shown, box->currentText()); });
            field = box;
        } else {
            auto* edit = new QLineEdit(_body);
            edit->setText(Q(utils::ToShown(*shown)));
            edit->setReadOnly(definition.ReadOnly);
            edit->setValidator(new PropertyInputFilter(utils::FilterOf(definition), edit));
            connect(edit, &QLineEdit::editingFinished, this,
                    [this, shown, edit] { Commit(*shown, edit->text()); });
            field = edit;
        }
        field->setObjectName(objectName);
        QString label = Q(key);
        if (shown->ConsiderUserUnits()) {
            label += Q(" (" + std::string(core::ToString(core::UnitSystemConverter::Unit())) + ")");
        } else if (shown->DefaultUnit() == attributes::DefaultUnits::Deg && shown->QuantityName()) {
            label += " (°)";
        }
        _form->addRow(label, field);
        _rows.push_back({shown, field});
    }
    for (SketchItemProperty* entry : _properties->PropertyList.GetVisibleItems()) {
        if (PropertyListItem* row = CreatePropertyRow(*entry, _body)) {
            _form->addRow(row);
            _entries.push_back(row);
        }
    }
}

void PropertiesViewController::Commit(properties::IAttributeValueProvider& attribute, const QString& text) {
    if (Shown() == nullptr) {
        return;
    }
    if (text.toStdString() == utils::ToShown(attribute)) {
        return;
    }
    // The ordinary setter runs the property set's handler: the item changes and the step is recorded.
    attribute.SetValue(utils::FromShown(attribute, text.toStdString()));
    _stale = true;
    Sync();
}

void PropertiesViewController::Sync() {
    if (_item != nullptr && Shown() == nullptr) {
        // The item went (deleted, or rebuilt by undo).
        Clear();
        ShowTitleTerm("Sketches/Panel/TXT_SelectOneItem");
        return;
    }
    properties::SketchProperties* shown = Shown();
    if (shown == nullptr || (!_stale && !shown->IsDirty())) {
        return;
    }
    _stale = false;
    // An attribute that came, went, or was shown or hidden (a pipe's angle while it turns): rows anew.
    std::size_t visible = 0;
    bool same = true;
    for (const auto& [key, attribute] : shown->Attributes().Attributes()) {
        if (attribute->Hidden()) {
            continue;
        }
        same = same && visible < _rows.size() && _rows[visible].Attribute == attribute.get();
        ++visible;
    }
    if (!same || visible != _rows.size()) {
        _rows.clear();
        _entries.clear();
        while (_form->rowCount() > 0) {
            _form->removeRow(0);
        }
        Build();
        shown->SetIsDirty(false);
        return;
    }
    for (const AttributeRow& row : _rows) {
        if (auto* edit = qobject_cast<QLineEdit*>(row.Field)) {
            if (!edit->hasFocus() || !edit->isModified()) {
                edit->setText(Q(utils::ToShown(*row.Attribute)));
                edit->setModified(false);
            }
        } else if (auto* box = qobject_cast<QComboBox*>(row.Field)) {
            const QSignalBlocker quiet(box);
            box->setCurrentText(Q(row.Attribute->Value().value_or("")));
        }
    }
    for (PropertyListItem* row : _entries) {
        row->UpdateData(*row->Property);
    }
    shown->SetIsDirty(false);
}

}  // namespace qzr::sketches

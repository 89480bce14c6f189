/*
 * Shows the properties of one selected sketch item as a form and writes edits back to it. Show
 * finds the open view that owns the item, obtains its property set and lets Build make one row per
 * visible attribute, followed by the rows of the visible list entries. An edited attribute goes
 * through Commit, which sets the value and calls Sync; list entries call their own handlers
 * instead. Sync refreshes the rows, or rebuilds them when the set of visible attributes has
 * changed. The property set is not owned here, so a lifetime token tells whether its raw pointer
 * may still be used. Stored keys and values stay untouched, and term tables supply the texts shown
 * for them.
 */
#include "sketches/ui/PropertiesViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <span>

#include "core/logging/IDebugLogger.h"
#include "core/units/UnitSystemConverter.h"
#include "model/elements/MasterElementStorage.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

using properties::SketchItemProperty;
using properties::SketchItemPropertyType;
namespace utils = properties::SketchPropertyUtils;

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

namespace K = properties::SketchPropertyKeys;
namespace PK = sketchrouting::PipingPropertyKeys;
using items::SketchItemType;

// The key is a view and the term a bare pointer, so both must refer to text that lives as long as
// the program, as literals do.
struct NamedTerm {
    std::string_view key;
    const char* term;
};

// The terms of the attribute keys, entry labels and button captions the view shows. The keys stay as they
// are stored (files, commands and saved sketches use them); only their shown text is the term's.
constexpr NamedTerm kPropertyTerms[] = {
    {K::PositionX, "Sketches/Properties/TXT_PositionX"},
    {K::PositionY, "Sketches/Properties/TXT_PositionY"},
    {K::PositionZ, "Sketches/Properties/TXT_PositionZ"},
    {K::ScaleX, "Sketches/Properties/TXT_ScaleX"},
    {K::ScaleY, "Sketches/Properties/TXT_ScaleY"},
    {K::ScaleZ, "Sketches/Properties/TXT_ScaleZ"},
    {K::Rotation, "Sketches/Properties/TXT_Rotation"},
    {K::RotationX, "Sketches/Properties/TXT_RotationX"},
    {K::RotationY, "Sketches/Properties/TXT_RotationY"},
    {K::RotationZ, "Sketches/Properties/TXT_RotationZ"},
    {K::LabelRoll, "Sketches/Properties/TXT_Roll"},
    {K::LabelPitch, "Sketches/Properties/TXT_Pitch"},
    {K::LabelYaw, "Sketches/Properties/TXT_Yaw"},
    {K::Angle, "Sketches/Properties/TXT_Angle"},
    {K::Radius, "Sketches/Properties/TXT_Radius"},
    {K::Height, "Sketches/Properties/TXT_Height"},
    {K::Length, "Sketches/Properties/TXT_Length"},
    {K::Width, "Sketches/Properties/TXT_Width"},
    {K::Thickness, "Sketches/Properties/TXT_Thickness"},
    {K::Diameter, "Sketches/Properties/TXT_Diameter"},
    {K::Depth, "Sketches/Properties/TXT_Depth"},
    {K::JuniorX, "Sketches/Properties/TXT_Corner1X"},
    {K::JuniorY, "Sketches/Properties/TXT_Corner1Y"},
    {K::JuniorZ, "Sketches/Properties/TXT_Corner1Z"},
    {K::JuniorHeight, "Sketches/Properties/TXT_Corner1Height"},
    {K::SeniorX, "Sketches/Properties/TXT_Corner2X"},
    {K::SeniorY, "Sketches/Properties/TXT_Corner2Y"},
    {K::SeniorZ, "Sketches/Properties/TXT_Corner2Z"},
    {K::SeniorHeight, "Sketches/Properties/TXT_Corner2Height"},
    {K::Name, "Sketches/Properties/TXT_Name"},
    {K::Deactivated, "Sketches/Properties/TXT_Deactivated"},
    {K::Color, "Sketches/Properties/TXT_Color"},
    {K::Opacity, "Sketches/Properties/TXT_Opacity"},
    {K::ButtonToggleOpacity, "Sketches/Properties/TXT_ToggleOpacity"},
    {K::Task, "Sketches/Properties/TXT_Task"},
    {K::Sketching, "Sketches/Properties/TXT_Sketching"},
    {K::ClippingAttributeDisplay, "Sketches/Properties/TXT_LaserscanClipping"},
    {K::ClippingAttribute, "Sketches/Properties/TXT_LaserscanClipping"},
    {K::Profile, "Sketches/Properties/TXT_Profile"},
    {K::Columns, "Sketches/Properties/TXT_Columns"},
    {K::Rows, "Sketches/Properties/TXT_Rows"},
    {K::Levels, "Sketches/Properties/TXT_Levels"},
    {K::Sections, "Sketches/Properties/TXT_Sections"},
    {PK::Sections, "Sketches/Properties/TXT_Sections"},
    {K::ReactivateItems, "Sketches/Properties/TXT_ReactivateItems"},
    {"Activate", "Sketches/Properties/TXT_Activate"},
    {"+1 Column", "Sketches/Properties/TXT_AddColumn"},
    {"-1 Column", "Sketches/Properties/TXT_RemoveColumn"},
    {"+1 Row", "Sketches/Properties/TXT_AddRow"},
    {"-1 Row", "Sketches/Properties/TXT_RemoveRow"},
    {K::Platform, "Sketches/Properties/TXT_Platform"},
    {K::EndPreparation, "Sketches/Properties/TXT_EndPreparation"},
    {K::NodeType, "Sketches/Properties/TXT_NodeType"},
    {K::PipeClass, "Sketches/Properties/TXT_PipeClass"},
    {K::PipeIsolationType, "Sketches/Properties/TXT_IsolationType"},
    {K::PipeIsolationThickness, "Sketches/Properties/TXT_IsolationThickness"},
    {K::FirstPipeDiameter, "Sketches/Properties/TXT_FirstDiameter"},
    {K::SecondPipeDiameter, "Sketches/Properties/TXT_SecondDiameter"},
    {PK::Diameter1, "Sketches/Properties/TXT_Diameter1"},
    {PK::Diameter2, "Sketches/Properties/TXT_Diameter2"},
    {K::PipeLength, "Sketches/Properties/TXT_PipeLength"},
    {K::PropertyPipeLength, "Sketches/Properties/TXT_PipeLength"},
    {K::PropertyRun, "Sketches/Properties/TXT_RunId"},
    {K::ValveDirection, "Sketches/Properties/TXT_Direction"},
    {K::OperatorLength, "Sketches/Properties/TXT_OperatorLength"},
    {K::ValveLength, "Sketches/Properties/TXT_ValveLength"},
    {K::FilterLength, "Sketches/Properties/TXT_FilterLength"},
    {K::ValveOperator, "Sketches/Properties/TXT_Operator"},
    {K::FlangeVariant, "Sketches/Properties/TXT_Flange"},
    {K::FlangeType, "Sketches/Properties/TXT_Type"},
    {K::ElbowDirection, "Sketches/Properties/TXT_ElbowDirection"},
    {K::Objects, "Sketches/Properties/TXT_Objects"},
    {K::Containers, "Sketches/Properties/TXT_Containers"},
    {PK::Nodes, "Sketches/Properties/TXT_Nodes"},
    {PK::Groups, "Sketches/Properties/TXT_Groups"},
    {PK::EstimatedLength, "Sketches/Properties/TXT_EstimatedLength"},
    {"ReferenceUids", "Sketches/Properties/TXT_References"},
    {K::FileErrorMessage, "Sketches/Properties/TXT_FileError"},
};

// The terms of the stored values of a choice row the view shows. The values stay as they are stored; the
// drop-down keeps each as its entry's data and shows the term's text. A value without a term (a pipe size,
// a steel profile) shows as it is.
constexpr NamedTerm kChoiceTerms[] = {
    {"Male", "Sketches/Choices/TXT_Male"},
    {"Female", "Sketches/Choices/TXT_Female"},
    {"Bolted", "Sketches/Choices/TXT_Bolted"},
    {"Ignore", "Sketches/Choices/TXT_Ignore"},
    {"Isolate", "Sketches/Choices/TXT_Isolate"},
    {"Delete", "Sketches/Choices/TXT_Delete"},
    {"ClipOutside", "Sketches/Choices/TXT_ClipOutside"},
    {"Update", "Sketches/Choices/TXT_Update"},
};

// Searches in table order, so the first entry with the key wins. "Male" gives the text of
// "Sketches/Choices/TXT_Male"; a key without an entry comes back unchanged, which makes a missing
// term visible but harmless.
QString TermOf(std::span<const NamedTerm> terms, const std::string& key) {
    for (const NamedTerm& named : terms) {
        if (named.key == key) {
            return SketchText(named.term);
        }
    }
    return Q(key);
}

// Shows the stored value `value` as the drop-down's current entry, without telling its listeners.
void ShowChoice(QComboBox& box, const std::string& value) {
    // A programmatic change of index would otherwise emit currentIndexChanged to whoever listens.
    const QSignalBlocker quiet(box);
    // The search goes by the entry's data and not by its shown text, which depends on the
    // language. A value that is not among the entries gives -1, and the box then shows no choice.
    box.setCurrentIndex(box.findData(Q(value)));
}

struct TypeTerm {
    SketchItemType type;
    const char* term;
};

// Searched from the top by ItemTypeText. A type without an entry is titled with its ToString name.
constexpr TypeTerm kTypeTerms[] = {
    {SketchItemType::UserDefined, "Sketches/ItemTypes/TXT_UserDefined"},
    {SketchItemType::Cube, "Sketches/ItemTypes/TXT_Cube"},
    {SketchItemType::EquipmentHorizontal, "Sketches/ItemTypes/TXT_EquipmentHorizontal"},
    {SketchItemType::EquipmentVertical, "Sketches/ItemTypes/TXT_EquipmentVertical"},
    {SketchItemType::Platform, "Sketches/ItemTypes/TXT_Platform"},
    {SketchItemType::Wall, "Sketches/ItemTypes/TXT_Wall"},
    {SketchItemType::WallNode, "Sketches/ItemTypes/TXT_WallNode"},
    {SketchItemType::WallElement, "Sketches/ItemTypes/TXT_WallElement"},
    {SketchItemType::WallSection, "Sketches/ItemTypes/TXT_WallSection"},
    {SketchItemType::SymbolScaffold, "Sketches/ItemTypes/TXT_SymbolScaffold"},
    {SketchItemType::FacadeScaffoldingRun, "Sketches/ItemTypes/TXT_FacadeScaffoldingRun"},
    {SketchItemType::BirdcageScaffoldingRun, "Sketches/ItemTypes/TXT_BirdcageScaffoldingRun"},
    {SketchItemType::GroundPlate, "Sketches/ItemTypes/TXT_GroundPlate"},
    {SketchItemType::Column, "Sketches/ItemTypes/TXT_Column"},
    {SketchItemType::Beam, "Sketches/ItemTypes/TXT_Beam"},
    {SketchItemType::Brace, "Sketches/ItemTypes/TXT_Brace"},
    {SketchItemType::Slab, "Sketches/ItemTypes/TXT_Slab"},
    {SketchItemType::PipingNode, "Sketches/ItemTypes/TXT_PipingNode"},
    {SketchItemType::PipingSection, "Sketches/ItemTypes/TXT_PipingSection"},
    {SketchItemType::PipingSystem, "Sketches/ItemTypes/TXT_PipingSystem"},
    {SketchItemType::PipingSystemContainer, "Sketches/ItemTypes/TXT_PipingSystemContainer"},
    {SketchItemType::PipingParametricSymbol, "Sketches/ItemTypes/TXT_PipingParametricSymbol"},
    {SketchItemType::PipingGroup, "Sketches/ItemTypes/TXT_PipingGroup"},
    {SketchItemType::Valve, "Sketches/ItemTypes/TXT_Valve"},
    {SketchItemType::BallValve, "Sketches/ItemTypes/TXT_BallValve"},
    {SketchItemType::Filter, "Sketches/ItemTypes/TXT_Filter"},
    {SketchItemType::PipeReducer, "Sketches/ItemTypes/TXT_PipeReducer"},
    {SketchItemType::Flange, "Sketches/ItemTypes/TXT_Flange"},
    {SketchItemType::Sphere, "Sketches/ItemTypes/TXT_Sphere"},
    {SketchItemType::HvacNode, "Sketches/ItemTypes/TXT_HvacNode"},
    {SketchItemType::HvacSection, "Sketches/ItemTypes/TXT_HvacSection"},
    {SketchItemType::HvacSystem, "Sketches/ItemTypes/TXT_HvacSystem"},
    {SketchItemType::Composite, "Sketches/ItemTypes/TXT_Composite"},
    {SketchItemType::ParametricSymbol, "Sketches/ItemTypes/TXT_ParametricSymbol"},
    {SketchItemType::Container, "Sketches/ItemTypes/TXT_Container"},
    {SketchItemType::SketchSelectionContainer, "Sketches/ItemTypes/TXT_SketchSelectionContainer"},
    {SketchItemType::CablewaysSystem, "Sketches/ItemTypes/TXT_CablewaysSystem"},
    {SketchItemType::CablewaysNode, "Sketches/ItemTypes/TXT_CablewaysNode"},
    {SketchItemType::CablewaysSection, "Sketches/ItemTypes/TXT_CablewaysSection"},
    {SketchItemType::ProxyCube, "Sketches/ItemTypes/TXT_ProxyCube"},
    {SketchItemType::CustomObj, "Sketches/ItemTypes/TXT_CustomObj"},
    {SketchItemType::ConvertedObj, "Sketches/ItemTypes/TXT_ConvertedObj"},
};

// The sketch an item's edits are recorded in.
class ViewPropertiesContext final : public properties::ISketchPropertiesContext {
public:
    // Held weakly, so a property set that keeps this context does not keep a closed view alive.
    // The methods below lock the view for the length of one call and do nothing, or answer false
    // or null, once it has gone.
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
        // The drawer is checked apart from the view because a live view may have none.
        if (auto view = _view.lock(); view && view->HandleDrawer() != nullptr) {
            view->HandleDrawer()->RepositionHandles(item);
        }
    }
    // A model with a laser-scan aspect gives its items the clipping mode against the scan.
    bool HasLaserscanAspect() const override {
        // The locked pointer stays in scope to the end of the method, so the raw storage pointer
        // taken from the view is not left behind by a view closing meanwhile.
        const auto view = _view.lock();
        const model::elements::MasterElementStorage* elements = view ? view->ModelElements() : nullptr;
        return elements != nullptr && elements->GetThreeDElementStorage().LaserscanAspect().has_value();
    }
    std::shared_ptr<catalogue::SymbolDesignerDefinition> SymbolDefinition(
        const std::string& excelPath) const override {
        auto view = _view.lock();
        // Two things can be absent here, the view and its catalogue, and both lead to a null
        // definition.
        catalogue::ISketchCatalogueChoice* choice = view ? view->Catalogue() : nullptr;
        return choice != nullptr ? choice->Definition(excelPath) : nullptr;
    }

private:
    std::weak_ptr<SketchView> _view;
};
}  // namespace

QString PropertyNameText(const std::string& key) {
    return TermOf(kPropertyTerms, key);
}

QString ChoiceText(const std::string& value) {
    return TermOf(kChoiceTerms, value);
}

QString ItemTypeText(SketchItemType type) {
    for (const TypeTerm& named : kTypeTerms) {
        if (named.type == type) {
            return SketchText(named.term);
        }
    }
    return Q(items::ToString(type));
}

// Corrects the input in place instead of refusing it. With a filter that refuses x, "12x3" with
// the caret at 3 becomes "123"; the text before the caret, "12x", is filtered to "12", so the
// caret moves to 2. Text that passes the filter unchanged leaves both arguments alone.
QValidator::State PropertyInputFilter::validate(QString& input, int& pos) const {
    const std::string before = input.toStdString();
    const std::string kept = utils::ApplyFilter(_filter, before);
    if (kept != before) {
        // The caret stays just after what was typed, less the refused characters before it.
        const std::string head = utils::ApplyFilter(_filter, input.left(pos).toStdString());
        input = Q(kept);
        pos = static_cast<int>(QString::fromStdString(head).size());
    }
    // Acceptable even for empty or half-typed text, because QLineEdit withholds editingFinished
    // while its validator reports anything less, and the edit would then never be handed on.
    return Acceptable;
}

// --- Rows -------------------------------------------------------------------------------------------

PropertyListItem::PropertyListItem(QWidget* parent) : QWidget(parent) {
    // The layout belongs to the row and starts with the label; derived rows append their editor
    // through layout(), so it ends up to the right of the caption.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    KeyLabel = new QLabel(this);
    layout->addWidget(KeyLabel);
}

// Stores the property before UpdateData runs, since ShowTexts reads the caption from the stored
// pointer. The row does not own the property, which must therefore outlive its use here.
void PropertyListItem::Initialise(SketchItemProperty& property) {
    Property = &property;
    ID = property.ID;
    SetEditable(property.IsEditable());
    UpdateData(property);
}

// Brings the row in line with the property's present state: editability, caption and visibility.
// Derived rows call this first and then refresh their editor. It runs at creation through
// Initialise and again from Sync, so it must bear repetition.
void PropertyListItem::UpdateData(SketchItemProperty& property) {
    SetEditable(property.IsEditable());
    // The name is built from the property's ID and not from its label, so it stays the same in
    // whatever language the caption is shown.
    KeyLabel->setObjectName(Q("SketchPropertyName_" + property.ID));
    ShowTexts();
    setVisible(property.IsVisible());
}

void PropertyListItem::ShowTexts() {
    // The pointer is null between construction and Initialise, when there is no caption to show
    // yet.
    if (Property != nullptr) {
        KeyLabel->setText(PropertyNameText(Property->Label));
    }
}

PropertyViewItem::PropertyViewItem(QWidget* parent) : PropertyListItem(parent) {
    ValueLabel = new QLabel(this);
    // Lets the user mark and copy a value that cannot be edited.
    ValueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(ValueLabel);
}

void PropertyViewItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    ValueLabel->setText(Q(property.Value()));
}

// The unsigned flag changes the filter for decimal input alone: Decimal with true becomes
// UnsignedDecimal, while Integer or None keeps its filter whatever the flag says.
PropertyInputItem::PropertyInputItem(utils::InputFilter filter, bool isUnsigned, QWidget* parent)
    : PropertyListItem(parent), Unsigned(isUnsigned) {
    ValueInput = new QLineEdit(this);
    if (isUnsigned && filter == utils::InputFilter::Decimal) {
        filter = utils::InputFilter::UnsignedDecimal;
    }
    // The line edit is the validator's parent and deletes it, as setValidator itself does not take
    // ownership.
    ValueInput->setValidator(new PropertyInputFilter(filter, ValueInput));
    layout()->addWidget(ValueInput);
    // Typing is reported per change, and the finished text on Enter or when the field loses the
    // focus. The two signals feed separate handlers of the property.
    connect(ValueInput, &QLineEdit::textEdited, this, &PropertyInputItem::OnValueChange);
    connect(ValueInput, &QLineEdit::editingFinished, this, &PropertyInputItem::OnEndEdit);
}

void PropertyInputItem::OnValueChange(const QString& text) {
    // Passes the raw text on, possibly half typed. A property of another kind or one without this
    // handler leaves the edit without effect.
    if (auto* action = actionProperty(); action != nullptr && action->OnValueChanged) {
        action->OnValueChanged(text.toStdString());
    }
}

void PropertyInputItem::OnEndEdit() {
    // Reads the text from the field because editingFinished carries none.
    if (auto* action = actionProperty(); action != nullptr && action->OnFinishChanges) {
        action->OnFinishChanges(ValueInput->text().toStdString());
    }
}

void PropertyInputItem::SetEditable(bool value) {
    PropertyListItem::SetEditable(value);
    // Read-only and not disabled, so the text can still be selected and copied.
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
    // The connection is made once and looks up the action at the time of the click. Initialise can
    // therefore replace the action without reconnecting, and a click before it does nothing.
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

// Besides refreshing the row, this installs the callback through which the property changes its
// button's caption. Running it again replaces the callback with an equal one.
void PropertyButtonItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    Button->setObjectName(Q("SketchProperty_" + property.ID));
    if (auto* button = dynamic_cast<properties::SketchItemButtonProperty*>(&property)) {
        // The callback is stored in the property, which can outlive the row. The QPointer turns
        // null when the button is deleted, so a late caption change is ignored instead of reaching
        // a deleted widget.
        QPointer<QPushButton> shown = Button;
        button->ButtonLabel = [shown](const std::string& caption) {
            if (shown != nullptr) {
                // The caption arrives as a stored key and is translated here, as in ShowTexts.
                shown->setText(PropertyNameText(caption));
            }
        };
    }
}

void PropertyButtonItem::ShowTexts() {
    PropertyListItem::ShowTexts();
    if (Property != nullptr) {
        // A button property keeps its caption key in its value, so a value such as "+1 Row" is
        // looked up among the property terms while the label to its left comes from Label.
        Button->setText(PropertyNameText(Property->Value()));
    }
}

void PropertyButtonItem::OnButtonClick() {
    // A dynamic_cast of a null pointer gives null, so this one test covers a row not yet
    // initialised as well as a property that is not a button.
    if (auto* button = dynamic_cast<properties::SketchItemButtonProperty*>(Property);
        button && button->OnClick) {
        button->OnClick("");
    }
}

namespace {
template <class Entries>
void FillDropDown(QComboBox& box, const Entries& texts, int selected) {
    // Clearing and refilling moves the current index several times; blocked signals keep those
    // steps from listeners.
    const QSignalBlocker quiet(box);
    box.clear();
    for (const std::string& text : texts) {
        box.addItem(Q(text));
    }
    // Set after the entries exist, since an index cannot be chosen in an empty box. An index of -1
    // shows no choice.
    box.setCurrentIndex(selected);
}

QComboBox* AddDropDown(PropertyListItem& row) {
    auto* box = new QComboBox(&row);
    row.layout()->addWidget(box);
    return box;
}

template <class T>
std::vector<std::string> Keys(const std::vector<properties::SketchPropertyDropdownEntry<T>>& entries) {
    // Keeps the order and number of the entries, so an index in the drop-down is also the index of
    // the entry in the property.
    std::vector<std::string> keys;
    for (const auto& entry : entries) {
        keys.push_back(entry.Key);
    }
    return keys;
}

// The choice goes to the entry's handler; then the drop-down shows `settled`.
template <class Entry>
void Choose(QComboBox& box, Entry* entry, int index, int (*settled)(const Entry*, int)) {
    // A row whose property was of another kind has a null entry here; the choice then has no
    // handler to go to.
    if (entry != nullptr && entry->OnValueChanged) {
        entry->OnValueChanged(index);
    }
    // The settled index is asked for after the handler has run, because the handler may have
    // changed the property. If the user picks 3 and the property still says 1, the box goes back
    // to 1. Setting the index in code does not emit activated, so the handler is not run a second
    // time.
    if (const int shown = settled(entry, index); box.currentIndex() != shown) {
        box.setCurrentIndex(shown);
    }
}

// For rows that leave the user's choice standing, whatever the handler did with it.
template <class Entry>
int AsChosen(const Entry* /*entry*/, int index) {
    return index;
}
}  // namespace

PropertyIntDropdownItem::PropertyIntDropdownItem(QWidget* parent) : PropertyListItem(parent) {
    DropDown = AddDropDown(*this);
    // The activated signal comes from the user's choice alone, so filling the box or setting its
    // index does not run the handler. The other drop-down rows rely on this too.
    connect(DropDown, &QComboBox::activated, this, &PropertyIntDropdownItem::OnValueChange);
}

void PropertyIntDropdownItem::UpdateData(SketchItemProperty& property) {
    PropertyListItem::UpdateData(property);
    // The cast is repeated at each update and gives null for a property of another kind, in which
    // case the box is left as it is.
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
    // Refills the box from the property, so a changed entry list and a changed selection both show
    // after an update.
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
    // The template argument is spelled out because a lambda cannot be deduced as a function
    // pointer. The lambda must stay without captures, as only then does it convert to one.
    Choose<Entry>(*DropDown, _dropdownProperty, index, [](const Entry* entry, int chosen) {
        return entry != nullptr ? entry->SelectedItem : chosen;
    });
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
        // The entries are plain strings here and need no Keys step; the selection is held in
        // SelectedIndex.
        FillDropDown(*DropDown, _dropdownProperty->Entries, _dropdownProperty->SelectedIndex);
    }
}

void PropertyObjectsDropdowItem::OnValueChange(int index) {
    Choose(*DropDown, _dropdownProperty, index, &AsChosen);
}

// Makes the row that fits the property's type and fills it. The row belongs to `parent`. Two types
// have no row and give null after a warning, so the caller must test the result before adding it
// to a layout.
PropertyListItem* CreatePropertyRow(SketchItemProperty& property, QWidget* parent) {
    using T = SketchItemPropertyType;
    PropertyListItem* row = nullptr;
    // There is no default case: a new property type needs its own case, since the pointer is used
    // right after the switch.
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
            // The pair of Decimal and true is what the constructor turns into the unsigned decimal
            // filter.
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
    // Done after construction, when the row's editor widget exists, because the update it triggers
    // writes to that editor.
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
    // The title carries the binding for the whole form: ShowTexts also renews the attribute names,
    // the choices and the list entries, so the rows need none of their own.
    shell::BindTerms(_title, [this] { ShowTexts(); });
    layout->addWidget(_title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // A few of the item's fields show at once, however many panels share the height.
    constexpr int kLeastRows = 6;
    // Never shown; it serves to ask the current style and font for the height of a line edit. With
    // a height of 24 and a spacing of 6, the minimum comes to 6 * (24 + 6) = 180.
    QLineEdit sample;
    scroll->setMinimumHeight(kLeastRows * (sample.sizeHint().height() + layout->spacing()));
    layout->addWidget(scroll);
    _body = new QWidget(scroll);
    _form = new QFormLayout(_body);
    scroll->setWidget(_body);
    // Comes last because Show calls Clear, which reads the form, and then sets the title.
    Show(nullptr);
}

// Remembers the term and not just its text, so ShowTexts can produce the title again in another
// language. The pointer is kept, hence the term must be a literal or live as long.
void PropertiesViewController::ShowTitleTerm(const char* term) {
    _titleTerm = term;
    _title->setText(SketchText(term));
}

PropertiesViewController::~PropertiesViewController() {
    // Ends the subscription, whose callback captures this view and could otherwise run after its
    // destruction.
    Clear();
}

// Gives the property set while it is alive and null afterwards. The raw pointer does not change
// when the set is destroyed, so code should come through here and not test `_properties` itself.
properties::SketchProperties* PropertiesViewController::Shown() const {
    return _alive.expired() ? nullptr : _properties;
}

// Finds the editor by the stored attribute key, not by the translated name. Hidden attributes have
// no row, so they give null like unknown keys.
QWidget* PropertiesViewController::Field(const std::string& key) const {
    for (const AttributeRow& row : _rows) {
        if (row.Attribute->AttributeKey() == key) {
            return row.Field;
        }
    }
    return nullptr;
}

// Returns the form to its empty state. Unsubscribing comes first, as it needs the property set
// that the last lines forget.
void PropertiesViewController::Clear() {
    // A destroyed set took its list of subscribers with it, so there is nothing to unsubscribe
    // from then.
    if (properties::SketchProperties* shown = Shown()) {
        shown->Refreshed.Unsubscribe(_refreshToken);
    }
    // The lists hold bare pointers to the widgets that removeRow deletes, and are emptied before
    // these dangle.
    _rows.clear();
    _entries.clear();
    while (_form->rowCount() > 0) {
        // removeRow deletes the row's widgets and moves the rest up, so index 0 is the next row
        // until none is left.
        _form->removeRow(0);
    }
    _properties = nullptr;
    _item = nullptr;
    _alive.reset();
}

// Switches the form to another item, or to a hint when the item is null, belongs to no open view
// or has no properties. The old rows are cleared before anything new is looked up, so each early
// return leaves an empty form with a title.
void PropertiesViewController::Show(items::SketchItem* item) {
    // Selecting the shown item again keeps its rows, and with them any text being typed. The
    // address alone would not do, since a new item can take the place of a deleted one; the live
    // property set has to confirm it.
    if (item != nullptr && item == _item && Shown() != nullptr) {
        return;
    }
    Clear();
    std::shared_ptr<SketchView> view;
    if (item != nullptr && _views != nullptr) {
        for (const std::shared_ptr<SketchView>& open : _views->OpenViews()) {
            // Item and view are matched by their items controller. The null test keeps a view
            // without a controller from matching an item without one.
            if (open->ItemsController() != nullptr && open->ItemsController() == item->ItemsController()) {
                view = open;
            }
        }
    }
    if (item == nullptr || view == nullptr) {
        ShowTitleTerm("Sketches/Panel/TXT_SelectOneItem");
        return;
    }
    // A failure to build the properties is logged and ends in the same title as an item that has
    // none, so one bad item does not disturb the selection.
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
    // Set only once there are properties to show. After a failure it stays null, so choosing the
    // same item again makes another attempt.
    _item = item;
    _alive = _properties->lifetimeToken();
    // The callback just sets a mark and the rows follow at the next Sync, so several refreshes in
    // between cost a single update.
    _refreshToken = _properties->Refreshed.Subscribe([this] { _stale = true; });
    // With no term stored, ShowTexts takes the title from the item's type.
    _titleTerm = nullptr;
    Build();
    ShowTexts();
}

// Writes the translated texts anew without reading or changing values. It can therefore run at a
// change of language while a field is being edited.
void PropertiesViewController::ShowTexts() {
    if (_titleTerm != nullptr) {
        _title->setText(SketchText(_titleTerm));
    } else if (_item != nullptr) {
        _title->setText(ItemTypeText(_item->Type));
    }
    for (const AttributeRow& row : _rows) {
        // The unit suffix is the one Build worked out; it is kept with the row because the name
        // label holds both parts in one text.
        row.Name->setText(PropertyNameText(row.Attribute->AttributeKey()) + row.Unit);
        if (auto* box = qobject_cast<QComboBox*>(row.Field)) {
            for (int index = 0; index < box->count(); ++index) {
                // Starts from the stored value in the entry's data, as the shown text is already a
                // translation and would not be found as a key. Changing an entry's text leaves the
                // selection where it was.
                box->setItemText(index, ChoiceText(box->itemData(index).toString().toStdString()));
            }
        }
    }
    for (PropertyListItem* row : _entries) {
        row->ShowTexts();
    }
}

// Fills an empty form, so callers remove the old rows first. Attribute rows are appended in the
// set's own order with hidden ones left out, and Sync depends on that when it compares rows by
// position.
void PropertiesViewController::Build() {
    for (const auto& [key, attribute] : _properties->Attributes().Attributes()) {
        if (attribute->Hidden()) {
            continue;
        }
        properties::IAttributeValueProvider* shown = attribute.get();
        const attributes::CustomAttributeDefinition& definition = shown->Definition();
        QWidget* field = nullptr;
        const QString objectName = Q("SketchProperty_" + key);
        // An attribute in code list mode that has no list is edited as plain text through the
        // other branch.
        if (definition.Mode == attributes::CustomAttributeDataType::CodeList && definition.CodeList) {
            auto* box = new QComboBox(_body);
            for (const auto& entry : definition.CodeList->Entries) {
                // Two values per entry: the translation to show and, as data, the value to store.
                // Commit and ShowChoice work with the data.
                box->addItem(ChoiceText(entry->Value), Q(entry->Value));
            }
            ShowChoice(*box, shown->Value().value_or(""));
            box->setEnabled(!definition.ReadOnly);
            // The lambda holds the attribute as a raw pointer, which is good while the property
            // set lives; Commit checks that before it uses the attribute.
            connect(box, &QComboBox::activated, this,
                    [this, shown, box](int index) { Commit(*shown, box->itemData(index).toString()); });
            field = box;
        } else {
            auto* edit = new QLineEdit(_body);
            // Shown in the form ToShown gives, and Commit turns the text back with FromShown; the
            // two have to stay a pair.
            edit->setText(Q(utils::ToShown(*shown)));
            edit->setReadOnly(definition.ReadOnly);
            edit->setValidator(new PropertyInputFilter(utils::FilterOf(definition), edit));
            connect(edit, &QLineEdit::editingFinished, this,
                    [this, shown, edit] { Commit(*shown, edit->text()); });
            field = edit;
        }
        field->setObjectName(objectName);
        QString unit;
        // The name carries the user's unit when the attribute follows the unit setting. Otherwise
        // an attribute in degrees gets the degree sign, provided it names a quantity, and anything
        // else has no suffix.
        if (shown->ConsiderUserUnits()) {
            unit = Q(" (" + std::string(core::ToString(core::UnitSystemConverter::Unit())) + ")");
        } else if (shown->DefaultUnit() == attributes::DefaultUnits::Deg && shown->QuantityName()) {
            unit = " (°)";
        }
        auto* name = new QLabel(PropertyNameText(key) + unit, _body);
        name->setObjectName(Q("SketchPropertyName_" + key));
        _form->addRow(name, field);
        _rows.push_back({shown, field, name, unit});
    }
    for (SketchItemProperty* entry : _properties->PropertyList.GetVisibleItems()) {
        if (PropertyListItem* row = CreatePropertyRow(*entry, _body)) {
            // Added without a label, so the row spans both columns of the form; it brings its own
            // caption.
            _form->addRow(row);
            _entries.push_back(row);
        }
    }
}

// Takes an edited attribute's text, stores it through the attribute and refreshes the form. Both
// kinds of attribute field end here, the line edit with its text and the drop-down with the data
// of the chosen entry.
void PropertiesViewController::Commit(properties::IAttributeValueProvider& attribute, const QString& text) {
    // A field can still report an edit after its item was deleted, and the attribute reference
    // must not be used then.
    if (Shown() == nullptr) {
        return;
    }
    // editingFinished also comes when the user merely leaves the field. Without this test, tabbing
    // through the form would set unchanged values and record a step for each.
    if (text.toStdString() == utils::ToShown(attribute)) {
        return;
    }
    // The ordinary setter runs the property set's handler: the item changes and the step is recorded.
    attribute.SetValue(utils::FromShown(attribute, text.toStdString()));
    // Forces the update even if the setter announced nothing, since one edit can alter other
    // attributes of the item.
    _stale = true;
    Sync();
}

// Brings the form up to the state of the item. It is cheap to call when nothing changed: without a
// stale mark or a dirty property set it returns early.
void PropertiesViewController::Sync() {
    // An item is remembered but its property set has been destroyed. The item pointer is only
    // compared with null here, not followed.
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
    // Walks the visible attributes beside the rows and compares them by address. Take five rows:
    // if the third attribute is hidden, the fourth meets row three and the match fails. If the
    // last is hidden, the four left all match, and the count of 4 against 5 gives it away below. A
    // sixth attribute fails the size test.
    bool same = true;
    for (const auto& [key, attribute] : shown->Attributes().Attributes()) {
        if (attribute->Hidden()) {
            continue;
        }
        // The size test must stand before the index, as there may be more visible attributes than
        // rows.
        same = same && visible < _rows.size() && _rows[visible].Attribute == attribute.get();
        ++visible;
    }
    if (!same || visible != _rows.size()) {
        // Empties the form as Clear does but keeps the property set, its token and the
        // subscription, since the item is still the same.
        _rows.clear();
        _entries.clear();
        while (_form->rowCount() > 0) {
            _form->removeRow(0);
        }
        Build();
        // Build has just read the current values, so the set counts as shown and the row-by-row
        // update is skipped.
        shown->SetIsDirty(false);
        return;
    }
    for (const AttributeRow& row : _rows) {
        if (auto* edit = qobject_cast<QLineEdit*>(row.Field)) {
            // A field that has the focus and holds typed text is left alone, so a refresh does not
            // wipe out an unfinished entry. The other fields take the current value.
            if (!edit->hasFocus() || !edit->isModified()) {
                edit->setText(Q(utils::ToShown(*row.Attribute)));
                edit->setModified(false);
            }
        } else if (auto* box = qobject_cast<QComboBox*>(row.Field)) {
            ShowChoice(*box, row.Attribute->Value().value_or(""));
        }
    }
    for (PropertyListItem* row : _entries) {
        // An entry that has become invisible keeps its place in the list, and UpdateData merely
        // hides its row.
        row->UpdateData(*row->Property);
    }
    // Reset after the rows have been written, so that the next call returns early unless something
    // changes again.
    shown->SetIsDirty(false);
}

}  // namespace qzr::sketches

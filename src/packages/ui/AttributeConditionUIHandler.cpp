/*
 * Builds a small form for one attribute condition and passes the result on when the user confirms.
 * `Initialise` fills and shows it, either for an item to edit or for a new condition; the item
 * pointer tells the two apart until OK or Cancel clears it. Attributes held beside the item let a
 * chosen name fill in its value. OK reads the widgets and calls the item's `UpdateCondition` or
 * the `Accepted` callback; Cancel just drops the state and hides.
 */
#include "packages/ui/AttributeConditionUIHandler.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/localization/ScriptLocalization.h"

namespace qzr::packages {

namespace {

using Popup = shell::ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

AttributeConditionUIHandler::AttributeConditionUIHandler(QWidget* parent) : QFrame(parent) {
    setObjectName("AttributeConditionPopup");
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q(Popup::TXT_AttributeCondition()), this));
    layout->addWidget(new QLabel(Q(Popup::TXT_AvailableAttributes()), this));
    _attributeName = new QComboBox(this);
    _attributeName->setObjectName("AttributeName");
    _attributeName->setEditable(true);
    layout->addWidget(_attributeName);
    // `activated` reports a choice by the user, so the clearing and refilling in `Initialise` does
    // not run `OnSelect`.
    connect(_attributeName, &QComboBox::activated, this,
            [this](int index) { OnSelect(_attributeName->itemText(index).toStdString()); });
    _value = new QLineEdit(this);
    _value->setObjectName("AttributeValue");
    _value->setPlaceholderText(Q(Popup::TXT_EnterText()));
    layout->addWidget(_value);
    auto* comparisonRow = new QHBoxLayout();
    const std::pair<AttributeConditionComparison, std::string> comparisons[] = {
        {AttributeConditionComparison::Equals, Popup::TT_EqualsMatchPhraseAndIgnoreWildcards()},
        {AttributeConditionComparison::NotEquals,
         Popup::TT_NotEqualEverythingThatDoesNotContainPhraseIgnor()},
        {AttributeConditionComparison::Like, Popup::TT_LikeSearchWithWildcards()},
        {AttributeConditionComparison::NotLike, Popup::TT_NotLikeEverythingThatDoesNotContainPhraseUsingW()}};
    // The enum value is the index into `_compareToggles`, which `SetToggle` and `Comparison` rely
    // on, so the four values must stay 0 to 3. Radio buttons with the same parent exclude each
    // other, so checking one unchecks the rest.
    for (const auto& [comparison, tip] : comparisons) {
        auto* radio = new QRadioButton(ToText(comparison), this);
        radio->setObjectName(QString("Comparison%1").arg(static_cast<int>(comparison)));
        radio->setToolTip(Q(tip));
        comparisonRow->addWidget(radio);
        _compareToggles[static_cast<int>(comparison)] = radio;
    }
    layout->addLayout(comparisonRow);
    auto* buttons = new QHBoxLayout();
    for (const auto& [name, text] : {std::pair{"AttributeConditionOk", Popup::TXT_OK()},
                                     std::pair{"AttributeConditionCancel", Popup::TXT_Cancel()}}) {
        auto* button = new QPushButton(Q(text), this);
        button->setObjectName(name);
        buttons->addWidget(button);
        const bool ok = std::string_view(name) == "AttributeConditionOk";
        connect(button, &QPushButton::clicked, this,
                [this, ok] { ok ? OnOKButtonClick() : OnCancelButtonClick(); });
    }
    layout->addLayout(buttons);
    hide();
}

void AttributeConditionUIHandler::Initialise(AttributeConditionItem* item,
                                             const std::vector<std::string>& keys,
                                             const std::string& attributeName, const std::string& value,
                                             AttributeConditionComparison comparison) {
    _item = item;
    _attributes = item != nullptr ? item->Attributes() : std::nullopt;
    // The list is filled before `SetValues` runs, because adding the first entry to an empty combo
    // box makes it current and puts it in the edit field. The later `setEditText` replaces it.
    _attributeName->clear();
    for (const auto& key : keys) {
        _attributeName->addItem(Q(key));
    }
    const AttributeCondition* condition = item != nullptr ? item->SpecificCondition() : nullptr;
    if (condition != nullptr) {
        SetValues(condition->AttributeName, condition->AttributeValue,
                  static_cast<int>(condition->CompareOperation));
    } else {
        SetValues(attributeName, value, static_cast<int>(comparison));
    }
    show();
    raise();
    _value->setFocus();
}

void AttributeConditionUIHandler::SetAttributes(Attributes attributes) {
    // Attributes that arrive after the pop-up was closed are dropped here.
    if (isVisible() && _item == nullptr) {
        _attributes = std::move(attributes);
    }
}

// A value outside 0 to 3 leaves the toggles as they are.
void AttributeConditionUIHandler::SetToggle(int comparison) {
    if (comparison >= 0 && comparison < 4) {
        _compareToggles[comparison]->setChecked(true);
    }
}

void AttributeConditionUIHandler::SetValues(const std::string& attributeName, const std::string& value,
                                            int comparison) {
    _value->setText(Q(value));
    _attributeName->setEditText(Q(attributeName));
    SetToggle(comparison);
}

// With the attributes {"Tag": "A1"}, choosing "Tag" writes "A1" into the value field, and choosing
// "Name" empties it. With no attributes at all, the typed value stays. The comparison is passed
// back in unchanged.
void AttributeConditionUIHandler::OnSelect(const std::string& attributeName) {
    const Attributes* attributes = _attributes ? &*_attributes : nullptr;
    if (attributeName.empty() || attributes == nullptr || attributes->empty()) {
        return;
    }
    const auto found = attributes->find(attributeName);
    SetValues(attributeName, found != attributes->end() ? found->second : std::string(),
              static_cast<int>(Comparison()));
}

AttributeConditionComparison AttributeConditionUIHandler::Comparison() const {
    for (int i = 0; i < 4; ++i) {
        if (_compareToggles[i]->isChecked()) {
            return static_cast<AttributeConditionComparison>(i);
        }
    }
    // No toggle is checked until `SetToggle` has succeeded once.
    return AttributeConditionComparison::Equals;
}

void AttributeConditionUIHandler::OnOKButtonClick() {
    const std::string name = _attributeName->currentText().trimmed().toStdString();
    const std::string value = _value->text().toStdString();
    AttributeConditionItem* item = _item;
    // The state is moved to locals and cleared before anything is called, so a callback may open
    // the pop-up again through `Initialise` without its new state being wiped. Moving from an
    // optional leaves it engaged, hence the `reset` below. The name is trimmed, so one made of
    // spaces counts as empty; the value keeps its spaces.
    std::optional<Attributes> attributes = std::move(_attributes);
    _item = nullptr;
    _attributes.reset();
    hide();
    // Without a name the condition stays as it was.
    if (name.empty()) {
        return;
    }
    if (item != nullptr) {
        item->UpdateCondition(name, value, Comparison());
    } else if (Accepted) {
        Accepted(name, value, Comparison(), std::move(attributes));
    }
}

void AttributeConditionUIHandler::OnCancelButtonClick() {
    _item = nullptr;
    _attributes.reset();
    hide();
}

}  // namespace qzr::packages

/*
 * Turns the texts of a name field and a value field into one call of the action given at
 * construction. A click on the button and Return in the value field both end in AddAttribute,
 * which reads the fields at that moment. The widget changes no attributes itself;
 * AddAttributeToElements does the writing for a list of elements, and it is up to the action to
 * reach it.
 */
#include "attributes/ui/AddAttributeButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "attributes/ui/AttributesPanelTexts.h"

namespace qzr::attributes {

using namespace panel_text;

AddAttributeButton::AddAttributeButton(QWidget* parent, AddAction addAttributeAction)
    : QWidget(parent),
      AttributeKey(new QLineEdit(this)),
      AttributeValue(new QLineEdit(this)),
      AddButton(new QPushButton(this)),
      _addAttributeAction(std::move(addAttributeAction)) {
    setObjectName("AddAttributeRow");
    AttributeKey->setObjectName("AddAttributeKey");
    AttributeValue->setObjectName("AddAttributeValue");
    AddButton->setObjectName("AddAttributeButton");
    AttributeKey->setPlaceholderText(Q(Localize("App/AttributesPanel/TXT_NewAttributeName", "Name")));
    AttributeValue->setPlaceholderText(Q(Localize("App/AttributesPanel/TXT_NewAttributeValue", "Value")));
    AddButton->setText(Q(Localize("App/AttributesPanel/TXT_AddAttribute", "Add attribute")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AttributeKey, 1);
    layout->addWidget(AttributeValue, 1);
    layout->addWidget(AddButton);
    // Tab in the name field goes on to the value field (the fields' focus order).
    setTabOrder(AttributeKey, AttributeValue);
    setTabOrder(AttributeValue, AddButton);
    connect(AddButton, &QPushButton::clicked, this, [this] { AddAttribute(); });
    connect(AttributeValue, &QLineEdit::returnPressed, this, [this] { AddAttribute(); });
}

// The fields keep their texts after the call. An empty value is passed on, unlike an empty name,
// and a missing action is checked because calling an empty std::function throws.
void AddAttributeButton::AddAttribute() {
    const std::string key = AttributeKey->text().trimmed().toStdString();
    if (key.empty() || !_addAttributeAction) {
        return;
    }
    _addAttributeAction(key, AttributeValue->text().trimmed().toStdString());
}

// Sources not named here get no row, so a new kind of user object has to be added to this list.
bool AddAttributeButton::TakesAttributes(model::elements::ElementSource source) {
    using S = model::elements::ElementSource;
    return source == S::Sketch || source == S::SorviPid || source == S::SorviPidSketch ||
           source == S::Spraying || source == S::PointOfInterest;
}

std::size_t AddAttributeToElements(ChangeableAttributeRepository& repository,
                                   const std::vector<ElementIdentifier>& elements, const std::string& key,
                                   const std::string& value) {
    std::size_t added = 0;
    for (const ElementIdentifier& element : elements) {
        IElementAttributeProvider* store = repository.GetElement(element);
        // An existing attribute keeps its value and is not counted: with three known elements, one
        // of which has the key, two are changed and 2 is returned.
        if (store == nullptr || store->Attributes().find(key) != store->Attributes().end()) {
            continue;
        }
        IAttributeValueProvider& provider = store->CreateAttribute(key);
        provider.SetDeletable(true);
        provider.SetValue(value);
        ++added;
    }
    return added;
}

}  // namespace qzr::attributes

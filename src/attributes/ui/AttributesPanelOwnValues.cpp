// The rows of the attributes panel that edit the values of the user's own objects: the editors of one
// selected object's values, and the row that gives the selected objects a new attribute.
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <exception>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/ui/AddAttributeButton.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/AttributesPanelTexts.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::attributes {

using panel_text::Q;

QWidget* AttributesPanel::CreateChangeableListItem(const ObjectAttribute& item,
                                                   IElementAttributeProvider& store,
                                                   const ElementIdentifier& element) {
    const std::string key = item.Key;
    const auto found = store.Attributes().find(key);
    if (found == store.Attributes().end() || found->second == nullptr) {
        // No value of the user's own: the row stays a plain row.
        return nullptr;
    }
    auto* editor = new QLineEdit(Q(found->second->Value().value_or("")), _list);
    editor->setObjectName(Q("OwnValue:" + key));
    editor->setFrame(false);
    // The store is looked up again when the value is committed: the object may be gone by then.
    connect(editor, &QLineEdit::editingFinished, this, [editor, element, key, source = _source] {
        try {
            for (const auto& repository : AttributeServices::ChangeableAttributes()[source].Repositories()) {
                IAttributeValueProvider* provider = nullptr;
                if (repository->ContainsElement(element) &&
                    repository->TryGetAttributeProvider(element, key, provider) && provider != nullptr) {
                    provider->SetValue(editor->text().toStdString());
                    return;
                }
            }
        } catch (const std::exception& error) {
            core::Logger().LogWarning(std::string("The value could not be changed: ") + error.what());
        }
    });
    return editor;
}

void AttributesPanel::AddOwnValueEditors() {
    // Only one of the user's own objects at a time (points of interest, sketch items, sprayed surfaces):
    // the model's elements keep their values as the files give them.
    const auto& selected = _controller->CurrentlySelectedObjects();
    if (selected.size() != 1 || selected.front().Source == model::elements::ElementSource::ThreeD ||
        selected.front().Source == model::elements::ElementSource::SorviPid) {
        return;
    }
    // The view's own store holds the object (the controller decided so for this selection).
    const auto& repository = _controller->CurrentChangeableAttributeRepository();
    if (!_controller->IsChangeable() || repository == nullptr ||
        !repository->ContainsElement(selected.front())) {
        return;
    }
    IElementAttributeProvider* store = repository->GetElement(selected.front());
    if (store == nullptr) {
        return;
    }
    const ElementIdentifier element = selected.front();
    const auto& rows = _controller->Content().Rows;
    for (QTreeWidgetItemIterator it(_list); *it != nullptr; ++it) {
        const auto kind = static_cast<RowKind>((*it)->data(0, KindRole).toInt());
        const int index = (*it)->data(0, IndexRole).toInt();
        if (kind != RowKind::Attribute || index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
            continue;
        }
        QWidget* editor = CreateChangeableListItem(rows[static_cast<std::size_t>(index)], *store, element);
        if (editor == nullptr) {
            continue;
        }
        _list->setItemWidget(*it, 1, editor);
        ApplyFontSize(**it);
    }
}

void AttributesPanel::AddAttributeRow() {
    const auto& repository = _controller->CurrentChangeableAttributeRepository();
    if (!_controller->IsChangeable() || repository == nullptr) {
        return;
    }
    std::vector<ElementIdentifier> elements;
    for (const ElementIdentifier& element : _controller->CurrentlySelectedObjects()) {
        if (AddAttributeButton::TakesAttributes(element.Source)) {
            elements.push_back(element);
        }
    }
    if (elements.empty()) {
        return;
    }
    auto* row = new QTreeWidgetItem();
    row->setData(0, KindRole, static_cast<int>(RowKind::AddAttribute));
    row->setData(0, IndexRole, -1);
    _list->addTopLevelItem(row);
    row->setFirstColumnSpanned(true);
    // The repository is asked again at the click: the view may have another by then.
    QPointer<AttributesPanel> self(this);
    auto* button =
        new AddAttributeButton(_list, [self, elements](const std::string& key, const std::string& value) {
            if (self == nullptr) {
                return;
            }
            const auto& current = self->_controller->CurrentChangeableAttributeRepository();
            if (current != nullptr && AddAttributeToElements(*current, elements, key, value) > 0) {
                // Rebuilt once the click is over: the row's own button goes with the rows.
                QTimer::singleShot(0, self, [self] {
                    if (self != nullptr) {
                        self->_controller->RefreshCurrentView();
                    }
                });
            }
        });
    _list->setItemWidget(row, 0, button);
    RegisterChangeableAttributeObject(row);
}

}  // namespace qzr::attributes

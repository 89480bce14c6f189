/*
 * Creates the editor for a report cell and moves the value between it and the model. The header
 * supplies the custom attribute of the cell's column, and the attribute's definition decides the
 * kind of editor; the other two methods then tell a combo box from the rest by its type.
 */
#include "output/ui/ReportGridInputCell.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

#include "attributes/custom/CodeList.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "output/ui/ReportGridHeader.h"

namespace qzr::output {

ReportGridInputCell::ReportGridInputCell(ReportGridHeader* header, QObject* parent)
    : QStyledItemDelegate(parent), _header(header) {}

QWidget* ReportGridInputCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    // At returns null for an unknown column, and the QPointer is null once the header is gone.
    // Both cases, like a column without an attribute, end in Qt's default editor.
    const ReportGridHeaderColumn* column = _header != nullptr ? _header->At(index.column()) : nullptr;
    const attributes::ICustomAttribute* attribute =
        column != nullptr ? column->CustomAttribute().get() : nullptr;
    if (attribute == nullptr) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    const attributes::CustomAttributeDefinition& definition = attribute->Definition();
    if (definition.Mode == attributes::CustomAttributeDataType::CodeList && definition.CodeList) {
        auto* choice = new QComboBox(parent);
        choice->setObjectName("CodeListInput");
        for (const auto& entry : definition.CodeList->Entries) {
            // Null entries in the code list are skipped, so a position in the combo box can differ
            // from the one in the list. Values are therefore passed by text.
            if (entry) {
                choice->addItem(QString::fromStdString(entry->Value));
            }
        }
        return choice;
    }
    auto* input = new QLineEdit(parent);
    input->setObjectName("TextInput");
    if (definition.Mode == attributes::CustomAttributeDataType::Numeric) {
        auto* numbers = new QDoubleValidator(input);
        // The C locale fixes the decimal separator to a point, as in 3.5, whatever the system's
        // language.
        numbers->setLocale(QLocale::c());
        input->setValidator(numbers);
    }
    return input;
}

void ReportGridInputCell::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* choice = qobject_cast<QComboBox*>(editor)) {
        // Selects the entry whose text equals the cell's value.
        choice->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ReportGridInputCell::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* choice = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, choice->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace qzr::output

#pragma once

// The edit control of a custom attribute's cell in the report grid, by the attribute's input mode: a
// choice among its code list's values, a number, or free text.

#include <QPointer>
#include <QStyledItemDelegate>

namespace qzr::output {

class ReportGridHeader;

class ReportGridInputCell final : public QStyledItemDelegate {
public:
    ReportGridInputCell(ReportGridHeader* header, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QPointer<ReportGridHeader> _header;
};

}  // namespace qzr::output

#pragma once

// The dialog a right click on a report cell opens: show only the rows whose cell in that column holds the
// value, or hide them. The value joins the column's show-only or hidden phrases, and the grid filters again.

#include <QDialog>
#include <QPointer>

#include <string>

class QLabel;

namespace qzr::output {

class ReportGridView;

class ReportGridCellFilterDialog final : public QDialog {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/ReportGridCellFilterDialog";

    static ReportGridCellFilterDialog* Show(const std::string& columnName, const std::string& value,
                                            ReportGridView* view);

    const std::string& Value() const { return _value; }
    const std::string& ColumnName() const { return _columnName; }
    ReportGridView* View() const { return _view; }
    QLabel* Header() const { return _header; }

    void ShowOnly();
    void HideValue();
    void Close();

private:
    ReportGridCellFilterDialog(const std::string& columnName, const std::string& value, ReportGridView* view);
    void Append(bool showOnly);

    std::string _columnName;
    std::string _value;
    QPointer<ReportGridView> _view;
    QLabel* _header = nullptr;
};

}  // namespace qzr::output

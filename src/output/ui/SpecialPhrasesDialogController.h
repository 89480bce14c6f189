#pragma once

// The special phrases of one report column: the values always hidden and those shown exclusively, each
// removable, and inputs that add a typed value to either set. Every change filters the grid at once;
// there is nothing to confirm.

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

#include "output/reports/ReportColumnFilter.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qzr::output {

class AddInput;
class ReportGridHeaderColumn;

// One row of a phrase list.
class SpecialPhrasesListItem final : public QWidget {
public:
    explicit SpecialPhrasesListItem(QWidget* parent);
    QLabel* Label = nullptr;
    QPushButton* RemoveButton = nullptr;
};

class SpecialPhrasesDialogController final : public QDialog {
public:
    explicit SpecialPhrasesDialogController(QWidget* parent);
    ~SpecialPhrasesDialogController() override;

    QWidget* ContainerHidden = nullptr;
    QWidget* ContainerShown = nullptr;
    // The column's own filter object, not a copy.
    std::shared_ptr<ReportColumnFilter> Filter;
    QPointer<ReportGridHeaderColumn> Header;
    AddInput* InputHidden = nullptr;
    AddInput* InputShown = nullptr;

    void Refresh();
    void Close();
    const std::vector<QPointer<SpecialPhrasesListItem>>& ListItems() const { return _listItems; }

private:
    void AddPhrase(bool hidden, const std::string& phrase);
    void RemovePhrase(bool hidden, const std::string& phrase);
    void Changed();
    void AddRows(QWidget* container, const PhraseSet& phrases, bool hidden);

    std::vector<QPointer<SpecialPhrasesListItem>> _listItems;
    std::uint64_t _hiddenToken = 0;
    std::uint64_t _shownToken = 0;
};

}  // namespace qzr::output

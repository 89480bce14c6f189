#pragma once

// The search bar of the sheets, over the top right corner of the view while a sheet's tab is shown: its
// button opens and closes the search of the current sheet's texts; the input searches when its editing
// ends (Return or leaving it), the arrows step to the previous and next hit, and the count shows which
// hit is focused.

#include <QWidget>

#include "engine/scene/Ref.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace qzr::pid {

class SorviPidSearchPanel;

class SheetSearchBar final : public QWidget {
    Q_OBJECT
public:
    explicit SheetSearchBar(QWidget* view);
    ~SheetSearchBar() override;

    QToolButton* SearchButton() const { return _toggle; }
    QLineEdit* Input() const { return _input; }
    QToolButton* NextButton() const { return _next; }
    QToolButton* PreviousButton() const { return _previous; }
    QLabel* TotalResultText() const { return _total; }
    // The search itself (made with the first sheet), or null.
    SorviPidSearchPanel* Search() const { return _search.Get(); }

    // Follows the search and the tab bar: called after every frame of the view.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SorviPidSearchPanel* EnsureSearch();
    void Place();

    QToolButton* _toggle;
    QWidget* _content;
    QLineEdit* _input;
    QToolButton* _previous;
    QToolButton* _next;
    QLabel* _total;
    engine::Ref<SorviPidSearchPanel> _search;
};

}  // namespace qzr::pid

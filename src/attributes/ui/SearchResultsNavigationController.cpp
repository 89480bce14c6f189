/*
 * Builds a row of step buttons and checkable mode buttons, and turns mode changes into events.
 * Clicks on the step buttons are not handled here; the buttons are reachable through the getters.
 * A mode change runs from QToolButton::toggled into a handler, which first releases a conflicting
 * mode and then raises the matching event with the new state. The checked state of the buttons is
 * the one record of the modes, so the queries read it directly.
 */
#include "attributes/ui/SearchResultsNavigationController.h"

#include <QSignalBlocker>
#include <QToolButton>

#include "attributes/ui/SearchTerms.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::attributes {

SearchResultsNavigationController::SearchResultsNavigationController(QWidget* parent) : QWidget(parent) {
    // As a tool bar in a narrow dock, the buttons that do not fit go on to a second row: the footer never
    // makes the panel wider than one of its buttons.
    auto* footer = new shell::WrappingRowLayout(this);
    footer->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char* name, const char* text, const char* tooltipTerm, bool checkable) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(SearchTerm(tooltipTerm));
        b->setCheckable(checkable);
        footer->addWidget(b);
        return b;
    };
    _previousGroup = button("SearchPreviousGroup", "\u00ab", "RightMenu/Search/TT_PreviousGroup", false);
    _previous = button("SearchPrevious", "\u2039", "RightMenu/Search/TT_PreviousObject", false);
    _next = button("SearchNext", "\u203a", "RightMenu/Search/TT_NextObject", false);
    _nextGroup = button("SearchNextGroup", "\u00bb", "RightMenu/Search/TT_NextGroup", false);
    footer->AddStretch();
    _highlight = button("SearchHighlight", "\u25d0", "RightMenu/Search/TT_HighlightSelection", true);
    _filterSelection = button("SearchShowOnly", "\u25a3", "RightMenu/Search/TT_FilterSelection", true);
    _autoZoom = button("SearchAutoZoom", "\u25ce", "RightMenu/Search/TT_AutoZoom", true);
    // Set before the connections below, so the starting state raises no event; a listener has to
    // read IsAutoZoomActive to learn that zoom begins switched on.
    _autoZoom->setChecked(true);
    connect(_highlight, &QToolButton::toggled, this, [this] { OnHighlightValueChanged(); });
    connect(_filterSelection, &QToolButton::toggled, this, [this] { OnFilterSelectionValueChanged(); });
    connect(_autoZoom, &QToolButton::toggled, this, [this] { OnAutoZoomChanged(); });
    Show(false);
}

bool SearchResultsNavigationController::IsHighlightActive() const {
    return _highlight->isChecked();
}

bool SearchResultsNavigationController::IsFilterActive() const {
    return _filterSelection->isChecked();
}

bool SearchResultsNavigationController::IsAutoZoomActive() const {
    return _autoZoom->isChecked();
}

void SearchResultsNavigationController::Show(bool interactable) {
    setVisible(true);
    for (auto* control : {_previousGroup, _nextGroup, _previous, _next, _highlight, _filterSelection}) {
        control->setEnabled(interactable);
    }
    _autoZoom->setEnabled(true);
}

void SearchResultsNavigationController::Hide() {
    setVisible(false);
}

void SearchResultsNavigationController::ResetToggles() {
    for (auto* toggle : {_highlight, _filterSelection, _autoZoom}) {
        // The blocker lasts one pass of the loop, so each button has its signals back before the
        // next one is set.
        const QSignalBlocker block(toggle);
        toggle->setChecked(toggle == _autoZoom);
    }
}

void SearchResultsNavigationController::OnHighlightValueChanged() {
    // Turning show-only off first reports that change before the highlight's.
    if (IsHighlightActive() && IsFilterActive()) {
        _filterSelection->setChecked(false);
    }
    onHighlightToggle(IsHighlightActive());
}

// Mirror of the highlight handler. If show-only goes on while highlight is on, unchecking
// highlight runs its handler at once and raises onHighlightToggle(false), then
// onFilterSelectionToggle(true) follows. The nested handler finds highlight already off, so it
// does not come back here.
void SearchResultsNavigationController::OnFilterSelectionValueChanged() {
    if (IsFilterActive() && IsHighlightActive()) {
        _highlight->setChecked(false);
    }
    onFilterSelectionToggle(IsFilterActive());
}

void SearchResultsNavigationController::OnAutoZoomChanged() {
    onAutoZoomToggle(IsAutoZoomActive());
}

}  // namespace qzr::attributes

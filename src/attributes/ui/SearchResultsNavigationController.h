#pragma once

// The footer of a search results list: steps through the hits one by one or value by value, and switches
// three view modes (highlight the selection, show only the selection, zoom to each focused hit). Highlight
// and show-only exclude each other.

#include <QWidget>

#include "core/messages/Event.h"

class QToolButton;

namespace qzr::attributes {

class SearchResultsNavigationController final : public QWidget {
public:
    using ToggleValueChangedEvent = core::Event<bool>;

    explicit SearchResultsNavigationController(QWidget* parent);

    ToggleValueChangedEvent onHighlightToggle;
    ToggleValueChangedEvent onFilterSelectionToggle;
    ToggleValueChangedEvent onAutoZoomToggle;

    QToolButton* PreviousGroupButton() const { return _previousGroup; }
    QToolButton* NextGroupButton() const { return _nextGroup; }
    QToolButton* NextButton() const { return _next; }
    QToolButton* PreviousButton() const { return _previous; }
    QToolButton* Highlight() const { return _highlight; }
    QToolButton* FilterSelection() const { return _filterSelection; }
    QToolButton* AutoZoom() const { return _autoZoom; }
    bool IsHighlightActive() const;
    bool IsFilterActive() const;
    bool IsAutoZoomActive() const;

    // Shown; the step and mode controls take `interactable`, the zoom toggle is always usable.
    void Show(bool interactable);
    void Hide();
    // Highlight and show-only off, zoom on, without running their handlers (what they did stays).
    void ResetToggles();

private:
    void OnHighlightValueChanged();
    void OnFilterSelectionValueChanged();
    void OnAutoZoomChanged();

    QToolButton* _previousGroup;
    QToolButton* _previous;
    QToolButton* _next;
    QToolButton* _nextGroup;
    QToolButton* _highlight;
    QToolButton* _filterSelection;
    QToolButton* _autoZoom;
};

}  // namespace qzr::attributes

#pragma once

// The visibility switch of the selection: a tri-state check box that shows whether all, some or none of
// the selected model elements are shown, and shows or hides them all when the user clicks it. Changes of
// the selection and of the elements' shown flag are gathered into at most one update per 0.1 s.

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/scene/Component.h"
#include "interaction/selection/Selection.h"
#include "shell/ModelSources.h"
#include "shell/PagingList.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::shell {

class ToggleVisibility : public engine::Component {
public:
    static constexpr double MinUpdateInterval = 0.1;

    // Shows and hides what is selected in `selection`, the 3D view's (none: nothing is selected), among
    // the elements of the open model that `elements` answers.
    ToggleVisibility(TriStateToggle* toggle, interaction::Selection* selection, ElementsSource elements)
        : _toggle(toggle), _selected(selection), _elements(std::move(elements)) {}

    // Over the selected model elements: all shown gives Checked, none (or nothing selected) Unchecked.
    CheckState CurrentCheckState() const;
    void UpdateButtonState();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ChangeVisibility(CheckState state);
    void Attach();
    model::elements::MasterElementStorage* Elements() const { return _elements ? _elements() : nullptr; }

    // The widget may go before the menu's scene objects when the window closes.
    QPointer<TriStateToggle> _toggle;
    interaction::SelectionHandle _selected;
    ElementsSource _elements;
    interaction::SelectionSubscription _selection;
    std::uint64_t _checkToken = 0;
    std::uint64_t _propertyToken = 0;
    bool _listening = false;
    // Compared, and used only while the open model still holds it.
    model::elements::MasterElementStorage* _registry = nullptr;
    // Raised by property changes, which may come from any thread.
    std::shared_ptr<std::atomic<bool>> _updateRequired = std::make_shared<std::atomic<bool>>(true);
    double _lastUpdate = -1.0;
};

}  // namespace qzr::shell

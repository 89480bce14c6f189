/*
 * Gives the menu one undo adapter per sketch, made on the first request and handed out again
 * later. Commands go from the adapter to the sketch, and the sketch's ButtonsChanged comes back to
 * refresh the buttons. Neither side keeps the other alive: an adapter whose sketch has gone
 * reports nothing to undo or redo.
 */
#include "sketches/ui/SketchHistories.h"

#include <algorithm>

#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

namespace {

// One sketch's history as the menu's undo and redo buttons see it.
class SketchHistory final : public shell::UndoRedoManager {
public:
    explicit SketchHistory(std::weak_ptr<SketchView> view) : _view(std::move(view)) {}

    bool CanUndo() const override {
        const auto view = _view.lock();
        return view && view->UnReDoManager.CanUndo();
    }
    bool CanRedo() const override {
        const auto view = _view.lock();
        return view && view->UnReDoManager.CanRedo();
    }
    void Undo() override {
        if (const auto view = _view.lock()) {
            view->OnUndoButtonClick();
        }
    }
    void Redo() override {
        if (const auto view = _view.lock()) {
            view->OnRedoButtonClick();
        }
    }

private:
    std::weak_ptr<SketchView> _view;
};

}  // namespace

std::shared_ptr<shell::UndoRedoManager> SketchHistories::Current() {
    return Of(_views.Current());
}

std::shared_ptr<shell::UndoRedoManager> SketchHistories::OfTab(const shell::TabInfo& tab) {
    if (tab.TabViewType != shell::TabViewType::Sketch || !tab.Identifier) {
        return nullptr;
    }
    const auto view = _views.Get(*tab.Identifier);
    return Of(view.get());
}

// Of matches entries by address alone, so a closed sketch has to be forgotten before another can
// be created at the same address; otherwise the new sketch would get the old adapter.
void SketchHistories::Forget(const SketchView* view) {
    std::erase_if(_adapters, [&](const auto& a) { return a.first == view; });
}

std::shared_ptr<shell::UndoRedoManager> SketchHistories::Of(SketchView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    for (const auto& [owner, adapter] : _adapters) {
        if (owner == view) {
            return adapter;
        }
    }
    auto adapter = std::make_shared<SketchHistory>(_views.Get(view->Identifier));
    // The adapter is held weakly here, so after Forget the callback does nothing once the menu has
    // let go of it too.
    view->UnReDoManager.ButtonsChanged = [weak = std::weak_ptr<shell::UndoRedoManager>(adapter)] {
        if (auto buttons = weak.lock()) {
            buttons->ValidateButtons();
        }
    };
    _adapters.emplace_back(view, adapter);
    return adapter;
}

}  // namespace qzr::sketches

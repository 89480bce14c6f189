#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "shell/UndoRedoHistory.h"

namespace qzr::sketches {

class SketchView;
class SketchViewsController;

// Where the menu's sketch undo and redo buttons find the history of the sketch in front.
class SketchHistories final : public shell::ISketchUndoRedoHistories {
public:
    explicit SketchHistories(SketchViewsController& views) : _views(views) {}

    std::shared_ptr<shell::UndoRedoManager> Current() override;
    std::shared_ptr<shell::UndoRedoManager> OfTab(const shell::TabInfo& tab) override;

    void Forget(const SketchView* view);

private:
    std::shared_ptr<shell::UndoRedoManager> Of(SketchView* view);

    SketchViewsController& _views;
    std::vector<std::pair<const SketchView*, std::shared_ptr<shell::UndoRedoManager>>> _adapters;
};

}  // namespace qzr::sketches

#pragma once

// The item about to be placed while a create mode is on: a real sketch item of the chosen type that
// follows the pointer over the sheet and turns along the line under it when it can go into lines. It is
// never recorded and goes when the create mode ends.

#include "engine/scene/Component.h"
#include "math/types/Vector2.h"
#include "pid/sketch/SketchDescriptors.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::sketch {

class BaseSketchItem;

class PreviewController final : public engine::Component {
public:
    // The preview item, or none (one for the whole program).
    static BaseSketchItem* PreviewItem() { return _previewItem; }
    // The preview of the view, made on first use.
    static PreviewController* Of(SorviPidView& view);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Forget();
    // Takes the preview's highlighters away, with the preview's line out of the sheet's index, once it
    // has its line (asked again each frame until then): the preview neither lights up under the pointer
    // nor can it be picked. True when that is done.
    bool DestroyHighlighter(BaseSketchItem& item);

    static BaseSketchItem* _previewItem;
    SorviPidView* _view = nullptr;
    SketchItemType _lastType = SketchItemType::None;
    bool _highlighterDestroyed = false;
};

}  // namespace qzr::pid::sketch

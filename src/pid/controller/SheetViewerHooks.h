#pragma once

// The P&ID viewer's answers to the hooks of the libraries below it and of its own parts, which its
// installer joins: the sheet in front greyed out while a custom value row is edited, new sketch items
// joining the sketch in editing, a leader line's end looked under while a symbol is placed, symbols read
// from the model's catalogue, the attributes of sheet elements read as jobs, the custom-attribute legend of
// the sheets' colouring, the automatic labels following edited values and the sheet in front, and the
// sheet camera following the P&ID mode.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "attributes/customattributes/CustomAttributeEditController.h"
#include "engine/scene/Ref.h"
#include "math/types/Vector2.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/annotate/LegendHandlers.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/ViewerServices.h"

namespace qzr::engine {
class Camera;
}
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::attributes {
class ChangeableAttributeMasterRepositoryManager;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::pid {

namespace annotate {
class SorviPidAutomaticLabelingController;
}

class SorviPidColorController;
class SorviPidController;
class SorviPidView;
class ViewLoadManager;
namespace sketch {
class SorviPidSketchController;
}

// While a custom value row of the sheets is edited (`associated`: the elements it concerns), the sheet in
// front of `controller` greys what the row does not concern; with none, editing ended and the sheet shows
// its colours.
class SheetEditHighlight final : public attributes::ISheetEditHighlight {
public:
    explicit SheetEditHighlight(SorviPidController* controller);
    void Highlight(const std::unordered_set<model::elements::ElementIdentifier>* associated) override;

private:
    engine::Ref<SorviPidController> _controller;
};

// A custom value committed in the sheets' panel renames the comments of the user tree `tree` that show it.
class SheetAttributeComments final : public attributes::ISheetAttributeComments {
public:
    SheetAttributeComments(SorviPidController* controller, trees::TreeManager* tree);
    void UpdateComments(const std::unordered_set<model::elements::ElementIdentifier>& elements,
                        const std::string& attributeName, const std::string& attributeValue) override;

private:
    engine::Ref<SorviPidController> _controller;
    trees::TreeManager* _tree;
};

// A new item joins the sketch of `sketches` being edited on the sheet in front.
decltype(sketch::SketchItemServices::DescriptorCreated) SketchInEditingAdder(
    std::weak_ptr<sketch::SorviPidSketchController> sketches);
// Restores and layer deletions start the sheet's undo history afresh.
void ClearSketchUndoHistory(SorviPidView& view);
// While a symbol with a leader line and no element is being placed, the sheet looks under the line's end
// for the element it will refer to.
std::optional<math::types::Vector2> LeaderLineHoverPoint();
// Symbols placed on a sheet are read by the sheet reader from the model's symbol catalogue.
decltype(sketch::SketchItemServices::LoadCustomSymbol) SymbolCatalogueReader(
    ViewLoadManager& views, std::shared_ptr<const model::ModelFilePathProvider> paths);
// Sketch items read the attributes of sheet elements (a break line's parent, a symbol's related element,
// their own custom values on save) through the attribute lookup jobs on `executor`; `done` runs once.
decltype(sketch::SketchItemServices::LookupAttributes) SheetElementAttributeLookup(
    core::ExecutionController* executor);

// The code list of the attribute the sheets are coloured by, as the custom-attribute legend lists it.
annotate::SorviPidLegendHandlers::CustomAttributeProvider ColouringLegend(
    std::weak_ptr<SorviPidColorController> colors);
// The distinct values of an attribute among the sheet's elements, read as a job on `executor`.
annotate::SorviPidLegendHandlers::ActiveValuesLoader ActiveLegendValuesReader(
    core::ExecutionController* executor);

// An edited value of a sheet element rewrites the labels of its attribute (or does so at the next switch
// on); the labelling switch shows the status of the sheet that comes to the front. `labels` are the
// sheets' automatic labels, which live as long as the program.
void FollowAutomaticLabels(attributes::ChangeableAttributeMasterRepositoryManager* changeable,
                           annotate::SorviPidAutomaticLabelingController& labels);

// While a sheet is shown the 3D camera stands still and the sheet camera draws; the mode goes to `state`.
void FollowSorviPidMode(core::MessageManager& messages, engine::Camera& sheetCamera,
                        core::GuiStateHandler* state);

}  // namespace qzr::pid

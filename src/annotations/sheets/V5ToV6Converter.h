#pragma once

// Repairs a P&ID sketch of the older container form: its several layers become sketches of their own, the
// comments among its items become sheet comments under it, and its sizes, kept in the sheet's base scale,
// are scaled once the sheet is open.

#include <vector>

#include "annotations/sheets/SheetObjectServices.h"
#include "pid/sketch/SketchPersistence.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::annotations {

class PIDSketchObject;

class V5ToV6Converter {
public:
    explicit V5ToV6Converter(PIDSketchObject* pidSketchObject) : _pidSketchObject(pidSketchObject) {}

    // Every layer after the first leaves the model with its items, each as a new drawing model.
    static std::vector<pid::sketch::DrawingSerializationModel> SplitLayers(
        pid::sketch::DrawingSerializationModel& drawingModel);
    // The same, the new models becoming sketch objects at the root of the services' tree.
    static void HandleMultiLayerSketch(pid::sketch::DrawingSerializationModel& drawingModel,
                                       const shared::SerializationContainer& container,
                                       const SheetServices& services);
    // The comments among the items become sheet comments under the sketch; the sketch is renamed.
    void ApplyV5ToV6CommentConversion();
    // Scales every item once by the base scale of the sheet's open view; without one nothing is done yet.
    void ApplyV5ToV6DescriptorConversion();
    static void ConvertV5ToV6(pid::sketch::BaseDescriptor& descriptor, double upgradeToV6ScaleModifier);
    bool ConvertionDone() const { return _alreadyConvertedToV6; }

private:
    PIDSketchObject* _pidSketchObject;
    bool _alreadyConvertedToV6 = false;
};

}  // namespace qzr::annotations

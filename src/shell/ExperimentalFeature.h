#pragma once

// Features still in the making: a scene object marked with one that is not enabled removes itself when it
// is made. One set of enabled features for the whole program.

#include <cstdint>

#include "engine/scene/Component.h"

namespace qzr::shell {

class ExperimentalFeature : public engine::Component {
public:
    enum class Features : std::int32_t {
        SketchMode = 0,
        TwoSidedISO = 1,
        PdfReader = 2,
        WallBuilder = 4,
        Scaffolding = 7,
        ClashDetection = 10,
        SorviPid = 11,
        QRDecode = 13,
        HVAC = 14,
        CustomAttributes = 16,
        Vr = 17,
        CustomAttributesMergeView = 18,
        GpsTracking = 19,
        Cableways = 20,
        DeeplinkGenerator = 21,
        Workflows = 22,
        SprayMode = 23,
        SvgDrawingExport = 24,
        SketchTree = 200,
    };

    explicit ExperimentalFeature(Features feature) : Feature(feature) {}
    Features Feature;

    static bool IsFeatureEnabled(Features feature);
    static void EnableFeature(Features feature);
    static void DisableFeature(Features feature);

protected:
    void Awake() override;
};

}  // namespace qzr::shell

#pragma once

// The sketch panel's create toggles act on the editing controller of the sheet in front.

#include <memory>

#include <cstdint>

#include "shell/SketchPanelModes.h"

namespace qzr::annotations {

class SheetSketchObjects;

class PidSketchCreateModes final : public shell::IPidSketchCreateModes {
public:
    // What is drawn goes into the sketch that `sketches` chooses.
    explicit PidSketchCreateModes(std::shared_ptr<const SheetSketchObjects> sketches);

    void ActivateCreateMode(std::int32_t type) override;
    void DeactivateCreateMode() override;
    void SetRotateMode(bool on) override;
    void BreakLine() override;

    static std::shared_ptr<PidSketchCreateModes> Install(std::shared_ptr<const SheetSketchObjects> sketches);
    static void Uninstall(const PidSketchCreateModes* modes);

private:
    std::shared_ptr<const SheetSketchObjects> _sketches;
};

}  // namespace qzr::annotations

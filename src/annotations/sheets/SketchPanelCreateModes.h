#pragma once

// The sketch panel's create toggles act on the editing controller of the sheet in front.

#include <memory>

#include <cstdint>

#include "shell/SketchPanelModes.h"

namespace qzr::annotations {

class PidSketchCreateModes final : public shell::IPidSketchCreateModes {
public:
    void ActivateCreateMode(std::int32_t type) override;
    void DeactivateCreateMode() override;
    void SetRotateMode(bool on) override;
    void BreakLine() override;

    static std::shared_ptr<PidSketchCreateModes> Install();
    static void Uninstall(const PidSketchCreateModes* modes);
};

}  // namespace qzr::annotations

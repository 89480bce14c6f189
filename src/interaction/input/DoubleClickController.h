#pragma once

// Reacts to a double click on the 3D view: centres the camera on the selection, unless the camera is
// halted or double clicks are suppressed (through a hold on the click lock).

#include <memory>

#include "engine/scene/Component.h"
#include "interaction/camera/LockCounter.h"

namespace qzr::interaction {

class DoubleClickController final : public engine::Component {
public:
    DoubleClickController();
    ~DoubleClickController() override;

    static DoubleClickController* Instance();

    bool DoubleClickSuppressed() const { return _clickLock->IsLocked(); }
    std::unique_ptr<LockCounter::HaltHandle> SuppressDoubleClicks();

protected:
    void Update() override;

private:
    std::shared_ptr<LockCounter> _clickLock = LockCounter::Create();
};

}  // namespace qzr::interaction

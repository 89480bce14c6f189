#pragma once

namespace qzr::core {

// The frame budget: long work that is spread over frames asks after each piece whether to stop until
// the next frame, so the view stays responsive.
class IFrameUtils {
public:
    virtual ~IFrameUtils() = default;
    // True when more than the budget of real time has gone by since the current frame began.
    virtual bool FrameNeedsABreak() const = 0;
};

class FrameUtils final : public IFrameUtils {
public:
    // Seconds of a frame that work spread over frames may use.
    static constexpr double FrameBudget = 0.1;

    bool FrameNeedsABreak() const override;

    // The same answer for code that has no service at hand.
    static bool CurrentFrameNeedsABreak();
};

}  // namespace qzr::core

#pragma once

// The job that turns one JPEG picture into a one-page PDF (the page the picture's pixel size in points,
// the picture covering it), over two frames: the page is made and drawn, then saved into memory. The
// completion gets the PDF's bytes, or none when the picture could not be made into a page.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/jobs/IExecutable.h"
#include "math/types/Vector2.h"

namespace qzr::tools {

class JpgToPdfExecuter final : public core::IExecutable {
public:
    using Callback = std::function<void(std::optional<std::vector<std::uint8_t>> pdf)>;

    JpgToPdfExecuter(std::vector<std::uint8_t> jpgFile, math::types::Vector2 jpgSize,
                     Callback successCallback);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    // The conversion does not consult it, and runs to its end.
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

private:
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
    Callback _successCallback;
    std::vector<std::uint8_t> _jpgFile;
    math::types::Vector2 _jpgSize;
    std::optional<std::vector<std::uint8_t>> _result;
};

}  // namespace qzr::tools

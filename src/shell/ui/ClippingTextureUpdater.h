#pragma once

// Shows a picture on an image that is revealed or hidden pixel by pixel by a mask and a threshold: every
// pixel whose mask alpha is at or below the threshold becomes transparent, every other pixel opaque
// white. Moving the threshold from 0 to 1 sweeps the transparent region across the image in the order of
// the mask's alpha values. The pixel work runs on a worker, one computation at a time, and the result is
// shown once it is done.

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/JobScope.h"
#include "engine/scene/Component.h"

namespace qzr::core {
class AsyncJob;
}

namespace qzr::shell {

class ClippingTextureUpdater : public engine::Component {
public:
    ClippingTextureUpdater(QLabel* targetImage, QImage maskTexture);
    ~ClippingTextureUpdater() override;

    QPointer<QLabel> TargetImage;
    QImage MaskTexture;
    float AlphaThresthold = 0.0F;

    // The picture shown now.
    const QImage& TargetTexture() const { return _targetTexture; }
    // Computes the pixels for a threshold (on the worker).
    void UpdateTexture(float threshold);
    bool Computing() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<std::uint8_t> _maskPixels;
    std::vector<std::uint32_t> _targetPixels;
    QImage _targetTexture;
    std::shared_ptr<core::AsyncJob> _currentTextureUpdate;
    bool _requireTextureUpload = false;
    std::optional<float> _currentTextureThresthold;
    core::JobScope _jobs;
};

}  // namespace qzr::shell

/*
 * Copies the mask's alpha into a byte array at the start, then recomputes a packed pixel array on
 * a worker when the threshold differs from the last one computed. Main thread and worker share
 * these arrays and two result markers without a lock: Update touches them only once Computing says
 * the job is done, so that check has to come first.
 */
#include "shell/ui/ClippingTextureUpdater.h"

#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/jobs/AsyncJob.h"
#include "math/text/NumberText.h"

namespace qzr::shell {

ClippingTextureUpdater::ClippingTextureUpdater(QLabel* targetImage, QImage maskTexture)
    : TargetImage(targetImage), MaskTexture(std::move(maskTexture)) {}

ClippingTextureUpdater::~ClippingTextureUpdater() {
    _jobs.StopAndWait();
}

void ClippingTextureUpdater::Start() {
    // The conversion fixes the layout at 32 bits a pixel, which reading the rows as QRgb needs.
    const QImage mask = MaskTexture.convertToFormat(QImage::Format_ARGB32);
    _maskPixels.resize(static_cast<std::size_t>(mask.width()) * static_cast<std::size_t>(mask.height()));
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            _maskPixels[static_cast<std::size_t>(y) * mask.width() + x] =
                static_cast<std::uint8_t>(qAlpha(row[x]));
        }
    }
    _targetPixels.assign(_maskPixels.size(), 0);
    _targetTexture = QImage(mask.size(), QImage::Format_ARGB32);
    _targetTexture.fill(Qt::transparent);
    if (TargetImage) {
        TargetImage->setPixmap(QPixmap::fromImage(_targetTexture));
    }
}

bool ClippingTextureUpdater::Computing() const {
    return _currentTextureUpdate && !_currentTextureUpdate->IsDone();
}

void ClippingTextureUpdater::Update() {
    if (Computing()) {
        return;
    }
    if (_requireTextureUpload) {
        if (!_targetTexture.isNull()) {
            for (int y = 0; y < _targetTexture.height(); ++y) {
                std::memcpy(_targetTexture.scanLine(y),
                            _targetPixels.data() + static_cast<std::size_t>(y) * _targetTexture.width(),
                            static_cast<std::size_t>(_targetTexture.width()) * sizeof(std::uint32_t));
            }
            if (TargetImage) {
                TargetImage->setPixmap(QPixmap::fromImage(_targetTexture));
            }
        }
        _requireTextureUpload = false;
    }
    // Empty until a first job has finished, so a threshold of 0 is computed too, although the
    // field starts at 0.
    if (_currentTextureThresthold && *_currentTextureThresthold == AlphaThresthold) {
        return;
    }
    // The job works on the threshold of this frame: a derived indicator moves the threshold on the main
    // thread every frame, so the worker must not read the field itself. The main thread starts no second
    // job while this one runs.
    _currentTextureUpdate = _jobs.Start([this, threshold = AlphaThresthold] { UpdateTexture(threshold); });
}

void ClippingTextureUpdater::UpdateTexture(float threshold) {
    // Rounds to the nearest byte, halves to even: 0.5 gives 127.5 and so 128, which hides alpha 0
    // to 128. Byte 0 is excepted, or threshold 0 would hide the pixels whose alpha is 0.
    const auto t = static_cast<std::uint8_t>(math::RoundHalfEven(std::clamp(threshold, 0.0F, 1.0F) * 255.0));
    for (std::size_t i = 0; i < _maskPixels.size(); ++i) {
        _targetPixels[i] = t != 0 && t >= _maskPixels[i] ? 0x00000000U : 0xFFFFFFFFU;
    }
    _requireTextureUpload = true;
    _currentTextureThresthold = threshold;
}

void ClippingTextureUpdater::OnDestroy() {
    // The job writes the members through the captured this, so it must have ended before they go.
    _jobs.StopAndWait();
    _targetTexture = QImage();
}

}  // namespace qzr::shell

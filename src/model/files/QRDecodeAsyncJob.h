#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "math/types/Color32.h"

namespace qzr::model {

// Finds a QR code in a picture. Called on a worker thread.
class IBarcodeReader {
public:
    virtual ~IBarcodeReader() = default;
    // The pixels run row by row from the first row, `width` to a row. The code's text, or none when the
    // picture holds no readable code.
    virtual std::optional<std::string> Decode(std::span<const math::types::Color32> pixels, int width,
                                              int height) const = 0;
};

// The platform's QR code decoder.
class ZXingBarcodeReader final : public IBarcodeReader {
public:
    std::optional<std::string> Decode(std::span<const math::types::Color32> pixels, int width,
                                      int height) const override;
};

// Decodes a camera picture on a worker. Result is the decoded text once IsDone, or none when nothing was
// found or the picture was unusable (a size that does not match the pixels is logged as an error).
class QRDecodeAsyncJob final : public core::AsyncJob {
public:
    QRDecodeAsyncJob(std::vector<math::types::Color32> pixels, int width, int height,
                     std::shared_ptr<const IBarcodeReader> reader);

    const std::optional<std::string>& Result() const { return _result; }

protected:
    void Work() override;

private:
    std::vector<math::types::Color32> _pixels;
    int _width;
    int _height;
    std::shared_ptr<const IBarcodeReader> _reader;
    std::optional<std::string> _result;
};

}  // namespace qzr::model

/*
 * Looks for a QR code in a picture with ZXing and wraps that search in a job. The job owns the
 * pixels and shares the reader; Work passes both to Decode and stores the text. A picture without
 * a code gives no value, while a size that does not fit the pixels is an error.
 */
#include "model/files/QRDecodeAsyncJob.h"

// The decoder's text in UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstdint>

#include "base/Errors.h"

namespace qzr::model {

static_assert(sizeof(math::types::Color32) == 4, "the decoder reads the pixels as RGBX bytes");

std::optional<std::string> ZXingBarcodeReader::Decode(std::span<const math::types::Color32> pixels, int width,
                                                      int height) const {
    // The signs are tested first because a negative int cast to size_t becomes huge. Casting
    // before multiplying keeps the product from overflowing int.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw base::ArgumentError("The picture of " + std::to_string(pixels.size()) + " pixels is not " +
                                  std::to_string(width) + " x " + std::to_string(height));
    }
    // The view refers to the caller's pixels without copying them, so they must stay alive until
    // ReadBarcode returns.
    const ZXing::ImageView image(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                                 ZXing::ImageFormat::RGBX);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result.text();
}

QRDecodeAsyncJob::QRDecodeAsyncJob(std::vector<math::types::Color32> pixels, int width, int height,
                                   std::shared_ptr<const IBarcodeReader> reader)
    : _pixels(std::move(pixels)), _width(width), _height(height), _reader(std::move(reader)) {
    // Tests the member, as the parameter has been moved from by now.
    if (!_reader) {
        throw base::ArgumentNullError("reader");
    }
}

void QRDecodeAsyncJob::Work() {
    _result = _reader->Decode(_pixels, _width, _height);
}

}  // namespace qzr::model

// libFuzzer target for the JPEG EXIF reader: any bytes end in a record, never a crash, a hang or a read
// outside the data, and the work stays in proportion to the input.

#include <cstdint>
#include <span>

#include "testing/fuzz/FuzzSeeds.h"
#include "tools/mapping/ExifReader.h"
#include "tools/mapping/ExifTestSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 128 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        using namespace qzr::tools::exiftest;
        for (const bool little : {true, false}) {
            const TiffWriter w(little);
            Directory main{{TiffWriter::Ascii(0x0110, "Camera"), w.Short(0x0112, 1), w.Pointer(0x8769, 1),
                            w.Pointer(0x8825, 2)},
                           std::nullopt};
            const Directory exif{{w.Rational(0x920A, {{45, 10}}), w.Short(0xA405, 28)}, 0};
            const Directory gps{{TiffWriter::Ascii(1, "N"), w.Rational(2, {{1, 1}, {2, 1}, {3, 1}})},
                                std::nullopt};
            const Bytes jpeg = Jpeg(w.Write({main, exif, gps}));
            qzr::testing::WriteSeed(
                *folder, little ? "little.jpg" : "big.jpg",
                std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = qzr::tools::ExifReader::ReadJpeg(std::span<const std::uint8_t>(data, size), "fuzz.jpg");
    (void)qzr::tools::ExifReader::CalculatedFocalLengthIn35MmFilm(info);
    return 0;
}

#include "model/files/ZipUtils.h"

namespace qzr::model {

std::shared_ptr<Stream> ZipUtils::Unzip(std::shared_ptr<Stream> stream) {
    return std::make_shared<LZ4DecoderStream>(std::move(stream), LZ4StreamFlags::None,
                                              LZ4Container::DefaultBlockSize);
}

std::shared_ptr<Stream> ZipUtils::Unzip(std::vector<std::uint8_t> buffer) {
    return Unzip(std::make_shared<MemoryStream>(std::move(buffer)));
}

std::vector<std::uint8_t> ZipUtils::Zip(std::span<const std::uint8_t> buffer) {
    auto target = std::make_shared<MemoryStream>();
    LZ4EncoderStream writer(target, LZ4StreamFlags::HighCompression | LZ4StreamFlags::IsolateInnerStream,
                            LZ4Container::DefaultBlockSize);
    writer.Write(buffer);
    writer.Close();
    return target->ToArray();
}

}  // namespace qzr::model

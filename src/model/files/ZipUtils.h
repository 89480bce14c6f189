#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/io/LZ4Stream.h"
#include "model/schema/MeshSerializer.h"
#include "shared/containers/ZipArchiveReader.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// The package files' container combined with the schema serializer.
class ZipUtils {
public:
    // A decompressing reader over the container; closing it closes the stream.
    static std::shared_ptr<shared::Stream> Unzip(std::shared_ptr<shared::Stream> stream);
    static std::shared_ptr<shared::Stream> Unzip(std::vector<std::uint8_t> buffer);
    // The whole plain content of a container received in full, its chunks decoded on several threads.
    static LZ4Container::PlainBytes UnzipAll(const shared::ChunkedData& data);
    // The container of the bytes: high compression, 1 MiB blocks.
    static std::vector<std::uint8_t> Zip(std::span<const std::uint8_t> buffer);

    // Extracts every file of a zip archive below targetPath, keeping each entry's folders. The archive is
    // refused with a base::IOError before anything of it is written when an entry would land outside
    // targetPath (an absolute name, "..", a drive, a link), when two entries name one place, when one
    // place is a file for one entry and a folder for another, and when its entries or their declared
    // sizes go beyond the limits; an entry that inflates to more than it declares, or any other failure
    // part way, removes again what the extraction wrote.
    static void UnzipZipContainer(shared::Stream& stream, const std::string& targetPath,
                                  const shared::ZipReadLimits& limits = {});
    static void UnzipZipContainer(std::span<const std::uint8_t> buffer, const std::string& targetPath,
                                  const shared::ZipReadLimits& limits = {});
    // A zip archive of every file below the folder, named by its path relative to it with "/".
    static std::vector<std::uint8_t> ZipFolder(const std::string& folder);

    // One message of root type T from a container. The wire carries no type: the bytes are always read
    // as a T. The streams are closed also when reading fails.
    template <class T>
    static T Extract(std::shared_ptr<shared::Stream> stream) {
        auto plain = Unzip(std::move(stream));
        try {
            const auto bytes = plain->ReadToEnd();
            plain->Close();
            return MeshSerializer::Deserialize<T>(std::span<const std::uint8_t>(bytes));
        } catch (...) {
            plain->Close();
            throw;
        }
    }
    template <class T>
    static T Extract(std::span<const std::uint8_t> buffer) {
        return Extract<T>(
            std::make_shared<shared::MemoryStream>(std::vector<std::uint8_t>(buffer.begin(), buffer.end())));
    }

    // Uncompressed messages, as the host framework exchanges them.
    template <class T>
    static T Deserialize(shared::Stream& stream) {
        return MeshSerializer::Deserialize<T>(stream);
    }
    template <class T>
    static T Deserialize(std::span<const std::uint8_t> buffer) {
        return MeshSerializer::Deserialize<T>(buffer);
    }
    template <class T>
    static void Serialize(shared::Stream& stream, const T& item) {
        MeshSerializer::Serialize(stream, item);
    }
    template <class T>
    static std::vector<std::uint8_t> Serialize(const T& item) {
        return MeshSerializer::SerializeToBytes(item);
    }
};

}  // namespace qzr::model

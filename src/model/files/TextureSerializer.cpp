/*
 * Turns an encoded picture into the levels of a cube texture and loads the index files of a
 * package. For a cube, the picture is decoded, projected or cut into six faces, and each face is
 * scaled to every level size and encoded as JPEG; a callback receives one finished level at a
 * time. The index files are fetched by nested routines that wait for a download job, unpack its
 * bytes and register the message in the service locator. What was registered is taken out again
 * when its holder is destroyed.
 */
#include "model/files/TextureSerializer.h"

#include <atomic>
#include <cfenv>
#include <cmath>
#include <string>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ZipUtils.h"
#include "platform/access/FileDownload.h"
#include "platform/access/RequestPath.h"
#include "shared/collections/OptionalParallel.h"

namespace qzr::model {

namespace SM = SerializationModel;
using shared::Texture::Color32Grid;
using shared::Texture::CubemapFace;
using shared::Texture::CubemapFaceImage;

namespace {

const char* ProjectionTypeName(SM::TextureProjectionType type) {
    switch (type) {
        case SM::TextureProjectionType::Unknown:
            return "Unknown";
        case SM::TextureProjectionType::Spherical:
            return "Spherical";
        case SM::TextureProjectionType::Cube:
            return "Cube";
        case SM::TextureProjectionType::Plane:
            return "Plane";
        case SM::TextureProjectionType::Uv:
            return "Uv";
    }
    // Reached by a value outside the enumerators, which a cast from a stored number can produce.
    return "Unknown";
}

// Halves go to the even neighbour.
std::int32_t RoundToEven(double value) {
    // nearbyint follows the current rounding mode of the thread, so the mode is set to nearest for
    // the call and put back afterwards. 2.5 gives 2 and 7.5 gives 8.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

Color32Grid ImageConverter::GetImageContent(std::span<const std::uint8_t> encodedImage) {
    return shared::Texture::TextureConverter::GetImageContent(encodedImage);
}

std::vector<std::uint8_t> ImageConverter::Resize(const Color32Grid& grid, SM::ImageFileFormat format,
                                                 std::int32_t width, std::int32_t height) {
    // The cast carries the number over unchanged, so both ImageFileFormat enums must keep the same
    // values.
    return shared::Texture::TextureConverter::Resize(
        grid, static_cast<shared::Texture::ImageFileFormat>(format), width, height);
}

// With swapYWithZ, indices 2 and 3 trade faces with 4 and 5 while 0 and 1 stay on X. Index 2 is
// then PositiveZ instead of PositiveY; the sign is kept.
CubemapFace TextureUtils::ConvertCubemapIndexToFace(std::int32_t index, bool swapYWithZ) {
    switch (index) {
        case 0:
            return CubemapFace::PositiveX;
        case 1:
            return CubemapFace::NegativeX;
        case 2:
            return swapYWithZ ? CubemapFace::PositiveZ : CubemapFace::PositiveY;
        case 3:
            return swapYWithZ ? CubemapFace::NegativeZ : CubemapFace::NegativeY;
        case 4:
            return swapYWithZ ? CubemapFace::PositiveY : CubemapFace::PositiveZ;
        case 5:
            return swapYWithZ ? CubemapFace::NegativeY : CubemapFace::NegativeZ;
        default:
            throw base::ArgumentOutOfRangeError(
                "Specified argument was out of the range of valid values. "
                "(Parameter 'index', actual value " +
                std::to_string(index) + ")");
    }
}

// Walks the six cells row by row and gives the top left pixel of each. With a face size of 32,
// index 3 lies in column 1, row 1, at (32, 32), and index 5 at (32, 64).
std::vector<TextureUtils::CubemapFaceOrigin> TextureUtils::GenerateCubemapImageOrigins(
    std::int32_t singleCubeSize, bool swapYWithZ) {
    std::vector<CubemapFaceOrigin> origins;
    for (std::int32_t index = 0; index < 6; ++index) {
        const std::int32_t column = index % 2;
        const std::int32_t row = index / 2;
        origins.push_back(
            {ConvertCubemapIndexToFace(index, swapYWithZ), column * singleCubeSize, row * singleCubeSize});
    }
    return origins;
}

std::vector<CubemapFaceImage> TextureSerializer::SplitCubemapImage(const Color32Grid& picture) {
    // Integer division drops an odd last column: a width of 65 gives an edge of 32, and the height
    // must then be at least 96. Rows below that are ignored. A width of 1 gives an edge of 0 and
    // is refused.
    const std::int32_t edge = picture.Width() / 2;
    if (edge < 1 || picture.Height() < 3 * edge) {
        throw base::ArgumentError("A cube picture holds 2 by 3 square faces; one of " +
                                  std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
                                  " pixels does not");
    }
    std::vector<CubemapFaceImage> faces;
    for (const auto& origin : TextureUtils::GenerateCubemapImageOrigins(edge, false)) {
        CubemapFaceImage face{origin.Face, Color32Grid(edge, edge)};
        // Each x writes its own column of the face and the picture is just read, so the columns
        // may be handled in any order or at the same time.
        shared::OptionalParallel::For(0, edge, [&](int x) {
            for (std::int32_t y = 0; y < edge; ++y) {
                face.Image(x, y) = picture(x + origin.X, y + origin.Y);
            }
        });
        faces.push_back(std::move(face));
    }
    return faces;
}

// Gives the first level the source size capped by the first table entry, then adds a level for
// each later entry smaller than the last one used. A source is therefore not enlarged beyond its
// own size. 1500 against 4096, 2048, 1024, 128, 32 gives 1500, skips 2048, then gives 1024, 128
// and 32. An empty table gives no levels. The comparison uses the unscaled size; the ratios act on
// the output alone.
std::vector<TextureSerializer::Size> TextureSerializer::GenerateTextureLods(
    std::int32_t sourceSize, double widthRatio, double heightRatio, std::span<const std::int32_t> maxSizes) {
    std::vector<Size> sizes;
    std::int32_t current = sourceSize;
    for (std::size_t i = 0; i < maxSizes.size(); ++i) {
        const std::int32_t max = maxSizes[i];
        if (i == 0) {
            current = std::min(current, max);
        } else if (max < current) {
            current = max;
        } else {
            continue;
        }
        sizes.push_back({RoundToEven(widthRatio * current), RoundToEven(heightRatio * current)});
    }
    return sizes;
}

std::vector<TextureSerializer::Size> TextureSerializer::GenerateCubemapTextureLods(
    Size size, SM::TextureProjectionType type) {
    if (type != SM::TextureProjectionType::Cube) {
        throw base::NotSupportedError(std::string("Unsupported panorama projection type: ") +
                                      ProjectionTypeName(type));
    }
    // Faces are square, so the height stands for both edges and both ratios are 1.
    return GenerateTextureLods(size.Height, 1.0, 1.0, CubemapLodLevels);
}

void TextureSerializer::CreateCubeImage(std::span<const std::uint8_t> picture, SM::TextureProjectionType type,
                                        std::int32_t& nextTextureFileId, IImageConverter& converter,
                                        const LevelCallback& callback) {
    // Decoding and face building come before any number is taken, so an error in them leaves the
    // counter as it was.
    const Color32Grid pixels = converter.GetImageContent(picture);
    const std::vector<CubemapFaceImage> faces =
        type == SM::TextureProjectionType::Spherical
            ? shared::Texture::TextureConverter::ConvertSphericalToCubemapImages(pixels)
            : SplitCubemapImage(pixels);
    const Size faceSize{faces.front().Image.Width(), faces.front().Image.Height()};
    // Cube is passed whatever the source type was, because by now the picture has become cube
    // faces.
    const auto levels = GenerateCubemapTextureLods(faceSize, SM::TextureProjectionType::Cube);
    // While builds share the counter, every access to it has to be atomic, and the integer must
    // outlive the call.
    std::atomic_ref<std::int32_t> counter(nextTextureFileId);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const Size size = levels[level];
        SM::TextureFrameCollection frames;
        for (const CubemapFaceImage& face : faces) {
            SM::TextureFrame frame;
            // Each level is scaled from the full-size face, not from the level before, so JPEG
            // losses do not add up.
            frame.ImageData =
                converter.Resize(face.Image, SM::ImageFileFormat::Jpeg, size.Width, size.Height);
            // Cast by number, so the two CubemapFace enums have to agree value by value.
            frame.CubemapFace = static_cast<SM::CubemapFace>(face.Face);
            frames.Frames.push_back(std::move(frame));
        }
        SM::TextureLodInfo info;
        info.Width = size.Width;
        info.Height = size.Height;
        // Counts the levels made, not the place in the size table: a face of 1024 has its 1024
        // level as 0, although that is the third table entry.
        info.LodLevel = static_cast<std::int32_t>(level);
        info.FileFormat = SM::ImageFileFormat::Jpeg;
        info.FrameCount = static_cast<std::int32_t>(frames.Frames.size());
        // fetch_add returns the old value, hence the + 1: a counter at 9 gives file id 10 and
        // stays at 10. With a shared counter the ids of one cube may have gaps.
        info.FileId = counter.fetch_add(1) + 1;
        callback(std::move(frames), info);
    }
}

namespace {

// Downloads an optional file; nothing when it is missing or failed.
core::Routine DownloadOptional(core::ExecutionController* jobs, platform::RequestPath path,
                               shared::ChunkedData& data) {
    if (jobs == nullptr) {
        co_return;
    }
    auto job =
        std::make_shared<platform::FileDownload>(std::make_shared<platform::RequestPath>(std::move(path)),
                                                 platform::FileDownload::BytesCallback(nullptr));
    jobs->EnqueueJob(job);
    // A routine stopped on the way leaves the job to finish on its own, with nothing to write to.
    struct AbortLeftJob {
        std::shared_ptr<platform::FileDownload> job;
        ~AbortLeftJob() {
            if (!job->IsFinished()) {
                job->SetAbort(true);
            }
        }
    } abort{job};
    // Yields until the job has finished, so the caller's routine is held without blocking the
    // thread.
    while (!job->IsFinished()) {
        co_yield nullptr;
    }
    data = job->Result();
}

// Loads one index file into target. A missing or empty file leaves target untouched and registers
// nothing, which the destructor of TextureIndexFiles relies on when it skips null parts.
template <typename T>
core::Routine LoadIndex(core::ExecutionController* jobs, platform::RequestPath path,
                        std::shared_ptr<T>& target) {
    // Written by the nested routine through a reference, so it has to stay in this frame until
    // that routine is through.
    shared::ChunkedData data;
    co_yield DownloadOptional(jobs, std::move(path), data);
    if (data && data->Length > 0) {
        target = std::make_shared<T>(ZipUtils::Extract<T>(data->ToArray()));
        core::InstanceLocator::RegisterInstance(target, true);
    }
}

template <typename T>
void Unregister(const std::shared_ptr<T>& instance) {
    if (instance) {
        core::InstanceLocator::UnregisterInstance(instance.get());
    }
}

}  // namespace

// The parts are unregistered while the members still hold them, so the locator is not left with
// pointers to freed messages.
TextureIndexFiles::~TextureIndexFiles() {
    Unregister(Textures);
    Unregister(Panoramas);
    Unregister(Pictures);
    Unregister(TextureCollection);
}

// Each file name is asked for when its turn comes, so paths, like this object, must stay alive
// until the routine has ended, not just for the call.
core::Routine TextureIndexFiles::Load(const ModelFilePathProvider& paths, core::ExecutionController* jobs) {
    co_yield LoadIndex(jobs, paths.GetTextureMappingFileName(), Textures);
    co_yield LoadIndex(jobs, paths.GetPanoramaMappingFileName(), Panoramas);
    co_yield LoadIndex(jobs, paths.GetPictureMappingFileName(), Pictures);
    co_yield LoadIndex(jobs, paths.GetModelTextureCollectionFileName(), TextureCollection);
}

}  // namespace qzr::model

#pragma once

// Textures in the form a package stores them: cube textures with several levels of detail made from a
// panorama or a picture that holds the six faces already, and the package's four texture index files
// read at start-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/jobs/Routine.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/PictureMessages.h"
#include "model/schema/TextureMessages.h"
#include "shared/images/TextureConverter.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::model {

class ModelFilePathProvider;

// The image codec the cube builder uses.
class IImageConverter {
public:
    virtual ~IImageConverter() = default;
    virtual shared::Texture::Color32Grid GetImageContent(std::span<const std::uint8_t> encodedImage) = 0;
    virtual std::vector<std::uint8_t> Resize(const shared::Texture::Color32Grid& grid,
                                             SerializationModel::ImageFileFormat format, std::int32_t width,
                                             std::int32_t height) = 0;
};

// The PNG and JPEG codec of the image library.
class ImageConverter final : public IImageConverter {
public:
    shared::Texture::Color32Grid GetImageContent(std::span<const std::uint8_t> encodedImage) override;
    std::vector<std::uint8_t> Resize(const shared::Texture::Color32Grid& grid,
                                     SerializationModel::ImageFileFormat format, std::int32_t width,
                                     std::int32_t height) override;
};

// The layout of a picture that holds a cube: 2 faces along its width, 3 down its height, numbered row
// by row (index = 2 · row + column).
class TextureUtils {
public:
    struct CubemapFaceOrigin {
        shared::Texture::CubemapFace Face;
        std::int32_t X;
        std::int32_t Y;
    };
    static std::vector<CubemapFaceOrigin> GenerateCubemapImageOrigins(std::int32_t singleCubeSize,
                                                                      bool swapYWithZ);
    // An index outside 0..5 is a base::ArgumentOutOfRangeError.
    static shared::Texture::CubemapFace ConvertCubemapIndexToFace(std::int32_t index, bool swapYWithZ);
};

class TextureSerializer {
public:
    struct Size {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    using LevelCallback =
        std::function<void(SerializationModel::TextureFrameCollection, SerializationModel::TextureLodInfo)>;

    // The edges of the cube levels, largest first.
    static constexpr std::int32_t CubemapLodLevels[] = {4096, 2048, 1024, 128, 32};

    // Builds every level of a cube texture and hands each to `callback`, with six JPEG frames in face
    // order. Each level takes the next number of `nextTextureFileId` (incremented atomically, so builds may
    // share one counter). Codec errors reach the caller; levels handed over before stay with it.
    static void CreateCubeImage(std::span<const std::uint8_t> picture,
                                SerializationModel::TextureProjectionType type,
                                std::int32_t& nextTextureFileId, IImageConverter& converter,
                                const LevelCallback& callback);
    // The six faces of a picture in the cube layout (face edge = width / 2). A picture that is not 2 faces
    // wide and at least 3 high is a base::ArgumentError: its faces would be read outside it.
    static std::vector<shared::Texture::CubemapFaceImage> SplitCubemapImage(
        const shared::Texture::Color32Grid& picture);
    // Only Cube: anything else is the base::NotSupportedError "Unsupported panorama projection type: ".
    static std::vector<Size> GenerateCubemapTextureLods(Size size,
                                                        SerializationModel::TextureProjectionType type);
    static std::vector<Size> GenerateTextureLods(std::int32_t sourceSize, double widthRatio,
                                                 double heightRatio, std::span<const std::int32_t> maxSizes);
};

// The package's texture, panorama, picture and texture-collection index files. Missing files leave their
// part empty; the others are registered in the service locator.
class TextureIndexFiles {
public:
    ~TextureIndexFiles();
    // Reads the four files one after the other through the registered downloader factory, as jobs of
    // `jobs` (none without one).
    core::Routine Load(const ModelFilePathProvider& paths, core::ExecutionController* jobs);

    std::shared_ptr<SerializationModel::TextureInfoCollection> Textures;
    std::shared_ptr<SerializationModel::PanoramaCollection> Panoramas;
    std::shared_ptr<SerializationModel::PicturesCollection> Pictures;
    std::shared_ptr<SerializationModel::TextureCollection> TextureCollection;
};

}  // namespace qzr::model

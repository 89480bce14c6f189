#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/JobScope.h"
#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "model/render/TextureConfiguration.h"
#include "model/render/TextureLevelData.h"
#include "model/render/TextureState.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/TextureMessages.h"

namespace qzr::core {
class MemoryController;
class TimeWatcher;
}  // namespace qzr::core

namespace qzr::engine {
class Texture;
enum class CubeFace : std::int32_t;
}  // namespace qzr::engine

namespace qzr::model {
class ModelFilePathProvider;
}  // namespace qzr::model

namespace qzr::model::render {

class IViewCamera;

// The registry of every texture the 3D view can put on model parts: those the package lists and those
// added at run time from image bytes. Each has a state that always has something to draw; users describe
// each use with an identifier and report its changes. At most once a second, when uses changed or the
// camera moved, the registry plans which level of which used texture belongs in memory (nearest uses
// first, within the device's texture budget) and loads and drops levels, four loads at a time and 50 ms
// of work a frame.
class TextureController : public engine::Component {
public:
    static constexpr double MinimumTimeBetweenUpdates = 1.0;
    static constexpr std::size_t MaxConcurrentTextureLoads = 4;
    static constexpr std::int32_t NormalQualityCubeResolutionLimit = 1024;
    static constexpr std::int32_t LowQualityCubeResolutionLimit = 32;
    static constexpr std::int32_t NormalQuality2DResolutionLimit = 4096;
    static constexpr std::int32_t LowQuality2DResolutionLimit = 128;
    static constexpr std::int64_t LowQualityMemoryReserve = 10485760;
    static constexpr float MaxSingleTextureMemoryFactor = 0.7F;
    static constexpr double MaxTimePerFrameForDownload = 0.05;
    // A level that could not be fetched or decoded is planned again only after this many seconds.
    static constexpr double FailedLevelRetryDelay = 30.0;

    // Orders texture uses by their distance to the camera, nearest first.
    struct TextureIdentifierCameraDistanceComparer {
        math::types::Vector3 _cameraPosition;
        bool operator()(const TextureIdentifier* a, const TextureIdentifier* b) const;
    };
    struct TextureUsage {
        std::shared_ptr<render::TextureState> TextureState;
        bool AllowExtremeQuality = false;
        float NearestDistance = 0.0F;
    };
    struct TextureLoadInfo {
        std::shared_ptr<render::TextureState> Texture;
        std::int32_t NewLod = 0;
        std::int64_t MemorySizeChange = 0;
        std::int32_t Priority = 0;
    };
    struct TextureLoadInfoPriorityComparer {
        bool operator()(const TextureLoadInfo& a, const TextureLoadInfo& b) const {
            return a.Priority < b.Priority;
        }
    };
    struct TextureLoadInfoMemorySizeChangeComparer {
        bool operator()(const TextureLoadInfo& a, const TextureLoadInfo& b) const {
            return a.MemorySizeChange != b.MemorySizeChange ? a.MemorySizeChange < b.MemorySizeChange
                                                            : a.Priority < b.Priority;
        }
    };
    using ByPriority = std::set<TextureLoadInfo, TextureLoadInfoPriorityComparer>;
    using BySize = std::set<TextureLoadInfo, TextureLoadInfoMemorySizeChangeComparer>;

    // Builds the levels of a cube texture from an encoded picture (a spherical panorama, or a picture that
    // holds the six faces): each level is reported with its frames, one per face, and takes the next
    // number of the file counter. Errors reach the caller.
    using LevelCallback =
        std::function<void(SerializationModel::TextureFrameCollection, SerializationModel::TextureLodInfo)>;
    using CubeImageBuilder = std::function<void(
        std::span<const std::uint8_t> picture, SerializationModel::TextureProjectionType type,
        std::int32_t& nextTextureFileId, const LevelCallback& callback)>;

    // What the registry reads the package's textures with; the installer hands it in.
    struct Services {
        // The package's texture list, registered as the registry starts (none: only textures added at
        // run time).
        std::shared_ptr<const SerializationModel::TextureInfoCollection> Textures;
        // Where the levels' files are, and the executor that downloads them (none: no level is read).
        std::shared_ptr<const ModelFilePathProvider> Paths;
        core::ExecutionController* Executor = nullptr;
        // The device's texture budget when asked (none, or null: the smallest budget).
        std::function<const core::MemoryController*()> Memory;
    };

    // `camera`: the 3D view's camera, handed in by the installer (null without one); it outlives the
    // component.
    TextureController(IViewCamera* camera, Services services);
    ~TextureController() override;

    // Decodes the image (PNG or JPEG) to learn its size; an image that does not decode is an
    // ArgumentError "Couldn't load texture from content".
    std::int32_t Add2DTexture(std::vector<std::uint8_t> content);
    std::int32_t Add2DTexture(std::vector<std::uint8_t> content, std::int32_t width, std::int32_t height,
                              SerializationModel::ImageFileFormat format);
    // A picture turned into a cube texture by the cube image builder; every level holds the six faces.
    // Without a builder it is an InvalidOperationError.
    std::int32_t AddProjectionTexture(std::span<const std::uint8_t> content,
                                      SerializationModel::TextureProjectionType imageProjectionType);
    void SetCubeImageBuilder(CubeImageBuilder builder) { _cubeImageBuilder = std::move(builder); }
    // A use mapped by the model's texture coordinates; none for an unknown or non-2D texture.
    std::unique_ptr<TextureIdentifier> CreateTextureIdentifier(std::int32_t textureId,
                                                               const math::types::Vector3& position);
    // A picture projected on a plane from `position` along `rotation`.
    std::unique_ptr<TextureIdentifier> CreateTextureIdentifier(std::int32_t textureId,
                                                               const math::types::Vector3& position,
                                                               const math::types::Quaternion& rotation,
                                                               float verticalFieldOfView, float aspectRatio);
    // The sphere of a panorama, seen from its position; none when it has no texture of a panorama's kind.
    std::unique_ptr<TextureIdentifier> CreateTextureIdentifier(const SerializationModel::Panorama& view,
                                                               bool allowExtremeQuality);
    // Takes effect in the next update; an unknown texture is an InvalidOperationError.
    void UpdateTextureUsage(TextureIdentifier& identifier);
    void RemoveTexture(std::int32_t id);
    const SerializationModel::TextureInfo* GetTextureInfo(std::int32_t textureId) const;
    bool TryGetCustomTexture(std::int32_t fileId, SerializationModel::TextureFrameCollection& frames) const;
    // The frames of one level: the custom texture's, else its file read from the package. `read` tells
    // whether they came; a file that cannot be read or decoded is logged. Yield it from a routine.
    core::Routine ReadLevelFrames(SerializationModel::TextureLodInfo level,
                                  SerializationModel::TextureFrameCollection& frames, bool& read) const;
    std::shared_ptr<engine::Texture> GetDummyTexture(SerializationModel::TextureType type) const;
    std::shared_ptr<TextureState> GetTextureState(std::int32_t textureId) const;
    void ForceUpdate() { _updateForced = true; }
    bool HasPendingChanges() const { return _updateForced || !_changedTextures.empty(); }
    void ResetTexture(TextureState& state);
    bool IsUpdating() const { return static_cast<bool>(_updateRoutine); }

    // What the current graphics device holds: levels beyond its largest size are never planned, and the
    // budget counts sizes as the device stores them.
    TextureDeviceLimits DeviceLimits() const { return TextureDeviceLimits::OfCurrentDevice(); }
    // The workers that decode levels; they end before the registry does.
    core::JobScope& DecodeJobs() { return _decodeJobs; }
    // Keeps a level that failed out of the plans for FailedLevelRetryDelay seconds.
    void NoteFailedLevel(std::int32_t textureId, std::int32_t lodLevel);
    bool LevelFailedRecently(std::int32_t textureId, std::int32_t lodLevel) const;

    // The cube-map face a stored face goes into (the two Y faces change sides); a value outside 1 to 6 is
    // an ArgumentOutOfRangeError.
    static engine::CubeFace ConvertFaceIndexToFace(SerializationModel::CubemapFace face);
    // The panorama's projection: the direction from its position, turned by `rotation`, mirrored.
    static math::types::Matrix4x4 CreatePanoramaMatrix(const math::types::Quaternion& rotation,
                                                       const math::types::Vector3& position);

    // Whether a panorama of a texture of `type` is drawn as a cube (a cube texture of a cube panorama,
    // or a picture of the panorama's own, which is read into a cube texture) or as a sphere (a flat
    // texture of a spherical panorama).
    static bool IsCubePanorama(SerializationModel::TextureType type,
                               const SerializationModel::Panorama& view);
    static bool IsSphericalPanorama(SerializationModel::TextureType type,
                                    const SerializationModel::Panorama& view);
    // The cube map a cube texture shows while none of its levels is loaded: 4 by 4 white pixels a face.
    static std::shared_ptr<engine::Texture> GenerateDummyCubemap();

    // The planning rules, public for their tests.
    static std::int32_t CalculateMaxAllowedTextureResolution(float distance, bool isCube);
    static std::int64_t CalculateRequiredMemory(const SerializationModel::TextureLodInfo& level,
                                                bool anySizeSupported);
    static std::vector<TextureUsage> CalculateDistinctSortedTextures(
        std::vector<TextureIdentifier*> active, const math::types::Vector3& cameraPosition);
    // Returns the memory of the levels that stay.
    std::int64_t CalculateLoadableTextures(const std::vector<TextureUsage>& usages, ByPriority& byPriority,
                                           BySize& bySize, std::int64_t textureMemoryLimit);

protected:
    void Start() override;
    void Update() override;

private:
    IViewCamera* _camera;
    Services _services;
    core::Routine UpdateTextures();
    std::int64_t TextureMemoryLimit() const;
    std::unique_ptr<TextureIdentifier> MakeIdentifier(TextureConfiguration configuration,
                                                      const math::types::Vector3& position,
                                                      const math::types::Quaternion& rotation,
                                                      bool allowExtremeQuality);
    friend class TextureIdentifier;
    void ForgetIdentifier(TextureIdentifier& identifier);

    std::shared_ptr<engine::Texture> _dummyCubemap;
    std::shared_ptr<engine::Texture> _dummy2D;
    std::unordered_map<std::int32_t, std::shared_ptr<TextureState>> _textureMapping;
    core::RoutineHandle _updateRoutine;
    // As if an update had run a second before the start: the first one, with no update before it to keep
    // apart from, begins as soon as there is something to do; a start's textures need not wait a second.
    double _lastUpdateTime = -MinimumTimeBetweenUpdates;
    bool _updateForced = false;
    std::unordered_map<std::int32_t, SerializationModel::TextureFrameCollection> _customTextureStorage;
    std::int32_t _nextAvailableTextureId = 0;
    std::int32_t _nextAvailableFileId = 0;
    std::unordered_set<TextureIdentifier*> _activeTextures;
    std::unordered_set<TextureIdentifier*> _changedTextures;
    std::unordered_set<std::int32_t> _texturesToRemove;
    // Every identifier made here and still alive, told when the registry goes first.
    std::unordered_set<TextureIdentifier*> _identifiers;
    CubeImageBuilder _cubeImageBuilder;
    // (texture id, level) → real time of the failure.
    std::map<std::pair<std::int32_t, std::int32_t>, double> _failedLevels;
    core::JobScope _decodeJobs;
};

}  // namespace qzr::model::render

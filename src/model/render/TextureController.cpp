/*
 * Decides which resolution level of each texture in use is kept in memory, by camera distance,
 * quality limits and a memory budget, and loads those levels a little per frame. Start maps the
 * model's textures to states showing a white dummy; custom textures join that map later. Owners
 * hold identifiers and report changes through UpdateTextureUsage, which only queues them. Update
 * starts the UpdateTextures routine, which applies the queue, plans the levels and runs the load
 * jobs. When new changes come in meanwhile, the routine lets its running jobs finish and ends, so
 * that a later Update plans afresh.
 */
#include "model/render/TextureController.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "core/time/Time.h"
#include "core/time/TimeWatcher.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Texture2D.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ZipUtils.h"
#include "model/render/IViewCamera.h"
#include "model/render/TextureLoadJob.h"
#include "model/streaming/ModelStats.h"
#include "platform/access/FileDownload.h"
#include "platform/access/RequestPath.h"
#include "shared/images/ImageCodec.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model::render {

namespace {

namespace SM = SerializationModel;

// Without a memory controller the smallest budget a device gets.
constexpr std::int64_t kFallbackTextureMemoryLimit = core::MemoryController::kMinTextureMemoryLimit;

std::shared_ptr<engine::Texture> WhiteTexture(std::int32_t size) {
    auto texture = std::make_shared<engine::Texture2D>(size, size, true);
    std::vector<math::types::Color32> white(static_cast<std::size_t>(size) * size,
                                            math::types::Color32(255, 255, 255, 255));
    texture->SetPixels32(white);
    texture->Apply();
    return texture;
}

std::shared_ptr<engine::Texture> WhiteCubemap(std::int32_t size) {
    auto cube = std::make_shared<engine::Cubemap>(size, true);
    std::vector<math::types::Color32> white(static_cast<std::size_t>(size) * size,
                                            math::types::Color32(255, 255, 255, 255));
    for (std::int32_t face = 0; face < 6; ++face) {
        cube->SetPixels32(white, static_cast<engine::CubeFace>(face));
    }
    cube->Apply();
    return cube;
}

// Gives the smallest power of two that is not below the value: 1000 becomes 1024, 1024 stays, and
// zero or less gives 1.
std::int64_t RoundToNextPowerOfTwo(std::int64_t value) {
    std::int64_t power = 1;
    while (power < value) {
        power <<= 1;
    }
    return power;
}

bool IsCube(const TextureState& state) {
    return state.TextureInfo().TextureType == SM::TextureType::Cube;
}

}  // namespace

TextureController::TextureController(IViewCamera* camera, Services services)
    : _camera(camera), _services(std::move(services)) {}

TextureController::~TextureController() {
    // The decoding of levels writes only into what its loads share with it, but ends with the registry.
    _decodeJobs.StopAndWait();
    // The routine and its loads refer to this registry.
    if (_updateRoutine) {
        core::ExecutionController::StopRoutine(_updateRoutine);
    }
    // Identifiers belong to their users and may outlive the registry. With the back pointer
    // cleared, their destructor no longer calls into it.
    for (TextureIdentifier* identifier : _identifiers) {
        identifier->_registry = nullptr;
    }
    core::InstanceLocator::UnregisterInstance(this);
}

// The dummies have to exist before the loop, because each state is given one to show. The loop
// also raises both id counters above every id the model uses: with texture ids 3 and 7, the next
// custom texture gets at least 8. Without this, a custom texture could replace one of the model's
// in the map.
void TextureController::Start() {
    _dummyCubemap = GenerateDummyCubemap();
    _dummy2D = WhiteTexture(4);
    if (const SM::TextureInfoCollection* collection = _services.Textures.get()) {
        for (const SM::TextureInfo& info : collection->Textures) {
            _textureMapping[info.Id] =
                std::make_shared<TextureState>(info, GetDummyTexture(info.TextureType));
            for (const auto& level : info.LodInfos) {
                if (level) {
                    _nextAvailableFileId = std::max(_nextAvailableFileId, level->FileId + 1);
                }
            }
            _nextAvailableTextureId = std::max(_nextAvailableTextureId, info.Id + 1);
        }
    }
    core::InstanceLocator::RegisterInstance<TextureController>(this, true);
}

std::shared_ptr<engine::Texture> TextureController::GetDummyTexture(SM::TextureType type) const {
    return type == SM::TextureType::Cube ? _dummyCubemap : _dummy2D;
}

// The picture is decoded just to check it and to learn its size; what gets stored is the encoded
// content. A decoding failure is reported as ArgumentError, before anything is registered.
std::int32_t TextureController::Add2DTexture(std::vector<std::uint8_t> content) {
    shared::Image image;
    try {
        image = shared::ImageCodec::Decode(content, engine::Texture2D::TextureLimits);
    } catch (const std::exception&) {
        throw base::ArgumentError("Couldn't load texture from content");
    }
    // Must be worked out before the call below, which moves the content away.
    const SM::ImageFileFormat format =
        shared::ImageCodec::IsJpeg(content) ? SM::ImageFileFormat::Jpeg : SM::ImageFileFormat::Png;
    return Add2DTexture(std::move(content), image.width, image.height, format);
}

// Registers a texture with a single level 0. The level's file id is the key under which its frames
// are stored, and by that id ReadLevelFrames later finds them without a download. The given width
// and height are taken as they are; the memory planning relies on them.
std::int32_t TextureController::Add2DTexture(std::vector<std::uint8_t> content, std::int32_t width,
                                             std::int32_t height, SM::ImageFileFormat format) {
    SM::TextureFrameCollection frames;
    frames.Frames.push_back({std::move(content), SM::CubemapFace::Undefined});
    auto level = std::make_shared<SM::TextureLodInfo>();
    level->LodLevel = 0;
    level->FileId = _nextAvailableFileId;
    level->Width = width;
    level->Height = height;
    level->FrameCount = 1;
    level->FileFormat = format;
    SM::TextureInfo info;
    info.Id = _nextAvailableTextureId;
    info.TextureType = SM::TextureType::TwoD;
    info.LodInfos.push_back(level);
    ++_nextAvailableFileId;
    ++_nextAvailableTextureId;
    _textureMapping[info.Id] = std::make_shared<TextureState>(info, _dummy2D);
    _customTextureStorage[level->FileId] = std::move(frames);
    return info.Id;
}

std::int32_t TextureController::AddProjectionTexture(std::span<const std::uint8_t> content,
                                                     SM::TextureProjectionType imageProjectionType) {
    if (!_cubeImageBuilder) {
        throw base::InvalidOperationError("Projection textures can't be made: no cube image builder");
    }
    std::vector<std::shared_ptr<SM::TextureLodInfo>> levels;
    std::vector<std::pair<std::int32_t, SM::TextureFrameCollection>> frames;
    // The levels are gathered in local lists and entered into the registry after the builder has
    // returned, so a builder that throws halfway leaves the maps and counters as they were.
    _cubeImageBuilder(content, imageProjectionType, _nextAvailableFileId,
                      [&](SM::TextureFrameCollection collection, SM::TextureLodInfo level) {
                          frames.emplace_back(level.FileId, std::move(collection));
                          levels.push_back(std::make_shared<SM::TextureLodInfo>(level));
                      });
    SM::TextureInfo info;
    info.Id = _nextAvailableTextureId++;
    // The levels hold the six faces of a cube, and are built as one.
    info.TextureType = SM::TextureType::Cube;
    info.LodInfos = std::move(levels);
    _textureMapping[info.Id] = std::make_shared<TextureState>(info, _dummyCubemap);
    for (auto& [fileId, collection] : frames) {
        // The builder counts from the number before its first level: the counter must stay above each
        // level it gave, or the next texture's level would take the last one's file id.
        _nextAvailableFileId = std::max(_nextAvailableFileId, fileId + 1);
        _customTextureStorage[fileId] = std::move(collection);
    }
    return info.Id;
}

// Gives null for an unknown id and for a cube texture, since UV coordinates address a flat
// picture. The caller owns the identifier, which has no effect on loading until it is enabled and
// reported through UpdateTextureUsage.
std::unique_ptr<TextureIdentifier> TextureController::CreateTextureIdentifier(
    std::int32_t textureId, const math::types::Vector3& position) {
    auto state = GetTextureState(textureId);
    if (!state || state->TextureInfo().TextureType != SM::TextureType::TwoD) {
        return nullptr;
    }
    return MakeIdentifier(TextureConfiguration::CreateUVTextureConfiguration(state), position,
                          math::types::Quaternion::identity, false);
}

std::unique_ptr<TextureIdentifier> TextureController::CreateTextureIdentifier(
    std::int32_t textureId, const math::types::Vector3& position, const math::types::Quaternion& rotation,
    float verticalFieldOfView, float aspectRatio) {
    auto state = GetTextureState(textureId);
    if (!state || state->TextureInfo().TextureType != SM::TextureType::TwoD) {
        return nullptr;
    }
    // For a vector on the right, the translation applies first: the position moves to the origin,
    // and then the rotation turns the space around it.
    const math::types::Matrix4x4 matrix =
        math::types::Matrix4x4::Rotate(rotation) * math::types::Matrix4x4::Translate(-position);
    return MakeIdentifier(TextureConfiguration::CreatePlaneTextureConfiguration(
                              state, matrix, verticalFieldOfView, aspectRatio),
                          position, rotation, false);
}

std::unique_ptr<TextureIdentifier> TextureController::CreateTextureIdentifier(const SM::Panorama& view,
                                                                              bool allowExtremeQuality) {
    using math::types::Quaternion;
    using math::types::Vector3;
    // A picture of its own becomes a cube texture with the six faces in every level, so it is drawn as a
    // cube panorama; its angles keep the meaning of the projection the picture was taken in.
    const bool ownPicture = view.PictureFileData.has_value();
    const std::int32_t id =
        ownPicture ? AddProjectionTexture(*view.PictureFileData, SM::TextureProjectionType::Spherical)
                   : view.TextureId;
    auto state = GetTextureState(id);
    if (!state) {
        return nullptr;
    }
    const SM::TextureType type = state->TextureInfo().TextureType;
    const bool cube = IsCubePanorama(type, view);
    const bool spherical = IsSphericalPanorama(type, view);
    if (!cube && !spherical) {
        return nullptr;
    }
    const Vector3 position = math::Extensions::ToSmallCoordinates(
        math::Vector3D(view.Position.X, view.Position.Y, view.Position.Z));
    const auto& angles = view.Rotation;
    Quaternion orientation;
    float turn = 0.0F;
    // The branch goes by the view's projection and not by `cube`: a spherical view with its own
    // picture is drawn as a cube but still has its angles read here. X and Y tilt the picture and
    // Z becomes the turn about the up axis. In the other branch the three angles form one Euler
    // rotation and the turn is a fixed 180 degrees.
    if (view.ProjectionType == SM::TextureProjectionType::Spherical) {
        orientation = Quaternion::AngleAxis(90.0F, Vector3::up) *
                      Quaternion::AngleAxis(static_cast<float>(angles.X), Vector3::right) *
                      Quaternion::AngleAxis(static_cast<float>(angles.Y), Vector3::forward);
        turn = static_cast<float>(angles.Z);
    } else {
        orientation = Quaternion::Euler(static_cast<float>(angles.X), static_cast<float>(angles.Y),
                                        static_cast<float>(angles.Z));
        turn = 180.0F;
    }
    // The turn stands on the right, so it is applied before the orientation, about the picture's
    // own up axis.
    const Quaternion rotation = orientation * Quaternion::AngleAxis(turn, Vector3::up);
    const TextureProjectionType projection =
        cube ? TextureProjectionType::Cube : TextureProjectionType::Spherical;
    return MakeIdentifier(TextureConfiguration::CreateProjectionMatrixTextureConfiguration(
                              state, projection, CreatePanoramaMatrix(rotation, position)),
                          position, rotation, allowExtremeQuality);
}

// A cube texture whose view has no picture of its own and names another projection than Cube
// matches neither this test nor IsSphericalPanorama, and CreateTextureIdentifier then returns
// null.
bool TextureController::IsCubePanorama(SM::TextureType type, const SM::Panorama& view) {
    return type == SM::TextureType::Cube &&
           (view.PictureFileData.has_value() || view.ProjectionType == SM::TextureProjectionType::Cube);
}

bool TextureController::IsSphericalPanorama(SM::TextureType type, const SM::Panorama& view) {
    return type == SM::TextureType::TwoD && view.ProjectionType == SM::TextureProjectionType::Spherical;
}

std::shared_ptr<engine::Texture> TextureController::GenerateDummyCubemap() {
    return WhiteCubemap(4);
}

// Maps a point p to the negated, rotated offset from the panorama's position: the position goes to
// the origin first, then the rotation applies, and the scale by -1 flips all three axes last. The
// panorama's own position therefore maps to zero.
math::types::Matrix4x4 TextureController::CreatePanoramaMatrix(const math::types::Quaternion& rotation,
                                                               const math::types::Vector3& position) {
    using math::types::Matrix4x4;
    return Matrix4x4::Scale({-1.0F, -1.0F, -1.0F}) * Matrix4x4::Rotate(rotation) *
           Matrix4x4::Translate(-position);
}

// The creating methods end here, so that an identifier's back pointer and its entry in
// `_identifiers` are set together. The registry keeps raw pointers while the caller owns the
// object; the identifier's destructor takes them out again.
std::unique_ptr<TextureIdentifier> TextureController::MakeIdentifier(TextureConfiguration configuration,
                                                                     const math::types::Vector3& position,
                                                                     const math::types::Quaternion& rotation,
                                                                     bool allowExtremeQuality) {
    auto identifier = std::make_unique<TextureIdentifier>(std::move(configuration), position, rotation,
                                                          allowExtremeQuality);
    identifier->_registry = this;
    _identifiers.insert(identifier.get());
    return identifier;
}

// Removes the pointer from every set that may hold it, including the usages of its state, because
// the object is about to be destroyed. If it was the texture's last active use and a level is
// loaded, the texture goes back to its dummy at once, without waiting for the next update.
void TextureController::ForgetIdentifier(TextureIdentifier& identifier) {
    _identifiers.erase(&identifier);
    _changedTextures.erase(&identifier);
    _activeTextures.erase(&identifier);
    if (const auto& state = identifier.Configuration().State) {
        state->Usages().erase(&identifier);
        if (state->Usages().empty() && state->LoadedLodLevel()) {
            ResetTexture(*state);
        }
    }
}

TextureIdentifier::~TextureIdentifier() {
    if (_registry != nullptr) {
        _registry->ForgetIdentifier(*this);
    }
}

// The two Y faces change places, while the X and Z faces keep their names. Any other value throws,
// such as the Undefined that the frames of 2D textures carry.
engine::CubeFace TextureController::ConvertFaceIndexToFace(SM::CubemapFace face) {
    switch (face) {
        case SM::CubemapFace::PositiveX:
            return engine::CubeFace::PositiveX;
        case SM::CubemapFace::NegativeX:
            return engine::CubeFace::NegativeX;
        case SM::CubemapFace::PositiveY:
            return engine::CubeFace::NegativeY;
        case SM::CubemapFace::NegativeY:
            return engine::CubeFace::PositiveY;
        case SM::CubemapFace::PositiveZ:
            return engine::CubeFace::PositiveZ;
        case SM::CubemapFace::NegativeZ:
            return engine::CubeFace::NegativeZ;
        default:
            throw base::ArgumentOutOfRangeError("Cube map face " + std::to_string(static_cast<int>(face)) +
                                                " is out of range.");
    }
}

std::shared_ptr<TextureState> TextureController::GetTextureState(std::int32_t textureId) const {
    auto found = _textureMapping.find(textureId);
    return found == _textureMapping.end() ? nullptr : found->second;
}

// Must be called after Enabled has been changed, as the change has no effect by itself. The
// identifier goes into a set, so several reports before the next update count as one, and the
// value of Enabled at the time of the update decides.
void TextureController::UpdateTextureUsage(TextureIdentifier& identifier) {
    if (!_textureMapping.contains(identifier.TextureId())) {
        throw base::InvalidOperationError("Can't update unknown/removed texture");
    }
    _changedTextures.insert(&identifier);
}

// Just queues the removal: UpdateTextures first has to release the uses of the texture and then
// deletes its data. Textures of the model are refused; a texture counts as custom when at least
// one of its levels has frames in the custom storage.
void TextureController::RemoveTexture(std::int32_t id) {
    auto found = _textureMapping.find(id);
    if (found == _textureMapping.end()) {
        throw base::InvalidOperationError("Can't remove unknown/removed texture");
    }
    const auto& levels = found->second->TextureInfo().LodInfos;
    const bool custom = std::any_of(levels.begin(), levels.end(), [&](const auto& level) {
        return level && _customTextureStorage.contains(level->FileId);
    });
    if (!custom) {
        throw base::InvalidOperationError("Can only remove custom textures");
    }
    _texturesToRemove.insert(id);
    _updateForced = true;
}

// The pointer refers to information held by the texture's state, so callers should not keep it
// beyond the texture's removal. An unknown id gives null.
const SM::TextureInfo* TextureController::GetTextureInfo(std::int32_t textureId) const {
    auto state = GetTextureState(textureId);
    return state ? &state->TextureInfo() : nullptr;
}

// Hands out a copy, so the stored frames remain and the level can be loaded again after it was
// dropped. When the file id is not a custom one, `frames` is left untouched.
bool TextureController::TryGetCustomTexture(std::int32_t fileId, SM::TextureFrameCollection& frames) const {
    auto found = _customTextureStorage.find(fileId);
    if (found == _customTextureStorage.end()) {
        return false;
    }
    frames = found->second;
    return true;
}

// Shows the dummy again and clears the loaded level, which makes the planner see the texture as
// holding no memory.
void TextureController::ResetTexture(TextureState& state) {
    state.UpdateTexture(nullptr, GetDummyTexture(state.TextureInfo().TextureType), std::nullopt);
}

// The allowed side length falls in inverse proportion to the distance, and a flat texture gets
// four times that of a cube. At distance 16 a cube may have 1875 pixels and a 2D texture 7500. The
// lower bound of 0.001 prevents a division by zero and keeps the largest result, about 120
// million, within 32 bits.
std::int32_t TextureController::CalculateMaxAllowedTextureResolution(float distance, bool isCube) {
    const double r = (1.0 / static_cast<double>(std::max(distance, 0.001F))) * 30000.0;
    return static_cast<std::int32_t>(isCube ? r : r * 4.0);
}

// Estimates the bytes of a level as width × height × frames × 4 × 1.333. Where the device needs
// power-of-two sizes, the sides are rounded up first: one frame of 1000 × 512 then counts as 1024
// × 512 and takes 2,795,504 bytes, against 2,729,984 where any size is supported.
std::int64_t TextureController::CalculateRequiredMemory(const SM::TextureLodInfo& level,
                                                        bool anySizeSupported) {
    std::int64_t w = level.Width;
    std::int64_t h = level.Height;
    if (!anySizeSupported) {
        w = RoundToNextPowerOfTwo(w);
        h = RoundToNextPowerOfTwo(h);
    }
    const double bytes = static_cast<double>(w * h * level.FrameCount * 4) * 1.333;
    return static_cast<std::int64_t>(math::RoundHalfEven(bytes));
}

bool TextureController::TextureIdentifierCameraDistanceComparer::operator()(
    const TextureIdentifier* a, const TextureIdentifier* b) const {
    return math::types::Vector3::Distance(a->Position, _cameraPosition) <
           math::types::Vector3::Distance(b->Position, _cameraPosition);
}

// Reduces the active uses to one record per texture, nearest first. The position in the result
// matters, since CalculateLoadableTextures serves the records in this order and passes the index
// on as the priority.
std::vector<TextureController::TextureUsage> TextureController::CalculateDistinctSortedTextures(
    std::vector<TextureIdentifier*> active, const math::types::Vector3& cameraPosition) {
    auto distance = [&](const TextureIdentifier* id) {
        return math::types::Vector3::Distance(id->Position, cameraPosition);
    };
    std::sort(active.begin(), active.end(), TextureIdentifierCameraDistanceComparer{cameraPosition});
    std::vector<TextureUsage> records;
    std::unordered_map<const TextureState*, std::size_t> seen;
    for (TextureIdentifier* id : active) {
        const auto& state = id->Configuration().State;
        const float d = distance(id);
        auto found = seen.find(state.get());
        if (found == seen.end()) {
            seen.emplace(state.get(), records.size());
            records.push_back({state, id->AllowExtremeQuality, d});
            continue;
        }
        TextureUsage& record = records[found->second];
        if (record.AllowExtremeQuality || !id->AllowExtremeQuality) {
            continue;
        }
        // A farther use may allow extreme quality where the nearest does not. The record then
        // gains the permission but keeps its place and the smaller distance: uses at distance 2
        // (normal) and 9 (extreme) give one extreme record at distance 2.
        record = {state, true, std::min(record.NearestDistance, d)};
    }
    return records;
}

// Picks a level for each texture, nearest texture first, and fills both sets with the loads needed
// to get there. Returns the memory of the levels held now that stay or wait for their replacement;
// UpdateTextures adds the difference as loads succeed. Textures for which nothing fits are reset
// here.
std::int64_t TextureController::CalculateLoadableTextures(const std::vector<TextureUsage>& usages,
                                                          ByPriority& byPriority, BySize& bySize,
                                                          std::int64_t textureMemoryLimit) {
    const std::int64_t limit = textureMemoryLimit;
    // Part of the budget is set aside for low-resolution levels, so that near textures can't use
    // up everything and leave distant ones with the dummy. If the limit is no larger than the
    // reserve, the main part is 0 and just low-resolution levels can be chosen.
    std::int64_t reserve = std::min(LowQualityMemoryReserve, limit);
    std::int64_t main = limit - reserve;
    const auto maxSingle =
        static_cast<std::int64_t>(static_cast<float>(limit) * MaxSingleTextureMemoryFactor);
    std::int64_t used = 0;
    const TextureDeviceLimits device = DeviceLimits();
    for (std::size_t i = 0; i < usages.size(); ++i) {
        TextureState& state = *usages[i].TextureState;
        const bool cube = IsCube(state);
        const std::int32_t distanceLimit =
            CalculateMaxAllowedTextureResolution(usages[i].NearestDistance, cube);
        const std::int32_t normal = cube ? NormalQualityCubeResolutionLimit : NormalQuality2DResolutionLimit;
        const std::int32_t low = cube ? LowQualityCubeResolutionLimit : LowQuality2DResolutionLimit;
        const auto& levels = state.TextureInfo().LodInfos;
        std::optional<std::int32_t> chosen;
        std::int64_t chosenMemory = 0;
        // The first level that passes all tests is taken, so the order of the level list decides
        // which one wins.
        for (std::size_t j = 0; j < levels.size(); ++j) {
            if (!levels[j]) {
                continue;
            }
            const SM::TextureLodInfo& level = *levels[j];
            // The device cannot hold it, or it failed a moment ago: not even as the last level.
            if (level.Width > device.MaxTextureSize || level.Height > device.MaxTextureSize ||
                LevelFailedRecently(state.TextureInfo().Id, static_cast<std::int32_t>(j))) {
                continue;
            }
            const std::int64_t memory = CalculateRequiredMemory(level, device.AnySizeSupported);
            const bool isNormal = level.Width <= normal && level.Height <= normal;
            // The last entry of the list is exempt from the quality, single-texture and distance
            // limits, so that a texture has something to fall back on; it still has to fit the
            // budget. The distance limit applies to levels of normal size alone: a larger one,
            // open just to textures that allow extreme quality, is not held back by distance.
            if (j + 1 < levels.size()) {
                if ((!usages[i].AllowExtremeQuality && !isNormal) || memory > maxSingle ||
                    (isNormal && (level.Width > distanceLimit || level.Height > distanceLimit))) {
                    continue;
                }
            }
            // The main part is tried first, and the reserve serves levels within the low limits
            // when main is too small. With 10 MB left in main, a 16 MB level above the low limits
            // is passed over, and a following level of 4 MB is taken, leaving 6 MB.
            if (main - memory >= 0) {
                chosen = static_cast<std::int32_t>(j);
                chosenMemory = memory;
                main -= memory;
                break;
            }
            if (level.Width <= low && level.Height <= low && reserve - memory >= 0) {
                chosen = static_cast<std::int32_t>(j);
                chosenMemory = memory;
                reserve -= memory;
                break;
            }
        }
        const std::optional<std::int32_t>& held = state.LoadedLodLevel();
        if (chosen && held && *chosen == *held) {
            used += chosenMemory;
        } else if (chosen) {
            // The held level stays in memory until its replacement is loaded, so it is counted as
            // used and the load carries just the difference. Going from a 4 MB level to a 16 MB
            // one counts 4 MB now and 12 MB on completion; a step down gives a negative change.
            const std::int64_t heldMemory =
                held && levels[static_cast<std::size_t>(*held)]
                    ? CalculateRequiredMemory(*levels[static_cast<std::size_t>(*held)],
                                              device.AnySizeSupported)
                    : 0;
            const TextureLoadInfo info{usages[i].TextureState, *chosen, chosenMemory - heldMemory,
                                       static_cast<std::int32_t>(i)};
            byPriority.insert(info);
            bySize.insert(info);
            used += heldMemory;
        } else if (held) {
            ResetTexture(state);
        }
    }
    return used;
}

// Asked anew at each decision, so a budget that changes while textures load takes effect at the
// next one. Without a memory controller, or with a limit of zero or less, the fallback applies.
std::int64_t TextureController::TextureMemoryLimit() const {
    if (const core::MemoryController* memory = _services.Memory ? _services.Memory() : nullptr) {
        if (memory->TextureMemoryLimit() > 0) {
            return memory->TextureMemoryLimit();
        }
    }
    return kFallbackTextureMemoryLimit;
}

void TextureController::Update() {
    const IViewCamera* camera = _camera;
    if (camera != nullptr && camera->CameraMoved()) {
        _updateForced = true;
    }
    // A routine that has ended, or can't be asked about because there is no executor, counts as
    // not running, and its handle is dropped.
    const bool running =
        _updateRoutine && _services.Executor != nullptr && _services.Executor->IsRunning(_updateRoutine);
    if (!running) {
        _updateRoutine = {};
    }
    if (!HasPendingChanges()) {
        streaming::ModelStats::SetPanoramaProjectionControllerWorking(running);
        return;
    }
    streaming::ModelStats::SetPanoramaProjectionControllerWorking(true);
    // A running routine is not replaced; it notices pending changes itself and ends. The pause is
    // measured from the start of the last routine, and changes that come too early stay pending
    // for a later call. The flag is cleared before the routine starts, so that a request made
    // while it runs is not wiped out.
    if (!running && core::Time::RealtimeSinceStartup() - _lastUpdateTime > MinimumTimeBetweenUpdates) {
        _updateForced = false;
        _updateRoutine = core::ExecutionController::StartRoutine(UpdateTextures());
    }
}

core::Routine TextureController::UpdateTextures() {
    _lastUpdateTime = core::Time::RealtimeSinceStartup();
    if (_changedTextures.empty() && _activeTextures.empty() && _texturesToRemove.empty()) {
        co_return;
    }
    const IViewCamera* camera = _camera;
    const math::types::Vector3 cameraPosition =
        camera != nullptr ? camera->Position() : math::types::Vector3();
    // Every use of a texture to be removed is queued as changed, so that the loop below releases
    // it in the same way as one that was switched off, even if its owner still has it enabled.
    for (const std::int32_t id : _texturesToRemove) {
        if (auto state = GetTextureState(id)) {
            for (TextureIdentifier* use :
                 std::vector<TextureIdentifier*>(state->Usages().begin(), state->Usages().end())) {
                _changedTextures.insert(use);
            }
        }
    }
    // Collects textures that lost their last use, to be reset after the whole queue is applied. If
    // one use is switched off and another of the same texture switched on in the same pass, the
    // texture keeps its loaded level, whichever comes first.
    std::unordered_set<TextureState*> unused;
    for (TextureIdentifier* id : _changedTextures) {
        TextureState& state = *id->Configuration().State;
        if (id->Enabled && !_texturesToRemove.contains(id->TextureId())) {
            unused.erase(&state);
            state.Usages().insert(id);
            _activeTextures.insert(id);
        } else {
            state.Usages().erase(id);
            _activeTextures.erase(id);
            if (state.Usages().empty()) {
                unused.insert(&state);
            }
        }
    }
    for (TextureState* state : unused) {
        if (state->Usages().empty() && state->LoadedLodLevel()) {
            ResetTexture(*state);
        }
    }
    // The file ids are read from the state, so the map entry has to go last. Identifiers that
    // still exist keep the state alive through their configuration, but UpdateTextureUsage throws
    // for them from here on.
    for (const std::int32_t id : _texturesToRemove) {
        if (auto state = GetTextureState(id)) {
            for (const auto& level : state->TextureInfo().LodInfos) {
                if (level) {
                    _customTextureStorage.erase(level->FileId);
                }
            }
        }
        _textureMapping.erase(id);
        std::erase_if(_failedLevels, [id](const auto& entry) { return entry.first.first == id; });
    }
    // The queues are emptied before the first co_yield, so whatever is in them afterwards was
    // reported while the routine was suspended.
    _changedTextures.clear();
    _texturesToRemove.clear();
    std::vector<TextureIdentifier*> active(_activeTextures.begin(), _activeTextures.end());
    std::size_t levels = 0;
    for (const TextureIdentifier* id : active) {
        levels = std::max(levels, id->Configuration().State->TextureInfo().LodInfos.size());
    }
    if (levels == 0) {
        co_return;
    }

    // From here on the routine works with shared texture states and not with identifiers, which
    // may be destroyed while it is suspended.
    const std::vector<TextureUsage> usages = CalculateDistinctSortedTextures(active, cameraPosition);
    ByPriority byPriority;
    BySize bySize;
    std::int64_t used = CalculateLoadableTextures(usages, byPriority, bySize, TextureMemoryLimit());
    // The jobs share this watcher with the loop, so the time allowed per frame covers them
    // together and not each job separately.
    auto watcher = std::make_shared<core::TimeWatcher>(static_cast<float>(MaxTimePerFrameForDownload));
    std::vector<std::unique_ptr<TextureLoadInfoJob>> jobs;
    while (!byPriority.empty() || !jobs.empty()) {
        for (std::size_t i = 0; i < jobs.size();) {
            if (!jobs[i]->Step()) {
                // A level that could not be loaded leaves the memory of the one held, counted already.
                if (jobs[i]->LoadInfo.Texture->LoadedLodLevel() == jobs[i]->LoadInfo.NewLod) {
                    used += jobs[i]->LoadInfo.MemorySizeChange;
                }
                // The index stays, since the next job has moved into this place.
                jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
            if (!watcher->AnyTimeLeft()) {
                co_yield nullptr;
                watcher->Reset();
            }
        }
        // New changes make the plan out of date, so no further loads start. Those already running
        // are stepped to their end first, and then the routine returns to let Update start a new
        // one.
        if (HasPendingChanges()) {
            if (jobs.empty()) {
                co_return;
            }
            co_yield nullptr;
            watcher->Reset();
            continue;
        }
        while (jobs.size() < MaxConcurrentTextureLoads && !byPriority.empty()) {
            TextureLoadInfo next = *byPriority.begin();
            // Running jobs count with the memory they will add, while the savings of a step down
            // count once it is done. With 90 used, a running load of +8 and a limit of 100, a next
            // load of +5 would reach 103, so the first entry in size order is taken instead.
            std::int64_t planned = used;
            for (const auto& job : jobs) {
                planned += std::max<std::int64_t>(job->LoadInfo.MemorySizeChange, 0);
            }
            if (next.MemorySizeChange + planned > TextureMemoryLimit()) {
                next = *bySize.begin();
            }
            // Both sets must keep the same entries, or a load would be started twice. `next` is a
            // copy because the first erase destroys the element it came from.
            byPriority.erase(next);
            bySize.erase(next);
            jobs.push_back(std::make_unique<TextureLoadInfoJob>(next, watcher, *this));
        }
        // Gives up the frame in every round, so that waiting for downloads doesn't block the
        // program.
        co_yield nullptr;
        watcher->Reset();
    }
}

// Reads the frames of one level, from the custom storage or else by download. The level is passed
// by value because the routine outlives the call that creates it; `frames` and `read` are
// references, so the caller must keep them alive until the routine ends. `read` turns true on
// success alone, and `frames` is not to be used otherwise.
core::Routine TextureController::ReadLevelFrames(SM::TextureLodInfo level, SM::TextureFrameCollection& frames,
                                                 bool& read) const {
    read = false;
    if (TryGetCustomTexture(level.FileId, frames)) {
        read = true;
        co_return;
    }
    const ModelFilePathProvider* paths = _services.Paths.get();
    core::ExecutionController* executor = _services.Executor;
    if (paths == nullptr || executor == nullptr) {
        co_return;
    }
    // The download may outlive this load (when the registry goes first): it writes into bytes of
    // its own and is told to give up.
    auto bytes = std::make_shared<shared::ChunkedData>();
    auto download = std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(paths->GetTextureFilePath(level.FileId)),
        platform::FileDownload::BytesCallback(
            [bytes](shared::ChunkedData data) { *bytes = std::move(data); }));
    // Its destructor runs on every way out, also when the routine is destroyed while suspended in
    // the loop below, and so stops a download nobody waits for any more.
    struct AbortOnExit {
        std::shared_ptr<platform::FileDownload> download;
        ~AbortOnExit() {
            if (!download->IsFinished()) {
                download->SetAbort(true);
            }
        }
    } abortOnExit{download};
    executor->EnqueueJob(download);
    while (!download->IsFinished()) {
        co_yield nullptr;
    }
    if (!*bytes) {
        core::Logger().LogWarning("Texture level " + std::to_string(level.FileId) +
                                  " could not be loaded; the texture keeps what it shows");
        co_return;
    }
    // Damaged data ends in a log entry instead of an exception leaving the routine; `read` stays
    // false and `frames` keeps its value, as it is assigned after the extraction succeeded.
    try {
        frames =
            ZipUtils::Extract<SM::TextureFrameCollection>(std::make_shared<shared::ChunkedStream>(*bytes));
        read = true;
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Texture level could not be read: ") + error.what());
    }
}

// A repeated failure overwrites the time, which starts the waiting period again.
void TextureController::NoteFailedLevel(std::int32_t textureId, std::int32_t lodLevel) {
    _failedLevels[{textureId, lodLevel}] = core::Time::RealtimeSinceStartup();
}

// Keeps the planner from choosing a failing level again at every update; it moves on to the next
// level in the list meanwhile. An entry is not deleted when the delay is over, it just stops
// counting; removing the texture deletes it.
bool TextureController::LevelFailedRecently(std::int32_t textureId, std::int32_t lodLevel) const {
    const auto found = _failedLevels.find({textureId, lodLevel});
    return found != _failedLevels.end() &&
           core::Time::RealtimeSinceStartup() - found->second < FailedLevelRetryDelay;
}

}  // namespace qzr::model::render

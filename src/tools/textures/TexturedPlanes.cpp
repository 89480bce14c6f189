/*
 * Fetches the package's listed PDF drawings and lays them out as grids of textured tiles in the
 * scene. Control runs as a chain of downloads: once the path provider is known the index is read,
 * an accepted name leads to its configuration, a valid configuration leads to the PDF, and the
 * PDF's bytes become tiles that share one renderer. A missing file or a bad configuration ends
 * only its own chain. The callbacks capture the controller, so its lifetime token decides whether
 * a finished download may still answer.
 */
#include "tools/textures/TexturedPlanes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfRenderer.h"
#include "platform/access/FileDownload.h"
#include "platform/access/RequestPath.h"
#include "tools/mapping/PdfProjectionObject.h"

namespace qzr::tools::textures {

namespace {

// A point is 1/72 inch, so a metre holds 72 / 0.0254 of them.
constexpr double kPointsPerMetre = 2834.6458;
constexpr const char* kFolder = "texturedPlanes/";

// A null member counts as missing, while a string such as "big" throws instead of falling back
// silently.
double Number(const core::OrderedJson& object, const char* key, double fallback) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return fallback;
    }
    if (!found->is_number()) {
        throw base::FormatError(std::string("The textured plane's \"") + key + "\" is no number");
    }
    return found->get<double>();
}

math::Vector3D Vector(const core::OrderedJson& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_object()) {
        throw base::FormatError(std::string("The textured plane's \"") + key + "\" is no vector");
    }
    return {Number(*found, "X", 0), Number(*found, "Y", 0), Number(*found, "Z", 0)};
}

// The length in the model is pageMetres * scale, and 0.2 stands for one tile per 5 m: 2 m at 1:50
// is 100 m, so 20 tiles. A page of 0.05 m gives 0.5, which floors to 0 and is raised to one tile.
// The cap of 10000 comes before the cast, since converting a double too large for int32 is
// undefined.
std::int32_t TileCount(double pageMetres, double scale) {
    const double count = std::floor(pageMetres * scale * 0.2);
    return count >= 1.0 ? static_cast<std::int32_t>(std::min(count, 1.0e4)) : 1;
}

// A UTF-8 byte-order mark would otherwise stick to the first index line and become part of its
// file name.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return text;
}

std::string Trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r\n\f\v");
    return std::string(line.substr(first, last - first + 1));
}

}  // namespace

PdfProjectionConfig PdfProjectionConfig::Parse(std::string_view json) {
    if (json.starts_with("\xEF\xBB\xBF")) {
        json.remove_prefix(3);
    }
    // With exceptions turned off the parser returns a discarded value for malformed text, so the
    // caller gets a FormatError and not the parser's own exception type.
    const core::OrderedJson document = core::OrderedJson::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        throw base::FormatError("The textured plane's configuration is no JSON object");
    }
    PdfProjectionConfig config;
    const math::Vector3D origin2d = Vector(document, "Origin2d");
    const math::Vector3D viewPort = Vector(document, "ViewPort2d");
    config.Origin2d = {origin2d.X, origin2d.Y};
    config.ViewPort2d = {viewPort.X, viewPort.Y};
    config.Origin3d = Vector(document, "Origin3d");
    config.Scale = Number(document, "Scale", 1.0);
    config.Rotation = Vector(document, "Rotation");
    // Written as !(x > 0) so that NaN is refused as well, which x <= 0 would let through. The
    // finite product keeps infinities out of the tile arithmetic.
    if (!(config.Scale > 0) || !(config.ViewPort2d.X > 0) || !(config.ViewPort2d.Y > 0) ||
        !std::isfinite(config.Scale * config.ViewPort2d.X * config.ViewPort2d.Y)) {
        throw base::FormatError("The textured plane's scale and view port must be positive");
    }
    return config;
}

std::vector<PdfPlaneTile> LayOutPdfPlaneTiles(const PdfProjectionConfig& config) {
    const double s = config.Scale;
    const std::int32_t columns = TileCount(config.ViewPort2d.X, s);
    const std::int32_t rows = TileCount(config.ViewPort2d.Y, s);
    if (static_cast<std::int64_t>(columns) * rows > MaxTiles) {
        throw base::FormatError("The textured plane would take " + std::to_string(columns) + " by " +
                                std::to_string(rows) + " tiles, more than " + std::to_string(MaxTiles));
    }
    // The page is divided evenly, so tiles stretch to fill it: a width of 0.23 m at 1:50 is 11.5 m
    // in the model and gives 2 tiles of 5.75 m.
    const double w = config.ViewPort2d.X / columns;
    const double h = config.ViewPort2d.Y / rows;
    const math::Matrix4D rotation(math::Helper::ToRad(config.Rotation.X),
                                  math::Helper::ToRad(config.Rotation.Y),
                                  math::Helper::ToRad(config.Rotation.Z), 0, 0, 0);
    // The unit square lies in its own X-Y plane: a quarter turn about up lays its X along the page's x.
    const math::types::Vector3 angles = math::Extensions::ToSceneCameraRotation(config.Rotation);
    std::vector<PdfPlaneTile> tiles;
    tiles.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (std::int32_t c = 0; c < columns; ++c) {
        for (std::int32_t r = 0; r < rows; ++r) {
            PdfPlaneTile tile;
            tile.CropBox = math::types::Rect(
                static_cast<float>((w * c + config.Origin2d.X) * kPointsPerMetre),
                static_cast<float>((h * r + config.Origin2d.Y) * kPointsPerMetre),
                static_cast<float>(w * kPointsPerMetre), static_cast<float>(h * kPointsPerMetre));
            tile.SceneEulerAngles = angles;
            tile.LocalScale = {static_cast<float>(-w * s), static_cast<float>(h * s), 1.0F};
            // The page's x runs along engineering Y, its y along engineering Z.
            const math::Vector3D local(0, w * (c + 0.5) * s, h * (r + 0.5) * s);
            // The local point is the tile's centre seen from the shown rectangle's corner, so the
            // rotation turns the whole grid about Origin3d. With 0.1 m tiles at 1:50, column 0 and
            // row 1 give (0, 2.5, 7.5) before the rotation.
            tile.ScenePosition =
                math::Extensions::ToSmallSceneCoordinates(config.Origin3d + rotation.Rotate(local));
            tiles.push_back(tile);
        }
    }
    return tiles;
}

std::int32_t TexturedPlaneResolution(double scale, float distance) {
    // For scale 50 the base is 16 dpi (50 / 3 cut down) and the target at 1 m is 2000. At 10 m the
    // target is 200; 200 / 16 is 12.5, which rounds to the even 12, so the result is 192.
    const double base = scale / 30.0;
    // A scale below 3 would give no resolution at all: such a drawing renders at 1 dpi and up.
    const std::int32_t dpi0 = std::max(1, static_cast<std::int32_t>(std::min(base * 10.0, 1.0e6)));
    double a = base * 1200.0;
    if (distance > 1.0F) {
        a /= distance;
    }
    const double factor = math::RoundHalfEven(a / dpi0);
    const double dpi = std::min(static_cast<double>(dpi0) * factor, 1.0e6);
    // Far away the factor can round to 0, and the base resolution then takes over.
    return std::max(dpi0, static_cast<std::int32_t>(dpi));
}

std::int32_t MaximumTileResolution(const math::types::Rect& cropBox) {
    const double side =
        std::max({1.0, static_cast<double>(cropBox.width), static_cast<double>(cropBox.height)});
    const double area =
        std::max(1.0, static_cast<double>(cropBox.width) * static_cast<double>(cropBox.height));
    // Points are 1/72 inch: a side of p points at d dpi is p · d / 72 pixels.
    const double bySide = pid::PdfDocument::MaxSide * 72.0 / side;
    // Pixels grow with the square of the dpi, hence the square root.
    const double byArea = std::sqrt(static_cast<double>(pid::PdfDocument::MaxPixels) / area) * 72.0;
    return std::max(1, static_cast<std::int32_t>(std::floor(std::min(bySide, byArea))));
}

// The name is appended to the folder's path as it stands, so a separator, a colon or ".." could
// make it point elsewhere. The test for ".." is a plain search, so "a..b.pdf" is refused too.
bool IsPlaneFileName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name.find(':') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

PdfProjectionController::PdfProjectionController(core::ExecutionController* executor,
                                                 RendererFactory makeRenderer)
    : _executor(executor), _makeRenderer(std::move(makeRenderer)) {
    if (!_makeRenderer) {
        _makeRenderer = [](std::shared_ptr<const std::vector<std::uint8_t>> pdf) {
            return std::make_shared<pid::PdfRenderer>(std::move(pdf), "textured plane");
        };
    }
}

// Ends the lifetime here as well, so that pending downloads also fall silent when the controller
// goes without OnDestroy.
PdfProjectionController::~PdfProjectionController() {
    _lifetime.End();
}

void PdfProjectionController::Start() {
    core::InitializationObserver::Observe<model::ModelFilePathProvider>(
        [this](model::ModelFilePathProvider* paths) {
            // Set before LoadFile, which answers with no bytes while the paths are null.
            _paths = paths;
            LoadFile(IndexFile, [this](auto bytes) { HandleListData(std::move(bytes)); });
        },
        _lifetime.Token());
}

void PdfProjectionController::OnDestroy() {
    _lifetime.End();
}

void PdfProjectionController::LoadFile(const std::string& relativePath, DataCallback callback) {
    // The callback runs inside this call, so callers must not count on it coming later.
    if (_paths == nullptr || _executor == nullptr) {
        callback(std::nullopt);
        return;
    }
    core::ExecutionController::StartRoutine(Download(relativePath, std::move(callback)));
}

// The parameters are taken by value because the coroutine frame has to keep them across co_yield,
// when the string behind LoadFile's reference may be gone.
core::Routine PdfProjectionController::Download(std::string relativePath, DataCallback callback) {
    // The routine may outlive the controller: it answers only while the controller lives.
    const core::OwnerToken owner = _lifetime.Token();
    auto download = std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(
            _paths->AsOptionalConfig(_paths->GetDataPath() + kFolder + relativePath)),
        platform::FileDownload::BytesCallback(nullptr));
    _executor->EnqueueJob(download);
    while (!download->IsFinished()) {
        if (owner.expired()) {
            download->SetAbort(true);
            co_return;
        }
        co_yield nullptr;
    }
    // The owner can expire just as the download finishes, and the loop then ends without reaching
    // the check inside it.
    if (owner.expired()) {
        co_return;
    }
    const shared::ChunkedData& data = download->Result();
    if (!data) {
        callback(std::nullopt);
        co_return;
    }
    callback(data->ToArray());
}

void PdfProjectionController::HandleListData(std::optional<std::vector<std::uint8_t>> bytes) {
    if (!bytes) {
        return;
    }
    const std::string text = Text(*bytes);
    std::size_t start = 0;
    while (start <= text.size()) {
        // On a last line without a newline, find returns npos and min turns that into the text's
        // end; start then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string name = Trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (name.empty()) {
            continue;
        }
        if (!IsPlaneFileName(name)) {
            core::Logger().LogWarning("Textured plane \"" + name +
                                      "\" is refused: the index may name files of its own folder only");
            continue;
        }
        // "plan.pdf" leads to "plan.json". The ending is matched in lower case only, so "plan.PDF"
        // leads to "plan.PDF.json".
        const std::string config =
            (name.size() > 4 && name.ends_with(".pdf") ? name.substr(0, name.size() - 4) : name) + ".json";
        // The name is captured by value, since this local is gone when a later download answers.
        LoadFile(config, [this, name](auto data) { HandleConfigData(std::move(data), name); });
    }
}

void PdfProjectionController::HandleConfigData(std::optional<std::vector<std::uint8_t>> bytes,
                                               const std::string& pdfName) {
    if (!bytes) {
        return;
    }
    PdfProjectionConfig config;
    try {
        config = PdfProjectionConfig::Parse(Text(*bytes));
    } catch (const base::Error& error) {
        core::Logger().LogWarning("Textured plane " + pdfName + ": " + error.what());
        return;
    }
    LoadFile(pdfName, [this, config](auto data) { HandlePdfData(std::move(data), config); });
}

void PdfProjectionController::HandlePdfData(std::optional<std::vector<std::uint8_t>> bytes,
                                            const PdfProjectionConfig& config) {
    if (!bytes) {
        return;
    }
    // The bytes are moved, not copied, into a shared vector, and one renderer on it serves the
    // PDF's whole grid.
    const std::shared_ptr<pid::IPdfRenderer> renderer =
        _makeRenderer(std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)));
    std::vector<PdfPlaneTile> tiles;
    try {
        tiles = LayOutPdfPlaneTiles(config);
    } catch (const base::FormatError& error) {
        core::Logger().LogWarning(error.what());
        return;
    }
    for (const PdfPlaneTile& tile : tiles) {
        engine::SceneObject* plane = PdfProjectionObject::CreatePlane("TexturedPlaneTile", _quad);
        plane->transform().SetParent(&transform(), false);
        auto* projection = plane->AddComponent<PdfProjectionObject>();
        projection->Initialize(renderer, tile.CropBox, config.Scale);
        // The cap is worked out per tile because it depends on the crop box, and it limits what
        // the distance rule may ask for close to the camera.
        projection->SetResolutionRule(TexturedPlaneResolution, 1, MaximumTileResolution(tile.CropBox));
        plane->transform().setEulerAngles(tile.SceneEulerAngles);
        plane->transform().setLocalScale(tile.LocalScale);
        plane->transform().setPosition(tile.ScenePosition);
        _tiles.push_back(plane);
    }
}

}  // namespace qzr::tools::textures

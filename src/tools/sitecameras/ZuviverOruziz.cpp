/*
 * Lays a fetched picture over the loaded model and controls its opacity and release. OverlayImage
 * checks the address against the allowed origins, waits for the download, registers the bytes as a
 * texture, builds an overlay sphere around it and waits until the camera has arrived. The routine
 * is suspended during both waits, and the model may go meanwhile, so controller and registry are
 * looked up or tested again afterwards. Failures after the texture is registered pass through one
 * clean-up step. ReleaseImage and SetImageOpacity work on whichever overlay is active and fail
 * when there is none.
 */
#include "tools/sitecameras/ZuviverOruziz.h"

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/Ascii.h"
#include "model/render/TextureConfiguration.h"
#include "model/render/TextureController.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/uri/Loopback.h"
#include "shared/uri/Uri.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/sitecameras/ZuviverOruzizOverlayProjectionSphere.h"

namespace qzr::tools::zuviveroruziz {

namespace {

constexpr const char* DownloadFailed = "Texture download failed: ";

// "scheme://host[:port]" of an address that may be fetched at all: https, or http to this machine.
std::optional<std::string> OriginOf(std::string_view text) {
    // Both the requested address and the setting's entries pass through here, so they are compared
    // in the same form. Path and query are dropped: an entry that carries a path allows its whole
    // origin.
    const std::optional<shared::Uri> uri = shared::Uri::TryParse(base::Ascii::Trim(text));
    if (!uri || uri->Host().empty()) {
        return std::nullopt;
    }
    const bool secure = uri->Scheme() == "https";
    if (!secure && !(uri->Scheme() == "http" && shared::IsLoopbackHost(uri->Host()))) {
        return std::nullopt;
    }
    std::string origin = uri->Scheme() + "://" + uri->Host();
    // A negative port adds nothing, while 8443 adds ":8443".
    if (uri->Port() >= 0) {
        origin += ":" + std::to_string(uri->Port());
    }
    return origin;
}

// Splits the setting at blanks, commas and semicolons. An entry that OriginOf turns down is
// skipped without an error, so one bad entry does not spoil the others.
std::vector<std::string> AllowedOrigins(std::string_view setting) {
    std::vector<std::string> origins;
    std::string entry;
    const auto flush = [&] {
        if (auto origin = OriginOf(entry)) {
            origins.push_back(std::move(*origin));
        }
        entry.clear();
    };
    for (const char c : setting) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ';') {
            flush();
        } else {
            entry += c;
        }
    }
    // The last entry has no separator after it and would be lost without this call.
    flush();
    return origins;
}

}  // namespace

ZuviverOruziz::ZuviverOruziz(Services services) : _services(std::move(services)) {}

std::optional<std::string> ZuviverOruziz::RefusalOf(const std::string& address,
                                                    std::string_view allowedAddresses) {
    const std::optional<std::string> origin = OriginOf(address);
    if (!origin) {
        return "the address " + address + " is no https address, nor one of this computer";
    }
    // The whole origin must be equal: an entry with port 8080 does not cover port 8081, nor does
    // http cover https on the same host. With an empty list the loop finds nothing and the address
    // is refused.
    for (const std::string& allowed : AllowedOrigins(allowedAddresses)) {
        if (allowed == *origin) {
            return std::nullopt;
        }
    }
    return "the address " + address + " is not among the origins of the setting " +
           std::string(AllowedAddressesSetting);
}

ProjectionSphereController* ZuviverOruziz::Controller() {
    // The remembered reference yields null once its controller is gone, which leads to a fresh
    // lookup. A failed lookup is not final: the next call asks again.
    if (ProjectionSphereController* remembered = _controller.Get()) {
        return remembered;
    }
    _controller = _services.Spheres ? _services.Spheres() : nullptr;
    return _controller.Get();
}

ProjectionSphereController& ZuviverOruziz::RequireController() {
    ProjectionSphereController* controller = Controller();
    if (controller == nullptr) {
        throw std::runtime_error("Image overlays are not available before a model is loaded");
    }
    return *controller;
}

ZuviverOruzizOverlayProjectionSphere* ZuviverOruziz::ActiveSphere() {
    ProjectionSphereController* controller = Controller();
    // dynamic_cast turns both no active sphere and a sphere of another kind into nullptr, so
    // callers need a single test.
    return controller != nullptr
               ? dynamic_cast<ZuviverOruzizOverlayProjectionSphere*>(controller->ActiveSphere())
               : nullptr;
}

void ZuviverOruziz::CheckForActiveOverlay() {
    if (ActiveSphere() == nullptr) {
        throw std::runtime_error("There is no image overlay active");
    }
}

void ZuviverOruziz::ReleaseImage() {
    // Checked first so that a sphere of another kind, entered by other means, is not left by this
    // call.
    CheckForActiveOverlay();
    RequireController().ExitActiveSphere();
}

void ZuviverOruziz::SetImageOpacity(double opacity) {
    CheckForActiveOverlay();
    // NaN compares false with every bound, so a range check cannot be relied on to catch it.
    if (std::isnan(opacity)) {
        throw std::runtime_error("The opacity of the image overlay must be a number from 0 to 1");
    }
    ProjectionSphereController& controller = RequireController();
    // The controller counts in percent: 0.25 becomes 25 here, and 25 / 100 gives the sphere an
    // alpha of 0.25 below.
    controller.ChangeOpacity(static_cast<float>(opacity * 100.0));
    // A new sphere starts half transparent while the controller may already stand at the value asked
    // for, which then changes no sphere: the overlay takes it all the same.
    ActiveSphere()->SetAlpha(controller.Opacity() / 100.0F);
}

// `overlay` is taken by value because the routine is suspended and resumed; a reference could
// outlive the caller's object.
core::Routine ZuviverOruziz::OverlayImage(Overlay overlay) {
    RequireController();
    // Without an AllowedAddresses service the setting counts as empty, which refuses every
    // address. This happens before a request is made.
    if (const std::optional<std::string> refusal = RefusalOf(
            overlay.Address, _services.AllowedAddresses ? _services.AllowedAddresses() : std::string())) {
        throw std::runtime_error(DownloadFailed + *refusal);
    }
    platform::IFileDownloaderFactory* factory = _services.Downloaders ? _services.Downloaders() : nullptr;
    if (factory == nullptr) {
        // The std::string is needed here: two C strings cannot be joined with +.
        throw std::runtime_error(std::string(DownloadFailed) +
                                 "nothing can be fetched before a model is loaded");
    }
    auto options = std::make_shared<platform::HttpRequestOptions>();
    // Where a redirect points is not on the allowed list.
    options->FollowRedirects = false;
    // A picture larger than the limit stops as its bytes arrive, before it fills the memory.
    options->MaximumBytes = MaximumPictureBytes;
    auto path = std::make_shared<platform::RequestPath>(overlay.Address, options);
    path->ShowErrorInStatus = false;
    const std::shared_ptr<platform::IFileDownloader> downloader = factory->Create();
    downloader->Init(path);
    platform::IFileDownloader* request = downloader.get();
    // The lambda holds a plain pointer; `downloader`, kept in the suspended routine, keeps the
    // object alive during the wait.
    co_yield core::WaitUntil{[request] { return request->IsDone(); }};
    // Tested before the error message, so that a redirect is reported as such and not with the
    // downloader's general error.
    if (downloader->ResponseCode() >= 300 && downloader->ResponseCode() < 400) {
        throw std::runtime_error(DownloadFailed + overlay.Address +
                                 " answered with a redirect, which is not followed");
    }
    if (const std::optional<std::string> error = downloader->ErrorMessage();
        error && !base::Ascii::Trim(*error).empty()) {
        throw std::runtime_error(DownloadFailed + *error);
    }
    const shared::ChunkedData data = downloader->Buffer();
    if (!data || data->Length == 0) {
        throw std::runtime_error(DownloadFailed + overlay.Address + " sent no picture");
    }
    // Checks the finished data as well as the limit given to the request. Exactly 64 MiB still
    // passes, and the shift by 20 turns the byte limit into the 64 of the message.
    if (data->Length > MaximumPictureBytes) {
        throw std::runtime_error(DownloadFailed + overlay.Address + " sent more than " +
                                 std::to_string(MaximumPictureBytes >> 20) + " MiB");
    }
    // Fetched only now because the model may have been unloaded or replaced during the download.
    const engine::Ref<model::render::TextureController> textures(_services.Textures ? _services.Textures()
                                                                                    : nullptr);
    ProjectionSphereController* spheres = Controller();
    if (textures.Get() == nullptr || spheres == nullptr) {
        throw std::runtime_error("Image overlays are not available before a model is loaded");
    }
    std::int32_t textureId = 0;
    try {
        // A failure here has left no texture id to give back, so it stays outside the clean-up
        // below. Once this succeeds, every failing path has to call removeAgain.
        textureId = textures->Add2DTexture(data->ToArray());
    } catch (const std::exception& error) {
        throw std::runtime_error("The picture at " + overlay.Address + " cannot be shown: " + error.what());
    }
    engine::Ref<ZuviverOruzizOverlayProjectionSphere> sphere;
    // Undoes whatever exists so far. `sphere` is captured by reference and is empty until one is
    // made, so the same lambda serves a failure before and after that point. Errors from
    // RemoveTexture are swallowed so that they do not replace the one being reported.
    const auto removeAgain = [&] {
        if (ZuviverOruzizOverlayProjectionSphere* made = sphere.Get();
            made != nullptr && Controller() != nullptr) {
            Controller()->RemoveProjectionSphere(made);
        }
        // Gone with the model, or taken by the sphere with it.
        if (model::render::TextureController* registry = textures.Get()) {
            try {
                registry->RemoveTexture(textureId);
            } catch (const std::exception&) {
            }
        }
    };
    try {
        const model::SerializationModel::TextureInfo* info = textures->GetTextureInfo(textureId);
        // The height is the divisor of the aspect ratio, so zero must be ruled out first. A
        // picture of 1920 by 1080 gives about 1.78.
        if (info == nullptr || info->LodInfos.empty() || info->LodInfos.front() == nullptr ||
            info->LodInfos.front()->Height <= 0) {
            throw std::runtime_error("The picture at " + overlay.Address + " has no size");
        }
        const float aspect = static_cast<float>(info->LodInfos.front()->Width) /
                             static_cast<float>(info->LodInfos.front()->Height);
        std::unique_ptr<model::render::TextureIdentifier> identifier = textures->CreateTextureIdentifier(
            textureId, overlay.Position.ToVector3(),
            math::types::Quaternion::Inverse(overlay.Rotation.ToQuaternion()),
            overlay.FieldOfView * 0.017453292F, aspect);
        if (!identifier) {
            throw std::runtime_error("The picture at " + overlay.Address + " cannot be projected");
        }
        sphere = AddZuviverOruzizImageOverlaySphere(*spheres, std::move(identifier), overlay.Position,
                                                    overlay.Rotation, overlay.KeepCameraOrientation);
        spheres->SetActiveSphere(sphere.Get(), false, false);
    } catch (...) {
        removeAgain();
        // Rethrows the original exception, so the caller sees the real cause and not the clean-up.
        throw;
    }
    // The answer waits until the camera has flown in and the overlay shows.
    ProjectionSphereController* controller = spheres;
    const engine::Ref<ProjectionSphereController> alive(spheres);
    // `alive` is tested before the plain pointer is used, so a controller that goes in mid-flight
    // ends the wait instead of being read.
    co_yield core::WaitUntil{
        [&alive, controller] { return alive.Get() == nullptr || !controller->Moving(); }};
    // The wait also ends when the flight was broken off, so arrival must be proved: the controller
    // and the sphere still exist, and this sphere is the active one. Otherwise the texture and any
    // remaining sphere are removed.
    if (alive.Get() == nullptr || sphere.Get() == nullptr || alive.Get()->ActiveSphere() != sphere.Get()) {
        removeAgain();
        throw std::runtime_error("The image overlay of " + overlay.Address + " was left before it showed");
    }
}

}  // namespace qzr::tools::zuviveroruziz

#pragma once

// The client of the site-camera service for the loaded model: it reads the package's site-camera file,
// has a sphere made for every camera named there, logs the user in to the service on demand and offers
// routines that fetch the project, the days with images of a camera, the images of a day and one image.
// It keeps the date the user is looking at and the login state, and lets the command API read and replace
// camera definitions. Main thread only.
//
// The routines run one step a frame and deliver into the caller's variable; one that ends with nothing
// delivered has failed (not logged in, login refused or cancelled, request failed, empty answer).
//
// The password typed in the login dialog goes only to the service's login address (https, or plain http
// to this machine, and never on through a redirect) and is kept in memory for silent logins later; it is
// never logged. The access token of a login goes only with requests below the login address's folder.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "tools/sitecameras/SiteCameraRecords.h"

namespace qzr::platform {
class IBasicAuthenticationDialog;
class IFileDownloader;
class IFileDownloaderFactory;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::tools::zuviveroruziz {

class Controller final : public engine::Component {
public:
    // Posts the user name and password to authUrl + "/authorize" and keeps the answer's token.
    using LoginGrant =
        std::function<core::Routine(std::string authUrl, std::string userName, std::string password)>;
    // Opens the login dialog with empty fields and no remember option; null when none can be shown.
    using DialogFactory = std::function<std::shared_ptr<platform::IBasicAuthenticationDialog>()>;
    // Makes the sphere of one camera; an error says why it could not.
    using SphereFactory = std::function<void(const CameraDefinition& camera, Controller& controller)>;
    // Fetches the package's site-camera file; none when it is missing.
    using ConfigurationSource = std::function<core::Routine(std::optional<std::string>& text)>;

    struct Services {
        std::shared_ptr<platform::IFileDownloaderFactory> Downloaders;
        LoginGrant Login;
        DialogFactory Dialogs;
        SphereFactory AddSphere;
        ConfigurationSource ReadConfiguration;
        // The executor that runs the logins (none: a finished login is not told from a running one).
        const core::ExecutionController* Executor = nullptr;
    };

    explicit Controller(Services services);
    ~Controller() override;

    core::Event<DateTime> OnActiveDateChanged;
    core::Event<bool> OnLoggedInChanged;
    core::Event<const CameraDefinition&> OnCameraDefinitionChanged;

    DateTime ActiveDate() const { return _activeDate; }
    void SetActiveDate(DateTime value);
    bool IsLoggedIn() const { return _isLoggedIn; }
    const std::optional<zuviveroruziz::Configuration>& Configuration() const { return _configuration; }

    // Reads the configuration's text and makes the cameras' spheres; registers the controller when at
    // least one sphere was made. An error or a missing address is logged and leaves the feature off.
    void LoadConfiguration(const std::string& text);

    std::optional<CameraDefinition> GetCameraDefinition(std::int32_t cameraId) const;
    // Raises base::ArgumentError "Cannot find camera with id N" for an unknown camera.
    void UpdateCameraDefinition(const CameraDefinition& definition);

    // Starts a login: silently with the credentials of the last successful login, else in the dialog.
    void TryLogin();

    core::Routine GetProjectInformation(std::optional<ProjectInformation>& result);
    core::Routine GetCameraDates(std::int32_t cameraId, std::optional<CameraImageDates>& result);
    // The images of the day of `date`, in the service's order.
    core::Routine GetCameraImages(std::int32_t cameraId, DateTime date,
                                  std::vector<ImageDescription>& result);
    core::Routine GetCameraImage(std::int32_t cameraId, std::string imageName,
                                 std::optional<std::vector<std::uint8_t>>& result);

    // Drops one trailing "/".
    static std::string RemoveLastSlash(std::string url);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine StartUp();
    core::Routine Authenticate(std::function<void(bool)> resultCallback);
    core::Routine TryLogin(std::function<void(bool)> resultCallback, std::string userName,
                           std::string password);
    // Runs a GET of ApiUrl + path, logging in once after an answer 401; calls `resultAction` with a
    // downloader that succeeded.
    core::Routine SendApiRequest(std::string path,
                                 std::function<void(const platform::IFileDownloader&)> resultAction);
    std::shared_ptr<platform::IFileDownloader> Get(const std::string& url) const;
    void SetLoggedIn(bool value);
    std::string CameraPath(std::int32_t cameraId) const;

    Services _services;
    DateTime _activeDate;
    bool _isLoggedIn = false;
    std::optional<zuviveroruziz::Configuration> _configuration;
    std::optional<std::string> _userName;
    std::optional<std::string> _password;
    // A login that runs: a second one waits for it instead of opening another dialog.
    bool _loginRunning = false;
    bool _registered = false;
    std::vector<core::RoutineHandle> _routines;
    core::Lifetime _lifetime;
};

// A new lens and pose for a configured camera, as the command API gives them: engineering position, and the
// rotation's x, y and z taken as roll, pitch and yaw. The camera keeps its number and image size. Without
// a controller the error is "ZuviverOruziz is not available"; an unknown camera "Cannot find camera with id
// N".
void SetCameraView(Controller* controller, std::int32_t cameraId, float fieldOfView, double x, double y,
                   double z, float rotationX, float rotationY, float rotationZ);

}  // namespace qzr::tools::zuviveroruziz

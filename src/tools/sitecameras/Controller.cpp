/*
 * Loads the site cameras from a configuration text, makes a projection sphere for each, and
 * fetches their dates and photos over HTTP. The fetching methods are routines that build a path,
 * hand it to SendApiRequest and parse the answer into a result owned by the caller, which stays
 * untouched on failure. A 401 answer leads through Authenticate and one repeat of the request. The
 * configuration must be loaded before requests are made, as it holds the service addresses and the
 * project id. Each routine that touches members after a wait first checks a token of `_lifetime`,
 * since the controller may have ended meanwhile.
 */
#include "tools/sitecameras/Controller.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Extensions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/IBasicAuthenticationDialog.h"

namespace qzr::tools::zuviveroruziz {

namespace {

constexpr const char* AccountPath = "/api/1.0/account";

// Missing, empty and whitespace-only texts all count as blank. The lambda takes an unsigned char
// because std::isspace is undefined for negative values.
bool Blank(const std::optional<std::string>& text) {
    return !text ||
           std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Waits, one frame at a time, until the downloader is done.
core::Routine WaitFor(const platform::IFileDownloader& downloader) {
    while (!downloader.IsDone()) {
        // The condition keeps a bare pointer, so the caller must hold the downloader until this
        // routine ends. The callers here do so with a shared_ptr local to their own routine.
        co_yield core::WaitUntil{[d = &downloader] { return d->IsDone(); }};
    }
}

}  // namespace

// The start date is now, cut to whole seconds: 12:00:00.7 becomes 12:00:00.
Controller::Controller(Services services)
    : _services(std::move(services)),
      _activeDate(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now())) {}

// Does the part of OnDestroy that still matters if that never ran. `_registered` keeps the
// instance from being unregistered twice.
Controller::~Controller() {
    _lifetime.End();
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<Controller>(this);
    }
}

void Controller::Start() {
    if (_services.ReadConfiguration) {
        _routines.push_back(core::ExecutionController::StartRoutine(StartUp()));
    }
}

// Ends the lifetime before stopping the routines, so that code still run on their behalf finds its
// token expired and leaves the members alone.
void Controller::OnDestroy() {
    _lifetime.End();
    for (const auto& routine : _routines) {
        core::ExecutionController::StopRoutine(routine);
    }
    _routines.clear();
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<Controller>(this);
        _registered = false;
    }
}

core::Routine Controller::StartUp() {
    std::optional<std::string> text;
    // The reading routine fills `text` by reference. That works because the local lives in this
    // routine's frame while it is suspended.
    co_yield _services.ReadConfiguration(text);
    // No file: the package has no site cameras.
    if (text) {
        LoadConfiguration(*text);
    }
}

// Replaces the configuration only after the text has parsed and both addresses are present; on an
// error the earlier one stays in force. The later code dereferences ApiUrl and AuthUrl unchecked
// and relies on this.
void Controller::LoadConfiguration(const std::string& text) {
    zuviveroruziz::Configuration configuration;
    try {
        configuration = ParseConfiguration(text);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Data/zuviveroruziz.json: ") + error.what());
        return;
    }
    if (!configuration.ApiUrl) {
        core::Logger().LogError("ApiUrl is not set");
        return;
    }
    if (!configuration.AuthUrl) {
        core::Logger().LogError("AuthUrl is not set");
        return;
    }
    // The request paths begin with a slash, so one at the end of the address would be doubled.
    configuration.ApiUrl = RemoveLastSlash(*configuration.ApiUrl);
    configuration.AuthUrl = RemoveLastSlash(*configuration.AuthUrl);
    _configuration = std::move(configuration);
    if (!_configuration->Cameras) {
        return;
    }
    int added = 0;
    // A copy: making a sphere may read the definitions back.
    const std::vector<CameraDefinition> cameras = *_configuration->Cameras;
    for (const CameraDefinition& camera : cameras) {
        // Caught per camera, so one that fails is logged and the rest still get their spheres.
        try {
            if (!_services.AddSphere) {
                throw base::InvalidOperationError("there is no projection sphere controller");
            }
            _services.AddSphere(camera, *this);
            ++added;
        } catch (const std::exception& error) {
            core::Logger().LogError("Error loading camera " + std::to_string(camera.Id) +
                                    " from configuration");
            core::Logger().LogError(error.what());
        }
    }
    // The instance can be located once at least one sphere exists. The flag prevents a second
    // registration when another configuration is loaded.
    if (added > 0 && !_registered) {
        _registered = true;
        core::InstanceLocator::RegisterInstance<Controller>(this, false);
    }
}

void Controller::SetActiveDate(DateTime value) {
    if (value == _activeDate) {
        return;
    }
    // Stored before the notification, so a handler that reads the date back gets the new one.
    // Setting an equal date notifies nobody.
    _activeDate = value;
    OnActiveDateChanged(value);
}

void Controller::SetLoggedIn(bool value) {
    if (value == _isLoggedIn) {
        return;
    }
    _isLoggedIn = value;
    OnLoggedInChanged(value);
}

// Returns a copy of the first camera with this id, so changing it has no effect until it is passed
// to UpdateCameraDefinition.
std::optional<CameraDefinition> Controller::GetCameraDefinition(std::int32_t cameraId) const {
    if (!_configuration || !_configuration->Cameras) {
        return std::nullopt;
    }
    for (const CameraDefinition& camera : *_configuration->Cameras) {
        if (camera.Id == cameraId) {
            return camera;
        }
    }
    return std::nullopt;
}

void Controller::UpdateCameraDefinition(const CameraDefinition& definition) {
    if (_configuration && _configuration->Cameras) {
        for (CameraDefinition& camera : *_configuration->Cameras) {
            if (camera.Id == definition.Id) {
                camera = definition;
                // Notifies with a separate copy and returns straight after, so the loop never goes
                // on over a list that a handler may have replaced.
                const CameraDefinition changed = definition;
                OnCameraDefinitionChanged(changed);
                return;
            }
        }
    }
    throw base::ArgumentError("Cannot find camera with id " + std::to_string(definition.Id));
}

// Takes off a single slash: "host/a/" becomes "host/a", but "host/a//" becomes "host/a/".
std::string Controller::RemoveLastSlash(std::string url) {
    if (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

void Controller::TryLogin() {
    // Drops the handles of finished routines first, or the list would grow with each login.
    std::erase_if(_routines, [executor = _services.Executor](const core::RoutineHandle& routine) {
        return executor == nullptr || !executor->IsRunning(routine);
    });
    _routines.push_back(core::ExecutionController::StartRoutine(Authenticate([](bool) {})));
}

// Tries the kept name and password first, then asks through the dialog until a login succeeds or
// the user cancels. The callback gets the outcome, but is not called if the controller ends
// meanwhile.
core::Routine Controller::Authenticate(std::function<void(bool)> resultCallback) {
    const core::OwnerToken owner = _lifetime.Token();
    // One login at a time: a second waits for the first and takes its outcome.
    if (_loginRunning) {
        while (_loginRunning) {
            co_yield nullptr;
            if (owner.expired()) {
                co_return;
            }
        }
        resultCallback(_isLoggedIn);
        co_return;
    }
    _loginRunning = true;
    // Clears the flag on every way out, including when the routine is destroyed while suspended;
    // otherwise later logins would wait forever. The token is tested before `self` is touched, as
    // the controller may be gone by then.
    struct Running {
        Controller* self;
        core::OwnerToken owner;
        ~Running() {
            if (!owner.expired()) {
                self->_loginRunning = false;
            }
        }
    } running{this, owner};

    if (_userName && _password) {
        bool success = false;
        co_yield TryLogin([&success](bool ok) { success = ok; }, *_userName, *_password);
        if (owner.expired()) {
            co_return;
        }
        if (success) {
            resultCallback(true);
            co_return;
        }
        // The kept password no longer works (changed at the service, say): ask the user again.
        _userName.reset();
        _password.reset();
    }

    std::shared_ptr<platform::IBasicAuthenticationDialog> dialog =
        _services.Dialogs ? _services.Dialogs() : nullptr;
    if (!dialog) {
        resultCallback(false);
        co_return;
    }
    // The dialog goes however the routine ends.
    struct Closer {
        std::shared_ptr<platform::IBasicAuthenticationDialog> dialog;
        ~Closer() { dialog->Close(); }
    } closer{dialog};
    while (true) {
        while (dialog->IsWaitingForInput()) {
            co_yield nullptr;
            if (owner.expired()) {
                co_return;
            }
        }
        if (dialog->IsCanceled()) {
            resultCallback(false);
            co_return;
        }
        // Copied before the wait, so the pair kept on success is exactly the one that was tried,
        // whatever the dialog holds by then.
        const std::string userName = dialog->UserName();
        const std::string password = dialog->Password();
        bool success = false;
        co_yield TryLogin([&success](bool ok) { success = ok; }, userName, password);
        if (owner.expired()) {
            co_return;
        }
        if (success) {
            _userName = userName;
            _password = password;
            resultCallback(true);
            co_return;
        }
        dialog->PlayFailedAnimation();
        dialog->SetWaitingForInput();
    }
}

// The outcome of the Login service itself is not looked at. What decides is a request for the
// account afterwards: code 200 without an error text is a success, 401 is not.
core::Routine Controller::TryLogin(std::function<void(bool)> resultCallback, std::string userName,
                                   std::string password) {
    const core::OwnerToken owner = _lifetime.Token();
    if (!_configuration) {
        resultCallback(false);
        co_return;
    }
    if (_services.Login) {
        co_yield _services.Login(*_configuration->AuthUrl, std::move(userName), std::move(password));
        if (owner.expired()) {
            co_return;
        }
    }
    auto downloader = Get(*_configuration->ApiUrl + AccountPath);
    co_yield WaitFor(*downloader);
    if (owner.expired()) {
        co_return;
    }
    const bool success = Blank(downloader->ErrorMessage()) && downloader->ResponseCode() < 400;
    // Set before the callback, so code reacting to the result already sees the new login state.
    SetLoggedIn(success);
    resultCallback(success);
}

std::shared_ptr<platform::IFileDownloader> Controller::Get(const std::string& url) const {
    auto path = std::make_shared<platform::RequestPath>(url);
    // The callers say what failed in their own words.
    path->ShowErrorInStatus = false;
    auto downloader = _services.Downloaders->Create();
    downloader->Init(path);
    return downloader;
}

// Calls `resultAction` at most once, and only for an answer without error and with a code below
// 400. Failures are silent: the caller notices that its result was not filled. The parameters are
// taken by value because they must outlive the suspensions.
core::Routine Controller::SendApiRequest(std::string path,
                                         std::function<void(const platform::IFileDownloader&)> resultAction) {
    const core::OwnerToken owner = _lifetime.Token();
    if (!_configuration || !_services.Downloaders) {
        co_return;
    }
    const std::string url = *_configuration->ApiUrl + path;
    bool loginTried = false;
    while (true) {
        auto downloader = Get(url);
        co_yield WaitFor(*downloader);
        if (owner.expired()) {
            co_return;
        }
        // With `loginTried` set, a second 401 falls through to the check below, which rejects it,
        // so the request cannot loop.
        if (downloader->ResponseCode() == 401 && !loginTried) {
            loginTried = true;
            bool success = false;
            co_yield Authenticate([&success](bool ok) { success = ok; });
            if (owner.expired() || !success) {
                co_return;
            }
            continue;
        }
        const auto error = downloader->ErrorMessage();
        if ((!error || error->empty()) && downloader->ResponseCode() < 400) {
            resultAction(*downloader);
        }
        co_return;
    }
}

// Project 7 and camera 3 give "/api/1.0/dates/project/7/camera/3". The 0 used without a
// configuration never reaches the service, since SendApiRequest then sends nothing.
std::string Controller::CameraPath(std::int32_t cameraId) const {
    return "/api/1.0/dates/project/" + std::to_string(_configuration ? _configuration->Id : 0) + "/camera/" +
           std::to_string(cameraId);
}

core::Routine Controller::GetProjectInformation(std::optional<ProjectInformation>& result) {
    std::optional<std::string> text;
    co_yield SendApiRequest(AccountPath, [&text](const platform::IFileDownloader& d) { text = d.Text(); });
    // `text` is tested first on purpose: it stays empty if the controller ended during the
    // request, and then `_configuration` is not touched.
    if (!text || !_configuration) {
        co_return;
    }
    const std::optional<AccountInformation> account = ParseAccountAnswer(*text);
    if (!account || !account->Client || !account->Client->Projects) {
        co_return;
    }
    for (const ProjectInformation& project : *account->Client->Projects) {
        if (project.Id == _configuration->Id) {
            result = project;
            co_return;
        }
    }
}

core::Routine Controller::GetCameraDates(std::int32_t cameraId, std::optional<CameraImageDates>& result) {
    std::optional<std::string> text;
    co_yield SendApiRequest(CameraPath(cameraId) + "?format=json",
                            [&text](const platform::IFileDownloader& d) { text = d.Text(); });
    if (text) {
        result = ParseDatesAnswer(*text);
    }
}

core::Routine Controller::GetCameraImages(std::int32_t cameraId, DateTime date,
                                          std::vector<ImageDescription>& result) {
    std::optional<std::string> text;
    co_yield SendApiRequest(CameraPath(cameraId) + "/" + FormatDay(date) + "?format=json",
                            [&text](const platform::IFileDownloader& d) { text = d.Text(); });
    if (!text) {
        co_return;
    }
    if (auto images = ParseImagesAnswer(*text)) {
        result = std::move(*images);
    }
}

core::Routine Controller::GetCameraImage(std::int32_t cameraId, std::string imageName,
                                         std::optional<std::vector<std::uint8_t>>& result) {
    // The image name is escaped so that special characters in it cannot change the structure of
    // the path.
    const std::string path = "/api/1.0/images/project/" +
                             std::to_string(_configuration ? _configuration->Id : 0) + "/camera/" +
                             std::to_string(cameraId) + "/" + core::Extensions::EscapeDataString(imageName);
    co_yield SendApiRequest(path, [&result](const platform::IFileDownloader& d) {
        const shared::ChunkedData data = d.Buffer();
        // An answer without data gives an empty vector, while a failed request leaves `result` as
        // it was, so the caller can tell the two apart.
        result = data ? data->ToArray() : std::vector<std::uint8_t>();
    });
}

void SetCameraView(Controller* controller, std::int32_t cameraId, float fieldOfView, double x, double y,
                   double z, float rotationX, float rotationY, float rotationZ) {
    if (controller == nullptr) {
        throw base::InvalidOperationError("ZuviverOruziz is not available");
    }
    const std::optional<CameraDefinition> current = controller->GetCameraDefinition(cameraId);
    if (!current) {
        throw base::ArgumentError("Cannot find camera with id " + std::to_string(cameraId));
    }
    // Starts from a fresh definition: apart from the id and the dimensions, nothing of the current
    // one is carried over.
    CameraDefinition changed;
    changed.Id = current->Id;
    changed.Dimensions = current->Dimensions;
    changed.Camera.FieldOfView = fieldOfView;
    changed.Position = {x, y, z};
    // The angles are stored in the order Y, Z, X: rotationX 10, rotationY 20 and rotationZ 30
    // become {20, 30, 10}.
    changed.Rotation = {rotationY, rotationZ, rotationX};
    controller->UpdateCameraDefinition(changed);
}

}  // namespace qzr::tools::zuviveroruziz

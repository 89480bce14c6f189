#include "testing/platform/SiteCameraService.h"

#include <csignal>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace qzr::testing {

namespace fs = std::filesystem;

SiteCameraService::SiteCameraService() {
    _folder = fs::temp_directory_path() / ("qzr_site_cameras_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(_folder / "images");
    const std::string command = "exec /usr/bin/python3 '" QZR_TESTING_DIR
                                "/fixtures/site_camera_service.py' '" +
                                _folder.string() + "'";
    _pipe = popen(command.c_str(), "r");
    if (_pipe == nullptr) {
        return;
    }
    // The script prints its process and port once its socket listens; reading blocks until then.
    int pid = 0;
    int port = 0;
    if (std::fscanf(_pipe, "%d %d", &pid, &port) == 2) {
        _pid = pid;
        _port = port;
    }
}

SiteCameraService::~SiteCameraService() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
    }
    if (_pipe != nullptr) {
        pclose(_pipe);
    }
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

std::string SiteCameraService::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void SiteCameraService::Write(const std::string& name, const std::string& content) const {
    std::ofstream(_folder / name, std::ios::binary) << content;
}

std::string SiteCameraService::Requests() const {
    std::ifstream in(_folder / "requests.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SiteCameraService::Configuration(const std::string& camerasJson) const {
    return R"({"authUrl": ")" + BaseUrl() + R"(/auth/", "apiUrl": ")" + BaseUrl() +
           R"(/", "id": 7, "cameras": )" + camerasJson + "}";
}

}  // namespace qzr::testing

#pragma once

// The site-camera service's stand-in (testing/fixtures/site_camera_service.py) run for one test: started
// on a free port of 127.0.0.1, ready once the constructor returns, stopped by the destructor.

#include <cstdio>
#include <filesystem>
#include <string>

namespace qzr::testing {

class SiteCameraService {
public:
    SiteCameraService();
    ~SiteCameraService();
    SiteCameraService(const SiteCameraService&) = delete;
    SiteCameraService& operator=(const SiteCameraService&) = delete;

    bool Running() const { return _port != 0; }
    // "http://127.0.0.1:PORT", without a trailing "/".
    std::string BaseUrl() const;
    const std::filesystem::path& Folder() const { return _folder; }
    // Writes a file of the service's folder (see the script for the names it reads).
    void Write(const std::string& name, const std::string& content) const;
    // The requests so far, one line each: "METHOD path bearer|-".
    std::string Requests() const;
    // The package file naming this service, project 7 and the cameras given as a JSON list.
    std::string Configuration(const std::string& camerasJson) const;

private:
    std::filesystem::path _folder;
    FILE* _pipe = nullptr;
    int _pid = 0;
    int _port = 0;
};

}  // namespace qzr::testing

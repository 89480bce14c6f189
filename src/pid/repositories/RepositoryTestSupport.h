/*
 * Stands in for the download service and the installed model, so that repositories can load a
 * package from disk inside a test. The factory hands out downloaders that finish their whole read
 * within Init, which means a load routine finds its data or its error at once. MakeMaster builds a
 * registry whose 3D storage holds given GUIDs, and ScopedRegistry makes such a registry the one
 * the instance locator resolves.
 */
#pragma once

// Downloaders that read a package folder at once, a small 3D model for the repositories' tests, and the
// element registry registered for a test's while.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"

namespace qzr::pid::testsupport {

// Init does all the work and blocks until the file is read; the other methods report what it left
// behind. A file that cannot be opened becomes an error message, not an exception, as a failed
// request would.
class FolderDownloader final : public platform::IFileDownloader {
public:
    void Init(const std::string& path) override { Init(std::make_shared<platform::RequestPath>(path)); }
    void Init(std::shared_ptr<platform::RequestPath> path) override {
        _path = std::move(path);
        std::string file = _path->Url;
        if (file.rfind("file://", 0) == 0) {
            file.erase(0, 7);
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            _error = "Not found: " + _path->Url;
            return;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        shared::ChunkedStream stream;
        // An empty file adds no chunk but still counts as found: no error is set, and the response
        // code is 200.
        if (!bytes.empty()) {
            stream.AddChunk(std::move(bytes));
        }
        _data = stream.GetData();
    }
    shared::ChunkedData Buffer() const override { return _data; }
    bool IsDone() const override { return true; }
    std::string Text() const override {
        if (!_data) {
            return {};
        }
        const std::vector<std::uint8_t> bytes = _data->ToArray();
        return std::string(bytes.begin(), bytes.end());
    }
    std::optional<std::string> ErrorMessage() const override { return _error; }
    std::string Url() const override { return _path ? _path->Url : std::string(); }
    std::shared_ptr<platform::RequestPath> Path() const override { return _path; }
    // Derived from the error alone, so it is 200 even before Init has run.
    std::int64_t ResponseCode() const override { return _error ? 404 : 200; }

private:
    std::shared_ptr<platform::RequestPath> _path;
    shared::ChunkedData _data;
    std::optional<std::string> _error;
};

// A new downloader for each request, so that the path, data and error of one file do not mix with
// another's.
class FolderDownloaderFactory final : public platform::IFileDownloaderFactory {
public:
    std::shared_ptr<platform::IFileDownloader> Create() override {
        return std::make_shared<FolderDownloader>();
    }
};

// A model whose objects are the given GUIDs, in order.
inline std::shared_ptr<model::elements::MasterElementStorage> MakeMaster(
    const std::vector<core::Guid>& objects, model::elements::MasterElementStorage::OwnStorages own = {}) {
    using namespace model::elements;
    // Sized to the objects, one default entry for each, while the list of lods stays empty.
    auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>(objects.size());
    auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
    std::vector<ElementData> rows;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The rows follow the order of the list, and the index i goes into the row, so a test can
        // rely on the order it passed in.
        rows.emplace_back(objects[i], static_cast<std::int32_t>(i), 1, u'/');
    }
    auto threeD = std::make_shared<ElementStorage>(std::move(rows), parts, lods, std::nullopt, std::nullopt);
    return std::make_shared<MasterElementStorage>(threeD, std::make_shared<SorviPidElementStorage>(),
                                                  std::move(own));
}

// The element registry registered as the installer registers it, for as long as this lives or until it is
// withdrawn; the sheets' stores are then the registry's. A registry registered before (a second sheet's
// test inside a first one's) steps aside for the while and comes back after.
class ScopedRegistry {
public:
    ScopedRegistry() = default;
    explicit ScopedRegistry(std::shared_ptr<model::elements::MasterElementStorage> master) {
        Register(std::move(master));
    }
    ~ScopedRegistry() { Withdraw(); }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    // May be called again while a registry is in place: the first one is withdrawn, the one before
    // it returns for a moment and then steps aside again, so _before still names the outer
    // registry.
    void Register(std::shared_ptr<model::elements::MasterElementStorage> master) {
        using model::elements::MasterElementStorage;
        Withdraw();
        if (auto* before = core::InstanceLocator::Resolve<MasterElementStorage>()) {
            // The locator gives a raw pointer. Taking a shared owner before unregistering keeps
            // the outer registry alive while the locator no longer holds it.
            _before = before->shared_from_this();
            core::InstanceLocator::UnregisterInstance(before);
        }
        _master = std::move(master);
        core::InstanceLocator::RegisterInstance(_master, false);
    }
    void Withdraw() {
        // Does nothing when nothing was registered, so an explicit call followed by the
        // destructor's is fine. The own registry has to leave before the outer one is registered
        // again.
        if (_master) {
            core::InstanceLocator::UnregisterInstance(_master.get());
            _master.reset();
        }
        if (_before) {
            core::InstanceLocator::RegisterInstance(std::move(_before), false);
            // Leaves the pointer empty whether or not the call above took it over, so a second
            // Withdraw does not register the outer registry again.
            _before.reset();
        }
    }
    const std::shared_ptr<model::elements::MasterElementStorage>& Master() const { return _master; }

private:
    std::shared_ptr<model::elements::MasterElementStorage> _master;
    std::shared_ptr<model::elements::MasterElementStorage> _before;
};

}  // namespace qzr::pid::testsupport

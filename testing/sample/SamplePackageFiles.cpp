/*
 * Runs the sample writer program through the shell and hands tests the files it made as bytes,
 * streams or decoded objects. Root() holds the shared package in a static object, so the program
 * runs on first use and the folder is removed at normal exit. The address helpers share one path
 * provider built on that root, so asking for an address is enough to start the writer. Read()
 * turns such an address back into a file path, and the other readers build on it.
 */
#include "testing/sample/SamplePackageFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "base/Errors.h"
#include "model/files/ModelFilePathProvider.h"
#include "testing/model/PackageWriter.h"

namespace qzr::testing {

namespace {

struct Package {
    Package() : root(SamplePackageFiles::TempFolder("package")) {
        if (!SamplePackageFiles::RunWriter(root)) {
            throw base::IOError("The sample writer failed for " + root.string());
        }
    }
    ~Package() {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

const model::ModelFilePathProvider& Provider() {
    static const model::ModelFilePathProvider provider(PackageWriter(SamplePackageFiles::Root()).Prefix());
    return provider;
}

}  // namespace

const std::filesystem::path& SamplePackageFiles::Root() {
    // When the constructor throws, the static stays uninitialised and the next call runs the
    // writer again.
    static const Package package;
    return package.root;
}

bool SamplePackageFiles::RunWriter(const std::filesystem::path& folder, const std::string& options) {
    // The quotes keep a folder with spaces together as one shell argument; the options stay
    // unquoted so that several words become several arguments.
    return RunWriterStatus(options + " \"" + folder.string() + "\"") == 0;
}

int SamplePackageFiles::RunWriterStatus(const std::string& arguments) {
    const std::string command = std::string("\"") + QZR_MAKE_SAMPLE + "\" " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code, so an exit with 2 must be unpacked to read
    // as 2. Anything but a normal exit gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path SamplePackageFiles::TempFolder(const std::string& name) {
    auto folder =
        std::filesystem::temp_directory_path() / ("qzr-sample-" + std::to_string(::getpid()) + "-" + name);
    // The process id keeps parallel test processes apart, but within one process the same name
    // gives the same path, and a second call deletes what is there. The folder is not created
    // here.
    std::filesystem::remove_all(folder);
    return folder;
}

std::map<std::string, std::vector<std::uint8_t>> SamplePackageFiles::ReadTree(
    const std::filesystem::path& root) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            // Relative paths with forward slashes as keys of an ordered map let two trees be
            // compared directly. Empty folders leave no trace.
            files[std::filesystem::relative(entry.path(), root).generic_string()] =
                PackageWriter::ReadFile(entry.path());
        }
    }
    return files;
}

std::vector<std::uint8_t> SamplePackageFiles::Read(const std::string& url) {
    const std::string scheme = "file://";
    if (!url.starts_with(scheme)) {
        throw base::ArgumentError("Not a local package address: " + url);
    }
    return PackageWriter::ReadFile(url.substr(scheme.size()));
}

std::shared_ptr<shared::Stream> SamplePackageFiles::Open(const std::string& url) {
    return std::make_shared<shared::MemoryStream>(Read(url));
}

std::vector<std::uint8_t> SamplePackageFiles::Unzipped(const std::string& url) {
    auto stream = model::ZipUtils::Unzip(Open(url));
    auto bytes = stream->ReadToEnd();
    stream->Close();
    return bytes;
}

std::shared_ptr<model::elements::ElementStorage> SamplePackageFiles::LoadOctree(
    model::OctreeRepository& repository) {
    const auto project = Extract<model::SerializationModel::ProjectInfo>(ProjectInfoUrl());
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    data->Chunks.push_back(Read(OctreeUrl()));
    // The whole file is one chunk, so the total length is that chunk's size.
    data->Length = static_cast<std::int64_t>(data->Chunks.front().size());
    return repository.Init(data, &project);
}

std::string SamplePackageFiles::ProjectInfoUrl() {
    return Provider().GetProjectInfoFilePath().Url;
}
std::string SamplePackageFiles::OctreeUrl() {
    return Provider().GetOctreeFilePath().Url;
}
std::string SamplePackageFiles::ObjectGuidStoreUrl() {
    return Provider().GetObjectGuidStoreFilePath().Url;
}
std::string SamplePackageFiles::AttributeStringStoreUrl() {
    return Provider().GetAttributeStringStoreFilePath().Url;
}
std::string SamplePackageFiles::AttributeKeysUrl() {
    return Provider().GetAttributeKeysFilePath(model::AttributeSource::Default).Url;
}
std::string SamplePackageFiles::AttributeLookupGroupMappingUrl() {
    return Provider().GetAttributeLookupGroupMappingFileName(model::AttributeSource::Default).Url;
}
std::string SamplePackageFiles::AttributeLookupGroupUrl(std::int32_t index) {
    return Provider().GetAttributeLookupGroupFilePath(model::AttributeSource::Default, index).Url;
}
std::string SamplePackageFiles::AttributeSetMappingUrl() {
    return Provider().GetAttributeSetMappingFileName(model::AttributeSource::Default).Url;
}
std::string SamplePackageFiles::AttributeSetUrl(std::int32_t index) {
    return Provider().GetAttributeSetFilePath(model::AttributeSource::Default, index).Url;
}

}  // namespace qzr::testing

#include "model/files/ZipUtils.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Errors.h"
#include "platform/files/CustomIO.h"

namespace qzr::model {

namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

std::string ZipErrorText(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The entry's place below the target, or none when its name would leave it.
std::optional<fs::path> SafeEntryPath(const fs::path& target, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos) {
        return std::nullopt;
    }
    fs::path relative;
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return std::nullopt;
        }
        if (part == "." || part.empty()) {
            continue;
        }
        relative /= part;
    }
    if (relative.empty()) {
        return std::nullopt;
    }
    const auto full = fs::weakly_canonical(target / relative);
    const auto [end, _] = std::mismatch(target.begin(), target.end(), full.begin(), full.end());
    if (end != target.end()) {
        return std::nullopt;
    }
    return full;
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

}  // namespace

void ZipUtils::UnzipZipContainer(shared::Stream& stream, const std::string& targetPath) {
    const auto bytes = stream.ReadToEnd();
    UnzipZipContainer(std::span<const std::uint8_t>(bytes), targetPath);
}

void ZipUtils::UnzipZipContainer(std::span<const std::uint8_t> buffer, const std::string& targetPath) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(buffer.data(), buffer.size(), 0, &error);
    if (source == nullptr) {
        throw base::IOError("Cannot read the zip archive: " + ZipErrorText(error));
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        throw base::IOError("Cannot read the zip archive: " + ZipErrorText(error));
    }
    fs::create_directories(targetPath);
    const auto target = fs::weakly_canonical(fs::path(targetPath));
    const auto count = zip_get_num_entries(archive.get(), 0);
    // Every name is checked before the first file is written.
    std::vector<std::pair<zip_uint64_t, fs::path>> files;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (name == nullptr) {
            throw base::IOError("Cannot read the zip archive: an entry has no name");
        }
        const std::string entry(name);
        if (!entry.empty() && (entry.back() == '/' || entry.back() == '\\')) {
            continue;
        }
        const auto path = SafeEntryPath(target, entry);
        if (!path || IsLink(archive.get(), index)) {
            throw base::IOError("Zip entry leaves the target folder: " + entry);
        }
        files.emplace_back(index, *path);
    }
    std::vector<char> copyBuffer(4096);
    for (const auto& [index, path] : files) {
        platform::CustomIO::DirectoryCreateDirectory(path.parent_path().string());
        zip_file_t* file = zip_fopen_index(archive.get(), index, 0);
        if (file == nullptr) {
            throw base::IOError("Cannot read the zip entry " + path.string());
        }
        const auto out = platform::CustomIO::FileCreate(path.string());
        zip_int64_t n = 0;
        while ((n = zip_fread(file, copyBuffer.data(), copyBuffer.size())) > 0) {
            out->write(copyBuffer.data(), n);
        }
        zip_fclose(file);
        if (n < 0 || !*out) {
            throw base::IOError("Cannot extract the zip entry " + path.string());
        }
    }
}

std::vector<std::uint8_t> ZipUtils::ZipFolder(const std::string& folder) {
    const auto root = fs::absolute(fs::path(folder));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) {
        throw base::IOError("Cannot create a zip archive: " + ZipErrorText(error));
    }
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(buffer);
        throw base::IOError("Cannot create a zip archive: " + ZipErrorText(error));
    }
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        const auto name = fs::relative(path, root).generic_string();
        zip_source_t* file = zip_source_file(archive, path.c_str(), 0, -1);
        if (file == nullptr ||
            zip_file_add(archive, name.c_str(), file, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (file != nullptr) {
                zip_source_free(file);
            }
            zip_discard(archive);
            zip_source_free(buffer);
            throw base::IOError("Cannot add " + path.string() + " to the zip archive");
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw base::IOError("Cannot write the zip archive");
    }
    std::vector<std::uint8_t> bytes;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const auto size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

std::shared_ptr<shared::Stream> ZipUtils::Unzip(std::shared_ptr<shared::Stream> stream) {
    return std::make_shared<LZ4DecoderStream>(std::move(stream), LZ4StreamFlags::None,
                                              LZ4Container::DefaultBlockSize);
}

std::shared_ptr<shared::Stream> ZipUtils::Unzip(std::vector<std::uint8_t> buffer) {
    return Unzip(std::make_shared<shared::MemoryStream>(std::move(buffer)));
}

std::vector<std::uint8_t> ZipUtils::Zip(std::span<const std::uint8_t> buffer) {
    auto target = std::make_shared<shared::MemoryStream>();
    LZ4EncoderStream writer(target, LZ4StreamFlags::HighCompression | LZ4StreamFlags::IsolateInnerStream,
                            LZ4Container::DefaultBlockSize);
    writer.Write(buffer);
    writer.Close();
    return target->ToArray();
}

}  // namespace qzr::model

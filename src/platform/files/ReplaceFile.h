#pragma once

// Replacing a local file's content so that a failure loses nothing: the bytes go to a new file beside
// the target, which takes the target's place only once they are complete on disk. A symbolic link is
// followed, so the file it names gets the content and the link stays; the new file keeps the old one's
// permissions.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace qzr::platform {

// The file a path names: symbolic links followed (a link to a missing file names that file).
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

// Writes `bytes` as the content of `path`. Raises base::IOError "Cannot create file: PATH: CAUSE" or
// "Cannot write file: PATH: CAUSE" (CAUSE the system's text, as "No space left on device"); the file
// is then unchanged and nothing is left beside it.
void ReplaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void ReplaceFileContent(const std::filesystem::path& path, std::string_view text);

// A file's new content written as it is made, so that a large output never waits in memory: it goes to
// a new file beside the target (buffered), and `Commit` puts it in the target's place once it is whole
// on disk. Gone without a commit (an exception on the way), it takes the new file with it and the target
// is unchanged. Raises the same errors as ReplaceFileContent: on opening, and at the commit for a write
// that failed on the way (the stream stops taking text then).
class FileReplacement {
public:
    explicit FileReplacement(const std::filesystem::path& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    std::ostream& Stream();
    void Commit();

private:
    class Buffer;
    std::filesystem::path _path;
    std::filesystem::path _target;
    std::filesystem::path _temporary;
    std::unique_ptr<Buffer> _buffer;
    std::unique_ptr<std::ostream> _stream;
    bool _committed = false;
};

}  // namespace qzr::platform

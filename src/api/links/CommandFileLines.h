#pragma once

// The lines of the command file as its bytes are read: each complete line once, an unfinished one held up
// to a limit (a longer one is skipped to its end), and the batch a line runs with the rights of a link.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qzr::api {

class ApiCommandBatch;

class CommandFileLines {
public:
    explicit CommandFileLines(std::size_t maxLineBytes) : _maxLineBytes(maxLineBytes) {}

    void Append(std::string_view bytes);
    // Each complete line that is not blank, in order, without its "\r\n" or "\n"; the unfinished rest stays.
    void TakeLines(const std::function<void(std::string_view)>& line);
    // Forgets what is held (the file was replaced).
    void Clear();

    // The batch of one line, with a link's rights; none when the line is no command message or asks for
    // something a link may not do (logged either way).
    static std::shared_ptr<ApiCommandBatch> BatchOfLine(std::string_view line);

private:
    std::size_t _maxLineBytes;
    std::string _partial;
    // The rest of a line that was too long is skipped up to its end.
    bool _skippingLine = false;
};

}  // namespace qzr::api

/*
 * Collects appended bytes in `_partial` until newlines complete them, then hands the lines out.
 * Append adds, TakeLines removes what is complete and keeps the open tail, and `_skippingLine`
 * carries a dropped tail over to the next Append. BatchOfLine uses none of this state.
 */
#include "api/links/CommandFileLines.h"

#include "api/commands/ApiCommand.h"
#include "api/commands/CommandPolicy.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"

namespace qzr::api {

void CommandFileLines::Append(std::string_view bytes) {
    // The dropped line may span many pieces; one without a newline is discarded whole, so
    // `_partial` does not grow meanwhile.
    if (_skippingLine) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            return;
        }
        bytes.remove_prefix(end + 1);
        _skippingLine = false;
    }
    _partial.append(bytes);
    // A line without end is held only up to the limit.
    const std::size_t lastEnd = _partial.rfind('\n');
    // For "ab\ncde" the last newline is at 2, so 6 - 2 - 1 = 3 bytes are open.
    const std::size_t open = lastEnd == std::string::npos ? _partial.size() : _partial.size() - lastEnd - 1;
    if (open > _maxLineBytes) {
        core::Logger().LogError("The command file holds a line longer than " + std::to_string(_maxLineBytes) +
                                " bytes; it was skipped");
        // Complete lines ahead of the dropped tail stay for TakeLines.
        _partial.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        _skippingLine = true;
    }
}

// The callback gets a view into `_partial`, so it must not call Append or Clear, nor keep the
// view: the erase comes after the loop.
void CommandFileLines::TakeLines(const std::function<void(std::string_view)>& line) {
    std::size_t start = 0;
    for (std::size_t end; (end = _partial.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view text(_partial.data() + start, end - start);
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        if (text.find_first_not_of(" \t") != std::string_view::npos) {
            line(text);
        }
    }
    _partial.erase(0, start);
}

void CommandFileLines::Clear() {
    _partial.clear();
    _skippingLine = false;
}

std::shared_ptr<ApiCommandBatch> CommandFileLines::BatchOfLine(std::string_view line) {
    BatchParse parse = ApiCommandBatch::TryParse(CommandSource::Tcp, line);
    if (!parse.Success) {
        core::Logger().LogError(core::Format("Error parsing command from text file: [RequestId: {0}] {1}",
                                             parse.FallbackRequestId, parse.ErrorMessage.value_or("")));
        return nullptr;
    }
    // Anyone's program may write a line: it runs with the rights of a link.
    parse.Batch->Source = CommandSource::Query;
    bool allowed = true;
    // No early exit, so each refused command is logged; a single one refuses the whole batch.
    for (const auto& command : parse.Batch->CommandQueue) {
        if (!CommandPolicy::IsAllowed(command->Command, CommandSource::Query)) {
            core::Logger().LogWarning(CommandPolicy::RefusalMessage(command->Command));
            allowed = false;
        }
    }
    return allowed ? parse.Batch : nullptr;
}

}  // namespace qzr::api

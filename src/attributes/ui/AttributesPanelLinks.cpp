// The attributes panel's links files: the document links of the open model written to a file or sent to
// the browser client in control, and read back from one.
#include <QString>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/AttributesPanelTexts.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/DocumentLinkCache.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::attributes {

using panel_text::Q;
using panel_text::WithFile;

namespace {

// The links file is small; a file beyond this is not a links file.
constexpr std::uintmax_t MaxLinksFileSize = 32u * 1024u * 1024u;

}  // namespace

// Gives the links of this panel's source as JSON text. An empty string stands for one case, that
// there is no link cache; a model without links still gives some JSON, since a dump is never
// empty.
std::string AttributesPanel::LinksText() const {
    auto* caches = _services.LinkCaches();
    if (caches == nullptr) {
        return {};
    }
    const model::DocumentLinkModel links = (*caches)[_source].GetData(true);
    // Two spaces of indent, with non-ASCII characters kept as UTF-8. Bytes that are not valid
    // UTF-8 become the replacement character; with the default handler dump would throw on them.
    return links.ToDict().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AttributesPanel::ExportLinksToClient(const platform::RequestPath& target) {
    const std::string text = LinksText();
    // Without a link cache nothing is sent, and linksFileDone is not emitted either.
    if (text.empty()) {
        return;
    }
    const std::string name = target.FileName();
    // The panel may be gone when the callback runs, hence the QPointer and the check on it before
    // any signal. The name is captured as a copy, so the callback does not depend on `target`.
    shell::SendToClient(
        target, std::vector<std::uint8_t>(text.begin(), text.end()),
        [self = QPointer<AttributesPanel>(this), name](const std::optional<std::string>& failure) {
            if (self == nullptr) {
                return;
            }
            // A set `failure` carries the reason, which is added to the message after a space. The
            // outcome goes out by log and signal here, without the message box that ExportLinks
            // shows.
            if (failure) {
                const std::string message = WithFile("App/AttributesPanel/TXT_LinksNotWritten",
                                                     "The links could not be written to {0}.", name) +
                                            " " + *failure;
                core::Logger().LogWarning(message);
                emit self->linksFileDone(Q(message), false);
                return;
            }
            emit self->linksFileDone(
                Q(WithFile("App/AttributesPanel/TXT_LinksWritten", "The links were written to {0}.", name)),
                true);
        });
}

void AttributesPanel::ImportLinksOfClient(const platform::RequestPath& upload) {
    const auto bytes = shell::ClientUploadBytes(upload);
    // The limit itself is still accepted: 33,554,432 bytes pass, one byte more is refused.
    if (bytes.size() > MaxLinksFileSize) {
        const std::string message = WithFile("App/AttributesPanel/TXT_LinksFileTooLarge",
                                             "The file {0} is too large for a links file.", upload.Url);
        core::Logger().LogWarning(message);
        emit linksFileDone(Q(message), false);
        return;
    }
    ReadLinks(std::string(bytes.begin(), bytes.end()), upload.Url);
}

void AttributesPanel::ExportLinks(const std::string& path) {
    // Checked before any file is touched: LinksText would give an empty text here, and that would
    // replace an existing links file with an empty one.
    if (_services.LinkCaches() == nullptr) {
        return;
    }
    const std::string text = LinksText();
    // The text goes to a neighbour first, "links.json.part" for "links.json", and takes the real
    // name only once it is complete. A failed write thus leaves an existing file at `path` as it
    // was.
    const std::string temporary = path + ".part";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed by hand, because buffered text may reach the disk only now, and a failure of that
        // shows in the stream state read on the next line. The file must also be closed before it
        // is renamed.
        out.close();
        written = static_cast<bool>(out);
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(temporary, path, error);
    }
    // Covers a failed open, write or close as well as a failed rename. The removal reuses `error`,
    // which is no longer needed by then, and has nothing to do if the temporary file was never
    // made.
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        const std::string message = WithFile("App/AttributesPanel/TXT_LinksNotWritten",
                                             "The links could not be written to {0}.", path);
        core::Logger().LogWarning(message);
        emit linksFileDone(Q(message), false);
        if (auto* boxes = _services.MessageBoxes()) {
            boxes->ShowError(message);
        }
        return;
    }
    emit linksFileDone(
        Q(WithFile("App/AttributesPanel/TXT_LinksWritten", "The links were written to {0}.", path)), true);
}

void AttributesPanel::ImportLinks(const std::string& path) {
    auto* caches = _services.LinkCaches();
    if (caches == nullptr) {
        return;
    }
    // The shared way out for files that cannot be taken: log, signal, and a message box if there
    // is a service for it. It captures by reference, so it must not be kept beyond this call.
    const auto fail = [&](std::string_view term, std::string_view fallback) {
        const std::string message = WithFile(term, fallback, path);
        core::Logger().LogWarning(message);
        emit linksFileDone(Q(message), false);
        if (auto* boxes = _services.MessageBoxes()) {
            boxes->ShowError(message);
        }
    };
    std::error_code error;
    // Asked before reading, so that a file over the limit is never loaded into memory. A missing
    // file shows up here as an error code, not as an exception.
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        fail("App/AttributesPanel/TXT_LinksNotRead", "The links file {0} could not be read.");
        return;
    }
    if (size > MaxLinksFileSize) {
        fail("App/AttributesPanel/TXT_LinksFileTooLarge", "The file {0} is too large for a links file.");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Copying through rdbuf leaves the state of `in` untouched after a full read, so it is still
    // good. A file that could not be opened has its fail bit set without the end-of-file bit and
    // is refused here.
    if (!in.good() && !in.eof()) {
        fail("App/AttributesPanel/TXT_LinksNotRead", "The links file {0} could not be read.");
        return;
    }
    ReadLinks(text.str(), path);
}

// Both imports end here, with `name` used for the messages alone. The cache is changed only after
// the whole text has passed the checks, so a refused file leaves the present links alone.
void AttributesPanel::ReadLinks(const std::string& text, const std::string& name) {
    auto* caches = _services.LinkCaches();
    if (caches == nullptr) {
        return;
    }
    // With exceptions switched off, malformed text gives a discarded value, which is not an
    // object. Broken JSON, an array and a bare number therefore all end in the same message.
    const auto json = core::OrderedJson::parse(text, nullptr, false);
    const auto links = json.is_object() ? model::DocumentLinkModel::FromDict(&json) : std::nullopt;
    // The links key is asked for separately, so an object such as {} is refused even if FromDict
    // makes a model of it. The test of `links` comes first, so the key is looked up only in an
    // object.
    if (!links || !json.contains(model::DocumentLinkModel::_linksKey)) {
        const std::string message =
            WithFile("App/AttributesPanel/TXT_NoLinksFile", "The file {0} holds no links.", name);
        core::Logger().LogWarning(message);
        emit linksFileDone(Q(message), false);
        if (auto* boxes = _services.MessageBoxes()) {
            boxes->ShowError(message);
        }
        return;
    }
    (*caches)[_source].LoadData(*links, false);
    emit linksFileDone(Q(WithFile("App/AttributesPanel/TXT_LinksRead", "The links of {0} were read.", name)),
                       true);
}

}  // namespace qzr::attributes

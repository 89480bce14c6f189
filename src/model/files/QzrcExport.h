#pragma once

// Exporting objects to the shape exchange file ("qzrc"). The viewer does not write the file itself: it
// builds the shape export message (per object a header line "{<guid>}" followed by its shape command
// lines, and the same header followed by "key<TAB>value" lines of its properties) and hands it to the
// hosting program's native framework, which writes the file and answers with the number of errors. Where
// no host framework exists the handler says so ("ExternalFramework is not available on this platform.")
// and the export ends there.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/ExternalFrameworkMessages.h"

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::model::files {

enum class QzrcExportType : std::int32_t { Sketch = 0, Spraying = 1 };

// "Sketch" or "Spraying".
const std::string& AspectName(QzrcExportType type);

// The channel to the host's framework that writes the file.
class IShapeExportHost {
public:
    virtual ~IShapeExportHost() = default;
    // Hands the encoded message over; each reply block goes to `onReply`. Failures are exceptions.
    virtual void HandleMessage(std::string_view typeName, std::span<const std::uint8_t> message,
                               const std::function<void(std::span<const std::uint8_t>)>& onReply) = 0;
};

// The hosting program's framework library (platform::ExternalFrameworkHandler).
class ExternalFrameworkShapeExportHost final : public IShapeExportHost {
public:
    void HandleMessage(std::string_view typeName, std::span<const std::uint8_t> message,
                       const std::function<void(std::span<const std::uint8_t>)>& onReply) override;
};

// One exported object: its lines after the header line.
struct QzrcObject {
    core::Guid Uid;
    std::vector<std::string> ShapeLines;
    std::vector<std::pair<std::string, std::string>> Properties;
};

// "{" + the GUID in lower case with hyphens + "}".
std::string QzrcHeader(const core::Guid& uid);

// For a "file://" URL its local path, otherwise the text as given.
std::string QzrcOutputFile(const std::string& outputPath);

SerializationModel::ExternalFramework::QzrcExport::QzrcShapeDefintionExport BuildQzrcMessage(
    const std::vector<QzrcObject>& objects, const std::string& outputPath, const std::string& aspectName);

class QzrcExporter {
public:
    QzrcExporter(std::shared_ptr<IShapeExportHost> host, platform::IMessageBoxService* messageBoxes);

    // Sends the objects to the host under the aspect of `type` (no objects send empty lists). Failures of
    // the host channel are exceptions for the caller.
    void ExportQzrc(const std::string& outputPath, QzrcExportType type,
                    const std::vector<QzrcObject>& objects);

    // The host's answer: a message box when it is no statistics record ("result did not return expected
    // type: <type>") or counts errors ("Qzrc-Export encountered {0} errors."), titled "Export result".
    void HandleStatistics(std::span<const std::uint8_t> reply);

    platform::IMessageBoxService* MessageBoxes() const { return _messageBoxes; }

private:
    std::shared_ptr<IShapeExportHost> _host;
    platform::IMessageBoxService* _messageBoxes;
};

}  // namespace qzr::model::files

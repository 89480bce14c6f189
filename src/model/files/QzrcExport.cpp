/*
 * Turns a list of objects into one export message, passes it to the host channel and tells the
 * user when the answer reports trouble. ExportQzrc has BuildQzrcMessage assemble the message,
 * encodes it and gives the channel a callback, through which each reply block reaches
 * HandleStatistics. A reply that cannot be decoded ends in a message box, while exceptions of the
 * channel itself pass through ExportQzrc to its caller.
 */
#include "model/files/QzrcExport.h"

#include <typeinfo>

#include "base/Errors.h"
#include "core/text/TypeName.h"
#include "model/schema/MeshSerializer.h"
#include "platform/ExternalFrameworkHandler.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::model::files {
namespace {

namespace EF = SerializationModel::ExternalFramework;

}  // namespace

// A value other than Spraying yields "Sketch". Both strings are static, so the returned reference
// stays valid.
const std::string& AspectName(QzrcExportType type) {
    static const std::string sketch = "Sketch";
    static const std::string spraying = "Spraying";
    return type == QzrcExportType::Spraying ? spraying : sketch;
}

void ExternalFrameworkShapeExportHost::HandleMessage(
    std::string_view typeName, std::span<const std::uint8_t> message,
    const std::function<void(std::span<const std::uint8_t>)>& onReply) {
    platform::ExternalFrameworkHandler::HandleMessage(typeName, message, onReply);
}

std::string QzrcHeader(const core::Guid& uid) {
    return "{" + uid.ToString("D") + "}";
}

std::string QzrcOutputFile(const std::string& outputPath) {
    constexpr std::string_view scheme = "file://";
    if (outputPath.size() >= scheme.size() &&
        std::string_view(outputPath).substr(0, scheme.size()) == scheme) {
        return outputPath.substr(scheme.size());
    }
    return outputPath;
}

EF::QzrcExport::QzrcShapeDefintionExport BuildQzrcMessage(const std::vector<QzrcObject>& objects,
                                                          const std::string& outputPath,
                                                          const std::string& aspectName) {
    std::vector<std::string> shapes;
    std::vector<std::string> properties;
    for (const auto& object : objects) {
        // The header opens the object's block in both lists, even when no lines follow it, so the
        // blocks correspond in order. Two shape lines and one property add three texts to shapes
        // and two to properties.
        const auto header = QzrcHeader(object.Uid);
        shapes.push_back(header);
        shapes.insert(shapes.end(), object.ShapeLines.begin(), object.ShapeLines.end());
        properties.push_back(header);
        for (const auto& [key, value] : object.Properties) {
            properties.push_back(key + "\t" + value);
        }
    }
    return {std::move(shapes), std::move(properties), QzrcOutputFile(outputPath), aspectName};
}

QzrcExporter::QzrcExporter(std::shared_ptr<IShapeExportHost> host, platform::IMessageBoxService* messageBoxes)
    : _host(std::move(host)), _messageBoxes(messageBoxes) {}

void QzrcExporter::ExportQzrc(const std::string& outputPath, QzrcExportType type,
                              const std::vector<QzrcObject>& objects) {
    const auto message = BuildQzrcMessage(objects, outputPath, AspectName(type));
    const auto bytes = MeshSerializer::SerializeToBytes<EF::MessageBase>(message);
    // The callback holds a plain `this`, so the exporter must live until the host has delivered
    // its last reply.
    _host->HandleMessage("QzrcShapeDefintionExport", bytes,
                         [this](std::span<const std::uint8_t> reply) { HandleStatistics(reply); });
}

void QzrcExporter::HandleStatistics(std::span<const std::uint8_t> reply) {
    std::shared_ptr<EF::MessageBase> answer;
    std::string typeName = "none";
    // A decoding error leaves the answer null and puts its text in place of the type name; "none"
    // remains when decoding gives null without an error.
    try {
        answer = MeshSerializer::DeserializeAbstract<EF::MessageBase>(reply);
        if (answer) {
            const EF::MessageBase& message = *answer;
            typeName = core::TypeName(typeid(message));
        }
    } catch (const base::Error& e) {
        typeName = e.what();
    }
    std::string text;
    // The cast of a null pointer is null, so a failed decoding and a reply of another type share
    // the else branch.
    if (const auto* statistics = dynamic_cast<const EF::QzrcExport::QzrcExportStatistics*>(answer.get())) {
        if (statistics->Errors <= 0) {
            return;
        }
        text = "Qzrc-Export encountered " + std::to_string(statistics->Errors) + " errors.";
    } else {
        text = "result did not return expected type: " + typeName;
    }
    if (_messageBoxes != nullptr) {
        _messageBoxes->ShowMessage(text, "Export result", {});
    }
}

}  // namespace qzr::model::files

#include "sketches/files/SketchExport.h"

#include <typeinfo>

#include "base/Errors.h"
#include "core/text/TypeName.h"
#include "engine/scene/SceneObject.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "math/shapes/ShapeType.h"
#include "model/schema/MeshSerializer.h"
#include "platform/ExternalFrameworkHandler.h"
#include "platform/access/IMessageBoxService.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"

namespace qzr::sketches::files {
namespace {

namespace EF = model::SerializationModel::ExternalFramework;

}  // namespace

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

std::vector<QzrcObject> CollectSketchObjects(
    const std::vector<items::SketchItem*>& sketchItems,
    const std::function<core::Guid(const model::elements::ElementIdentifier&)>& uidOf) {
    std::vector<QzrcObject> objects;
    for (auto* item : sketchItems) {
        if (item == nullptr || dynamic_cast<items::SketchItemContainer*>(item) != nullptr) {
            continue;
        }
        QzrcObject object;
        object.Uid = uidOf(item->ElementId);
        std::string colorLine;
        // The line generator reads the definition while it runs: it must outlive the loop.
        const math::ColorShapeDefinition color(1, item->GetColor());
        for (const auto& command : color.CommandString()) {
            colorLine += (colorLine.empty() ? "" : " ") + command;
        }
        object.ShapeLines.push_back(std::move(colorLine));
        for (auto* information : item->sceneObject().GetComponentsInChildren<items::RenderInformation>()) {
            if (!information->isActiveAndEnabled() || !information->shapeDefinition() ||
                information->shapeDefinition()->ShapeType() == math::ShapeType::VesselEnd) {
                continue;
            }
            if (const auto shape = information->GetEngineeringShapeDefinition()) {
                for (const auto& line : shape->CommandString()) {
                    object.ShapeLines.push_back(line);
                }
            }
        }
        objects.push_back(std::move(object));
    }
    return objects;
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

void QzrcExporter::ExportSketch(const std::string& outputPath, const std::vector<QzrcObject>& objects) {
    const auto message = BuildQzrcMessage(objects, outputPath, AspectName(QzrcExportType::Sketch));
    const auto bytes = model::MeshSerializer::SerializeToBytes<EF::MessageBase>(message);
    _host->HandleMessage("QzrcShapeDefintionExport", bytes,
                         [this](std::span<const std::uint8_t> reply) { HandleStatistics(reply); });
}

void QzrcExporter::HandleStatistics(std::span<const std::uint8_t> reply) {
    std::shared_ptr<EF::MessageBase> answer;
    std::string typeName = "none";
    try {
        answer = model::MeshSerializer::DeserializeAbstract<EF::MessageBase>(reply);
        if (answer) {
            const EF::MessageBase& message = *answer;
            typeName = core::TypeName(typeid(message));
        }
    } catch (const base::Error& e) {
        typeName = e.what();
    }
    std::string text;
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

}  // namespace qzr::sketches::files

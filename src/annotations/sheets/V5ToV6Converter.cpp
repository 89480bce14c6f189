/*
 * Brings a sketch of the older form up to date in separate steps. The layer split is static and
 * works on a drawing model, shrinking it in place. The other steps need a converter and work on
 * its sketch object: one turns comment descriptors into child objects, the other multiplies
 * positions and sizes by the view's base scale. Comments that have been moved out are no longer
 * among the descriptors the scaling visits.
 */
#include "annotations/sheets/V5ToV6Converter.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "core/logging/IDebugLogger.h"
#include "pid/view/SorviPidView.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using pid::sketch::DrawingSerializationModel;
using pid::sketch::ItemDescriptor;
using pid::sketch::SketchItemType;

namespace {

bool IsLayer(const ItemDescriptor& d) {
    return d && d->Type == SketchItemType::SorviPidLayer;
}

void ScalePoint(math::types::Vector2& point, double f) {
    point.x = static_cast<float>(point.x * f);
    point.y = static_cast<float>(point.y * f);
}

void ScalePoints(std::optional<std::vector<math::types::Vector2>>& points, double f) {
    if (points) {
        for (auto& point : *points) {
            ScalePoint(point, f);
        }
    }
}

// For an integer T the cast back cuts the fraction: 7 scaled by 1.5 gives 10.
template <typename T>
void ScaleValue(T& value, double f) {
    value = static_cast<T>(value * f);
}

}  // namespace

// Changes drawingModel too: its Items keep what no later layer claimed, null entries among them.
// With layers A, B and C, an item naming C goes into the second returned model, while one naming A
// stays. With fewer than two layers the model is untouched and the result empty.
std::vector<DrawingSerializationModel> V5ToV6Converter::SplitLayers(DrawingSerializationModel& drawingModel) {
    std::vector<DrawingSerializationModel> split;
    if (!drawingModel.Items) {
        return split;
    }
    std::vector<ItemDescriptor> layers;
    for (const auto& d : *drawingModel.Items) {
        if (IsLayer(d)) {
            layers.push_back(d);
        }
    }
    if (layers.size() < 2) {
        return split;
    }
    // Every layer but the first becomes a sketch of its own, in layer order, taking the items still left
    // that name it. An item goes to the first later layer that is the item itself (it then leads that
    // sketch) or whose name it carries; found through maps, so that the split is linear in the items.
    std::unordered_map<const pid::sketch::BaseDescriptor*, std::size_t> layerAt;
    // try_emplace keeps the first index, so of two later layers with the same name the lower one
    // takes the items.
    std::unordered_map<std::string, std::size_t> firstNamed;
    for (std::size_t i = 1; i < layers.size(); ++i) {
        layerAt.try_emplace(layers[i].get(), i);
        firstNamed.try_emplace(layers[i]->Name, i);
    }
    std::vector<std::vector<ItemDescriptor>> items(layers.size());
    std::vector<ItemDescriptor> kept;
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    for (auto& d : *drawingModel.Items) {
        const auto asLayer = d ? layerAt.find(d.get()) : layerAt.end();
        const std::size_t self = asLayer != layerAt.end() ? asLayer->second : None;
        // An item without a LayerName is looked up under the empty name, so it moves only if a
        // later layer's Name is empty.
        const auto named = d ? firstNamed.find(d->LayerName.value_or(std::string())) : firstNamed.end();
        const std::size_t owner = named != firstNamed.end() ? named->second : None;
        // None is the largest size_t, so this also holds for a later layer whose LayerName matches
        // no later layer. The item is skipped here because it is put at the head of its own sketch
        // below; a layer naming itself would otherwise be in there twice.
        if (self != None && self <= owner) {
            continue;
        }
        if (owner != None) {
            items[owner].push_back(d);
        } else {
            kept.push_back(d);
        }
    }
    *drawingModel.Items = std::move(kept);
    for (std::size_t i = 1; i < layers.size(); ++i) {
        DrawingSerializationModel model;
        model.DrawingName = drawingModel.DrawingName;
        model.Folder = drawingModel.Folder;
        model.SketchColor = drawingModel.SketchColor;
        model.VersionIdentifier = drawingModel.VersionIdentifier;
        model.Colors = drawingModel.Colors;
        model.LineWidthFactors = drawingModel.LineWidthFactors;
        model.Items = std::vector<ItemDescriptor>{layers[i]};
        model.Items->insert(model.Items->end(), items[i].begin(), items[i].end());
        split.push_back(std::move(model));
    }
    return split;
}

void V5ToV6Converter::HandleMultiLayerSketch(DrawingSerializationModel& drawingModel,
                                             const shared::SerializationContainer& container,
                                             const SheetServices& services) {
    auto split = SplitLayers(drawingModel);
    trees::TreeManager* tree = services ? services->Program.Tree : nullptr;
    for (std::size_t i = 0; i < split.size(); ++i) {
        auto object = PIDSketchObject::FromModel(split[i], container, services);
        // Numbering starts at the second layer: three layers give "V5 PID Sketch L1" and "V5 PID
        // Sketch L2".
        object->SetName("V5 PID Sketch L" + std::to_string(i + 1));
        if (tree != nullptr) {
            tree->LoadAtRoot(object);
        }
    }
}

// Needs the sketch's drawing element, whose path tells each new comment model its folder and
// drawing name. Without it the comments stay among the descriptors, though the sketch is still
// renamed.
void V5ToV6Converter::ApplyV5ToV6CommentConversion() {
    const auto& config = _pidSketchObject->GetSketchConfig();
    if (config && config->DrawingElement) {
        const std::string path = config->DrawingElement->Path();
        // The path splits at its last backslash: Area\Unit\Sheet gives the folder Area\Unit and
        // the name Sheet. Without a backslash the whole path is the name.
        const auto cut = path.rfind('\\');
        for (const auto& d : config->Descriptors) {
            const auto* comment = dynamic_cast<const pid::sketch::CommentDescriptor*>(d.get());
            if (comment == nullptr) {
                continue;
            }
            DrawingSerializationModel model;
            model.Folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
            model.DrawingName = cut == std::string::npos ? path : path.substr(cut + 1);
            model.Items = std::vector<ItemDescriptor>{d};
            model.Identifier = core::Guid::NewGuid();
            model.VersionIdentifier = core::Guid::NewGuid();
            auto container = pid::sketch::ToContainer(model, shared::FeatureTypes::CommentSvg);
            container->Info->Name = comment->Text.value_or(std::string());
            try {
                if (auto object = CommentSVGObject::FromContainer(*container, _pidSketchObject->Services())) {
                    // Using the child count as index appends the comment, so the comments keep
                    // their descriptor order.
                    _pidSketchObject->AddAt(object, static_cast<int>(_pidSketchObject->Children().size()));
                }
            } catch (const std::exception& e) {
                core::Logger().LogWarning(std::string("A comment of an older sketch could not be read: ") +
                                          e.what());
            }
        }
        // Removal waits for the end of the loop, since erasing inside it would upset the
        // iteration.
        std::erase_if(config->Descriptors,
                      [](const ItemDescriptor& d) { return d && d->Type == SketchItemType::Comment; });
    }
    _pidSketchObject->SetName("V5 PID Sketch");
}

// Multiplies in place, so a second call scales again. Position and line thickness are scaled for
// every type; the switch adds the lengths particular to a type.
void V5ToV6Converter::ConvertV5ToV6(pid::sketch::BaseDescriptor& d, double f) {
    using namespace pid::sketch;
    ScalePoint(d.Position, f);
    ScaleValue(d.LineThickness, f);
    // The type tag picks the case and the cast confirms the class; if they disagree, the extra
    // fields stay as they are.
    switch (d.Type) {
        case SketchItemType::Comment:
            if (auto* comment = dynamic_cast<pid::sketch::CommentDescriptor*>(&d)) {
                ScalePoint(comment->StartPosition, f);
                ScalePoint(comment->EndPosition, f);
                // Rounds where ScaleValue would cut. In the default rounding mode halves go to the
                // even number: 11 at 1.5 (16.5) gives 16, 9 at 1.5 (13.5) gives 14.
                comment->FontSize = static_cast<std::int32_t>(std::nearbyint(comment->FontSize * f));
            }
            break;
        case SketchItemType::TextMarker:
            if (auto* marker = dynamic_cast<TextMarkerDescriptor*>(&d)) {
                ScalePoints(marker->Points, f);
                ScaleValue(marker->Thickness, f);
            }
            break;
        case SketchItemType::Routing:
            if (auto* routing = dynamic_cast<RoutingDescriptor*>(&d)) {
                ScalePoints(routing->Vertices, f);
            }
            break;
        case SketchItemType::Rectangle:
            if (auto* rectangle = dynamic_cast<RectangleDescriptor*>(&d)) {
                ScaleValue(rectangle->Width, f);
                ScaleValue(rectangle->Height, f);
            }
            break;
        case SketchItemType::Circle:
            if (auto* circle = dynamic_cast<CircleDescriptor*>(&d)) {
                ScaleValue(circle->Radius, f);
            }
            break;
        case SketchItemType::Valve:
            if (auto* valve = dynamic_cast<ValveDescriptor*>(&d)) {
                ScaleValue(valve->Width, f);
                ScaleValue(valve->Height, f);
            }
            break;
        case SketchItemType::Text:
            if (auto* text = dynamic_cast<TextDescriptor*>(&d)) {
                ScaleValue(text->FontSize, f);
            }
            break;
        case SketchItemType::Equipment:
            if (auto* equipment = dynamic_cast<EquipmentDescriptor*>(&d)) {
                ScalePoints(equipment->Vertices, f);
            }
            break;
        case SketchItemType::Legend:
            if (auto* legend = dynamic_cast<LegendDescriptor*>(&d)) {
                ScaleValue(legend->FontSize, f);
            }
            break;
        default:
            break;
    }
}

// Can be called before the sheet is open: the early return leaves the flag unset, so a later call
// still does the work.
void V5ToV6Converter::ApplyV5ToV6DescriptorConversion() {
    pid::SorviPidView* view = _pidSketchObject->GetView();
    // Without an open view there is no base scale yet: the conversion waits for the sheet.
    if (_alreadyConvertedToV6 || view == nullptr || !_pidSketchObject->GetSketchConfig()) {
        return;
    }
    for (auto& d : _pidSketchObject->GetSketchConfig()->Descriptors) {
        if (d) {
            ConvertV5ToV6(*d, view->BaseScale);
        }
    }
    // Prevents double scaling: at a base scale of 2 a width of 10 becomes 20, and another pass
    // would make it 40. The flag belongs to this converter, not to the descriptors, so the same
    // converter must stay with the sketch.
    _alreadyConvertedToV6 = true;
}

}  // namespace qzr::annotations

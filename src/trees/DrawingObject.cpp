#include "trees/DrawingObject.h"

#include <fstream>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/json/WholeNumber.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/FolderObject.h"
#include "trees/ModelObject.h"

namespace qzr::trees {

namespace {

using model::render::RenderController;

// A drawing is a few pages of pictures: more parts than this are no drawing.
constexpr std::size_t kMaxParts = 4096;

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return suffix.size() <= text.size() &&
           base::Ascii::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// Every occurrence of `what` (in any letter case) replaced by `with`.
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& what, const std::string& with) {
    std::string result;
    const std::string lower = base::Ascii::Lower(text);
    const std::string needle = base::Ascii::Lower(what);
    std::size_t from = 0;
    for (std::size_t at = lower.find(needle); at != std::string::npos; at = lower.find(needle, from)) {
        result += text.substr(from, at - from) + with;
        from = at + needle.size();
    }
    return result + text.substr(from);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw base::IOError("The file " + path + " cannot be written");
    }
}

template <typename Map>
const std::vector<std::uint8_t>* Find(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

void ShowError(const std::string& text) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogError(text);
    }
}

}  // namespace

Drawing::Drawing(std::string name) : Name(std::move(name)), Identifier(core::Guid::NewGuid()) {}

ContainerPtr Drawing::ToContainer(std::optional<core::DateTime>& createdDate, core::Guid& version) const {
    ContainerPtr container = MakeGroupContainer(Name, shared::FeatureTypes::Drawing, createdDate);
    if (version == core::Guid()) {
        version = core::Guid::NewGuid();
    }
    container->Info->Identifier = Identifier;
    container->Info->VersionIdentifier = version;
    core::OrderedJson parts = core::OrderedJson::array();
    std::size_t index = 0;
    for (const auto& [type, entries] : Content) {
        for (const auto& [key, bytes] : entries) {
            const std::string file = "part" + std::to_string(index++);
            parts.push_back({{"Type", static_cast<std::int32_t>(type)}, {"Key", key}, {"File", file}});
            container->FileDependencies.insert_or_assign(file, bytes);
        }
    }
    core::OrderedJson objects = core::OrderedJson::array();
    for (const core::Guid& object : Objects) {
        objects.push_back(object.ToString());
    }
    const core::OrderedJson content = {{"Name", Name},
                                       {"Identifier", Identifier.ToString()},
                                       {"PageWidth", PageWidth},
                                       {"PageHeight", PageHeight},
                                       {"TemplateName", TemplateName},
                                       {"UseWholeModel", UseWholeModel},
                                       {"UseSingleObjects", UseSingleObjects},
                                       {"UseColors", UseColors},
                                       {"Bearing", Bearing},
                                       {"LastUpdate", LastUpdate},
                                       {"Objects", objects},
                                       {"Parts", parts}};
    container->Content = content.dump();
    return container;
}

Drawing Drawing::Load(const shared::SerializationContainer& container) {
    if (!container.Info || container.Info->FeatureType != shared::FeatureTypes::Drawing) {
        throw base::FormatError("The container holds no drawing");
    }
    Drawing drawing(container.Info->Name);
    drawing.Identifier = container.Info->Identifier;
    const core::OrderedJson content =
        core::OrderedJson::parse(container.Content.value_or("{}"), nullptr, false);
    if (!content.is_object()) {
        throw base::FormatError("The drawing " + drawing.Name + " has no readable content");
    }
    if (const auto name = content.find("Name"); name != content.end() && name->is_string()) {
        drawing.Name = name->get<std::string>();
    }
    if (const auto id = content.find("Identifier"); id != content.end() && id->is_string()) {
        if (const auto guid = core::Guid::TryParse(id->get<std::string>())) {
            drawing.Identifier = *guid;
        }
    }
    for (const char* side : {"PageWidth", "PageHeight"}) {
        const auto value = content.find(side);
        if (value != content.end() && value->is_number()) {
            (std::string_view(side) == "PageWidth" ? drawing.PageWidth : drawing.PageHeight) =
                value->get<double>();
        }
    }
    const auto text = [&content](const char* key, std::string& into) {
        if (const auto value = content.find(key); value != content.end() && value->is_string()) {
            into = value->get<std::string>();
        }
    };
    const auto flag = [&content](const char* key, bool& into) {
        if (const auto value = content.find(key); value != content.end() && value->is_boolean()) {
            into = value->get<bool>();
        }
    };
    text("TemplateName", drawing.TemplateName);
    text("LastUpdate", drawing.LastUpdate);
    flag("UseWholeModel", drawing.UseWholeModel);
    flag("UseSingleObjects", drawing.UseSingleObjects);
    flag("UseColors", drawing.UseColors);
    if (const auto bearing = content.find("Bearing"); bearing != content.end() && bearing->is_number()) {
        drawing.Bearing = bearing->get<double>();
    }
    if (const auto objects = content.find("Objects"); objects != content.end() && objects->is_array()) {
        for (const auto& object : *objects) {
            if (const auto guid =
                    object.is_string() ? core::Guid::TryParse(object.get<std::string>()) : std::nullopt) {
                drawing.Objects.push_back(*guid);
            }
        }
    }
    const auto parts = content.find("Parts");
    if (parts == content.end()) {
        return drawing;
    }
    if (!parts->is_array() || parts->size() > kMaxParts) {
        throw base::FormatError("The parts of the drawing " + drawing.Name + " cannot be read");
    }
    for (const auto& part : *parts) {
        if (!part.is_object() || !part.contains("Type") || !part["Type"].is_number_integer() ||
            !part.contains("Key") || !part["Key"].is_string() || !part.contains("File") ||
            !part["File"].is_string()) {
            throw base::FormatError("A part of the drawing " + drawing.Name + " cannot be read");
        }
        const auto whole = core::WholeInt32(part["Type"]);
        if (!whole || *whole < 0 || *whole > 3) {
            throw base::FormatError("A part of the drawing " + drawing.Name + " has the unknown type " +
                                    part["Type"].dump());
        }
        const std::int32_t type = *whole;
        const std::string file = part["File"].get<std::string>();
        const auto* bytes = Find(container.FileDependencies, file);
        if (bytes == nullptr) {
            throw base::FormatError("The drawing " + drawing.Name + " misses its part " + file);
        }
        drawing.Content[static_cast<DrawingSaveType>(type)].insert_or_assign(part["Key"].get<std::string>(),
                                                                             *bytes);
    }
    return drawing;
}

DrawingObject::DrawingObject() {
    SetDefaultName("Drawing");
}

bool DrawingObject::IsAvailable(ObjectTypes parentType) {
    const auto tab = RenderController::CurrentTab();
    return parentType == ObjectTypes::Sketch ? tab == RenderController::SketchTab
                                             : tab == RenderController::RootTab;
}

void DrawingObject::CreateNewInstance(const ObjectPtr&) {
    Drawing = trees::Drawing(DefaultName());
    SetShowQuickActionPanel(false);
    SetCreatedSuccessfully(true);
    if (auto* window = core::InstanceLocator::Resolve<IDrawingExportWindow>()) {
        SetCreatedSuccessfully(window->Show(std::static_pointer_cast<DrawingObject>(shared_from_this())));
    }
}

core::Routine DrawingObject::ToContainer(ContainerCallback callback) {
    Drawing.Name = Name();
    callback(Drawing.ToContainer(_createdDate, _version));
    co_return;
}

ObjectPtr DrawingObject::FromContainer(const shared::SerializationContainer& container) {
    auto object = Make<DrawingObject>();
    object->Drawing = trees::Drawing::Load(container);
    object->StoreName(object->Drawing.Name);
    if (container.Info) {
        object->_createdDate = container.Info->CreatedDate;
        object->_version = container.Info->VersionIdentifier;
    }
    return object;
}

ObjectPtr DrawingObject::CreateCopy() {
    throw base::NotImplementedError("A drawing object cannot be copied.");
}

void DrawingObject::View() {
    const auto svg = Drawing.Content.find(DrawingSaveType::Svg);
    const auto* whole = svg != Drawing.Content.end() ? Find(svg->second, trees::Drawing::WholePart) : nullptr;
    if (whole == nullptr) {
        ShowError(shell::ScriptLocalization::App_Drawing::TXT_SvgNotFinished());
        return;
    }
    if (auto* viewer = core::InstanceLocator::Resolve<IDrawingViewer>()) {
        viewer->ShowDrawing(Name(), Drawing.Identifier, *whole);
    } else {
        core::Logger().LogWarning("No viewer shows the drawing " + Name());
    }
}

std::vector<std::string> DrawingObject::SaveTo(const std::string& path) const {
    std::vector<std::string> written;
    const auto partsOf = [this](DrawingSaveType type) -> const trees::Drawing::Parts* {
        const auto found = Drawing.Content.find(type);
        return found != Drawing.Content.end() ? &found->second : nullptr;
    };
    if (EndsWithIgnoreCase(path, ".svg")) {
        const auto* svg = partsOf(DrawingSaveType::Svg);
        const auto* whole = svg != nullptr ? Find(*svg, trees::Drawing::WholePart) : nullptr;
        if (whole == nullptr) {
            throw base::InvalidOperationError("The drawing " + Name() + " has no SVG content yet");
        }
        WriteFile(path, *whole);
        written.push_back(path);
    } else if (EndsWithIgnoreCase(path, ".png")) {
        if (const auto* png = partsOf(DrawingSaveType::Png)) {
            for (const auto& [key, bytes] : *png) {
                const std::string target = ReplaceAllIgnoreCase(path, ".png", key + ".png");
                WriteFile(target, bytes);
                written.push_back(target);
            }
        }
    } else if (EndsWithIgnoreCase(path, ".pdf")) {
        throw base::NotSupportedError("The drawing " + Name() +
                                      " cannot be written as PDF by this program: " + path);
    }
    return written;
}

void DrawingObject::Save() {
    auto* chooser = core::InstanceLocator::Resolve<IFileSaveChooser>();
    if (chooser == nullptr) {
        return;
    }
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    chooser->ChooseSavePath(SaveExtensions, [weak](const std::string& path) {
        auto self = std::dynamic_pointer_cast<DrawingObject>(weak.lock());
        if (!self) {
            return;
        }
        try {
            self->SaveTo(path);
        } catch (const std::exception& error) {
            ShowError(error.what());
        }
    });
}

}  // namespace qzr::trees

/*
 * Holds one generated drawing as a tree object and moves its bytes to where they are needed: a
 * viewer tab, files on disk or a project container. An export window fills the drawing's content
 * after the object is created; viewing and saving only read that content. Save asks for a path and
 * hands it to SaveTo, which picks the form from the path's ending and reports trouble by throwing.
 * Save and View turn trouble into messages for the user. Container work is left to
 * DrawingPersistenceManager, while this object keeps the creation date and version between saves.
 */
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
#include "trees/DrawingPersistenceManager.h"
#include "trees/FolderObject.h"
#include "trees/ModelObject.h"

namespace qzr::trees {

namespace {

using model::render::RenderController;

// The size test comes first because substr would be given a wrapped, huge offset for a text
// shorter than the suffix.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return suffix.size() <= text.size() &&
           base::Ascii::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The path of one area's file: the path's ending (which the caller has checked) becomes the key and the
// ending in small letters; a folder whose name holds the ending stays the folder chosen.
std::string PartPath(const std::string& path, std::string_view ending, const std::string& key) {
    // Only the length of the ending is used to cut, so its case in the path does not matter:
    // "/out/plan.PNG" with ".png" and "_top" gives "/out/plan_top.png".
    return path.substr(0, path.size() - ending.size()) + key + std::string(ending);
}

// Filled areas as outlines: every fill colour item of the page's styles ("fill:#…;") becomes
// "fill:none;"; an item without its closing ";" on the same line stays.
std::vector<std::uint8_t> WithoutFills(const std::vector<std::uint8_t>& svg) {
    static constexpr std::string_view kFill = "fill:#";
    static constexpr std::string_view kNone = "fill:none;";
    const std::string_view text(reinterpret_cast<const char*>(svg.data()), svg.size());
    std::vector<std::uint8_t> result;
    result.reserve(svg.size());
    // Everything before this offset has already been dealt with in the result. Each turn copies
    // from here up to the next match, and the rest is copied after the loop. For example,
    // "fill:#ff0000;stroke:#000" becomes "fill:none;stroke:#000".
    std::size_t from = 0;
    for (std::size_t at = text.find(kFill); at != std::string_view::npos; at = text.find(kFill, from)) {
        const std::size_t end = text.find_first_of(";\n\r", at + kFill.size());
        if (end == std::string_view::npos || text[end] != ';') {
            result.insert(result.end(), svg.begin() + static_cast<std::ptrdiff_t>(from),
                          svg.begin() + static_cast<std::ptrdiff_t>(at + kFill.size()));
            // Stepping past the marker just copied makes the next search start behind it; without
            // this the same match would be found forever.
            from = at + kFill.size();
            continue;
        }
        result.insert(result.end(), svg.begin() + static_cast<std::ptrdiff_t>(from),
                      svg.begin() + static_cast<std::ptrdiff_t>(at));
        result.insert(result.end(), kNone.begin(), kNone.end());
        // The old ";" is skipped because kNone brings its own.
        from = end + 1;
    }
    result.insert(result.end(), svg.begin() + static_cast<std::ptrdiff_t>(from), svg.end());
    return result;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at that point, as on a full disk,
    // still shows in the stream state tested next.
    out.close();
    if (!out) {
        throw base::IOError("The file " + path + " cannot be written");
    }
}

// The pointer leads into the map itself and is good only as long as the map keeps that entry; null
// means the key is absent.
template <typename Map>
const std::vector<std::uint8_t>* Find(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// With no message box service the text goes to the log, so the error is not lost.
void ShowError(const TreeObjectServices& services, const std::string& text) {
    if (auto* boxes = Ask(services.Boxes)) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogError(text);
    }
}

}  // namespace

// Each new drawing gets its own identifier; loading one from a container replaces it with the
// stored identifier.
Drawing::Drawing(std::string name) : Name(std::move(name)), Identifier(core::Guid::NewGuid()) {}

DrawingObject::DrawingObject(TreeObjectServicesPtr services) : _services(std::move(services)) {
    SetDefaultName("Drawing");
}

// Under a sketch a drawing is offered only on the sketch tab, under any other parent only on the
// root tab.
bool DrawingObject::IsAvailable(ObjectTypes parentType) {
    const auto tab = RenderController::CurrentTab();
    return parentType == ObjectTypes::Sketch ? tab == RenderController::SketchTab
                                             : tab == RenderController::RootTab;
}

void DrawingObject::CreateNewInstance(const ObjectPtr&) {
    // The drawing is replaced before the window is shown, since the window fills this very member.
    // The type needs its namespace here because the member of the same name hides it.
    Drawing = trees::Drawing(DefaultName());
    SetShowQuickActionPanel(false);
    SetCreatedSuccessfully(true);
    if (auto* window = Ask(_services->DrawingExport)) {
        // The window's answer overrides the success set above, which stands only when no window is
        // available. The object must already be owned by a shared_ptr, or shared_from_this throws.
        SetCreatedSuccessfully(window->Show(std::static_pointer_cast<DrawingObject>(shared_from_this())));
    }
}

core::Routine DrawingObject::ToContainer(ContainerCallback callback) {
    Drawing.Name = Name();
    // The date and version members are passed by reference, so a version made by the first save is
    // kept and used again by later ones.
    callback(DrawingPersistenceManager::Save(Drawing, _createdDate, _version));
    co_return;
}

ObjectPtr DrawingObject::FromContainer(const shared::SerializationContainer& container,
                                       TreeObjectServicesPtr services) {
    auto object = Make<DrawingObject>(std::move(services));
    object->Drawing = DrawingPersistenceManager::Load(container);
    // The name comes from the loaded drawing rather than the container's info, because Load
    // prefers the name stored in the content.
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
    // Only the SVG part under the key "All" can be shown; area pictures alone count as a drawing
    // that is not finished.
    const auto* whole = svg != Drawing.Content.end() ? Find(svg->second, trees::Drawing::WholePart) : nullptr;
    if (whole == nullptr) {
        ShowError(*_services, shell::ScriptLocalization::App_Drawing::TXT_SvgNotFinished());
        return;
    }
    if (auto* viewer = Ask(_services->DrawingViewer)) {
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
    // The explicit reference return type avoids copying the page; the bytes stay in Content, which
    // this const method does not change.
    const auto wholeSvg = [&]() -> const std::vector<std::uint8_t>& {
        const auto* svg = partsOf(DrawingSaveType::Svg);
        const auto* whole = svg != nullptr ? Find(*svg, trees::Drawing::WholePart) : nullptr;
        if (whole == nullptr) {
            throw base::InvalidOperationError("The drawing " + Name() + " has no SVG content yet");
        }
        return *whole;
    };
    // Asked for only by the PDF and DXF branches, so SVG and PNG files can be written with no
    // writer registered.
    const auto writer = [&](const char* form) -> const IDrawingFileWriter& {
        const auto* found = Ask(_services->DrawingWriter);
        if (found == nullptr) {
            throw base::NotSupportedError("The drawing " + Name() + " cannot be written as " + form +
                                          " by this program: " + path);
        }
        return *found;
    };
    if (EndsWithIgnoreCase(path, ".svg")) {
        WriteFile(path, wholeSvg());
        written.push_back(path);
    } else if (EndsWithIgnoreCase(path, ".png")) {
        if (const auto* png = partsOf(DrawingSaveType::Png)) {
            for (const auto& [key, bytes] : *png) {
                const std::string target = PartPath(path, ".png", key);
                WriteFile(target, bytes);
                written.push_back(target);
            }
        }
    } else if (EndsWithIgnoreCase(path, ".pdf")) {
        // The page is fetched before the writer, so a drawing lacking both reports the missing
        // SVG.
        const std::vector<std::uint8_t>& svg = wholeSvg();
        const IDrawingFileWriter& pdfs = writer("PDF");
        core::Logger().Log("Started: PDF creation");
        // The ending ".acad.pdf" also ends in ".pdf", so both arrive in this branch and are told
        // apart here. The PDF is complete in memory before WriteFile truncates the target; a
        // failed conversion leaves an existing file as it was.
        const std::vector<std::uint8_t> pdf =
            EndsWithIgnoreCase(path, ".acad.pdf")
                ? pdfs.PdfFromSvg(WithoutFills(svg), Drawing.PageWidth, Drawing.PageHeight)
                : pdfs.PdfFromSvg(svg, Drawing.PageWidth, Drawing.PageHeight);
        core::Logger().Log("Finished: PDF creation");
        WriteFile(path, pdf);
        written.push_back(path);
    } else if (EndsWithIgnoreCase(path, ".dxf")) {
        // Without area pictures the result is an empty list, and no writer is asked for.
        if (const auto* png = partsOf(DrawingSaveType::Png)) {
            const IDrawingFileWriter& dxfs = writer("DXF");
            // Every area is traced before anything is written: a picture that cannot be read leaves no
            // half of the files behind.
            std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
            for (const auto& [key, bytes] : *png) {
                const std::string dxf = dxfs.DxfFromPng(bytes);
                files.emplace_back(PartPath(path, ".dxf", key),
                                   std::vector<std::uint8_t>(dxf.begin(), dxf.end()));
            }
            for (const auto& [target, bytes] : files) {
                WriteFile(target, bytes);
                written.push_back(target);
            }
        }
    }
    return written;
}

void DrawingObject::Save() {
    auto* chooser = Ask(_services->SaveChooser);
    if (chooser == nullptr) {
        return;
    }
    // The chooser may call back after the object has left the tree. A weak pointer neither keeps
    // the object alive nor dangles; the callback then simply does nothing.
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    chooser->ChooseSavePath(SaveExtensions, [weak](const std::string& path) {
        auto self = std::dynamic_pointer_cast<DrawingObject>(weak.lock());
        if (!self) {
            return;
        }
        // Errors from SaveTo end here as a message, so none of the standard exceptions it throws
        // reach the chooser.
        try {
            self->SaveTo(path);
        } catch (const std::exception& error) {
            ShowError(*self->_services, error.what());
        }
    });
}

}  // namespace qzr::trees

/*
 * Makes drawings of model objects on a template page and reads the list of templates. The work is
 * done in routines that yield while they wait and hand their outcome to a callback, either a value
 * or no value with a message. Making a drawing downloads the page first, then chooses the
 * elements, gathers their meshes by object name and passes everything to the SVG exporter. No
 * value with an empty message means that the work was stopped or gave no result, without an error
 * text to show.
 */
#include "output/DrawingExport.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/render/Mesh.h"
#include "interaction/picking/IClippingVolumes.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "pid/export/SvgPdfWriter.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::output {

namespace {

using drawings::DrawingArea;
using math::Vector3D;
using model::elements::ElementIdentifier;

// Each list is copied in a block of its own, so that the synchronised view of one is gone before
// the next is taken.
std::shared_ptr<engine::Mesh> ToEngineMesh(const model::streaming::MeshStorage::Mesh& mesh) {
    std::vector<math::types::Vector3> vertices;
    std::vector<math::types::Vector3> normals;
    std::vector<std::int32_t> indices;
    {
        const auto items = mesh.Vertices()->Synchronized();
        vertices.assign(items.begin(), items.end());
    }
    {
        const auto items = mesh.Normals()->Synchronized();
        for (const auto& normal : items) {
            normals.push_back(normal.ToVector());
        }
    }
    {
        const auto items = mesh.Indices()->Synchronized();
        indices.assign(items.begin(), items.end());
    }
    const auto count = static_cast<std::int32_t>(vertices.size());
    std::erase_if(indices, [count](std::int32_t index) { return index < 0 || index >= count; });
    // Integer division cuts off an incomplete last triangle: 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    auto result = std::make_shared<engine::Mesh>("Drawing object");
    // Decided before the vertices are moved away, when their size can still be read. Normals are
    // passed on only if there is exactly one for each vertex.
    const bool withNormals = normals.size() == vertices.size();
    result->SetVertices(std::move(vertices));
    if (withNormals) {
        result->SetNormals(std::move(normals));
    }
    result->SetTriangles(indices);
    return result;
}

// Alpha is fixed at 255, so a transparent object is drawn in its full colour.
std::uint32_t Argb(const math::types::Color32& c) {
    return DrawingArea::ToUint({c.r, c.g, c.b, 255});
}

}  // namespace

std::vector<std::uint8_t> DrawingFileWriter::PdfFromSvg(std::span<const std::uint8_t> svg, double pageWidth,
                                                        double pageHeight) const {
    return pid::WriteSvgAsPdf(svg, pageWidth, pageHeight);
}

std::string DrawingFileWriter::DxfFromPng(std::span<const std::uint8_t> png) const {
    DrawingArea area;
    area.SetTexture(png);
    area.CreateMidLineVhl();
    // A member of a local object is copied on return unless it is moved explicitly.
    return std::move(area.D);
}

DrawingExport::DrawingExport(DrawingExportServices services) : _services(std::move(services)) {}

// The parameters are taken by value because the routine goes on after the call that created it has
// returned; references could dangle by then.
core::Routine DrawingExport::Download(
    std::string url, std::function<void(std::optional<std::vector<std::uint8_t>>, std::string)> done) {
    if (!_services.Downloaders) {
        done(std::nullopt, "No downloads for " + url);
        co_return;
    }
    const std::shared_ptr<platform::IFileDownloader> downloader = _services.Downloaders->Create();
    downloader->Init(url);
    // The plain pointer stays valid through the wait, since the routine's own shared pointer keeps
    // the downloader alive.
    platform::IFileDownloader* pending = downloader.get();
    co_yield core::WaitUntil{[pending] { return pending->IsDone(); }};
    // A response code of 400 or more counts as a failure even without an error message: a 404 is
    // then reported as the address followed by "response 404".
    if (downloader->ErrorMessage() || downloader->ResponseCode() >= 400) {
        done(std::nullopt, url + ": " +
                               downloader->ErrorMessage().value_or(
                                   "response " + std::to_string(downloader->ResponseCode())));
        co_return;
    }
    const std::string text = downloader->Text();
    // A text of exactly the permitted size still passes. The check comes before the bytes are
    // copied for the caller.
    if (text.size() > MaxTemplateBytes) {
        done(std::nullopt, url + " is larger than a drawing template may be");
        co_return;
    }
    done(std::vector<std::uint8_t>(text.begin(), text.end()), {});
}

core::Routine DrawingExport::LoadTemplates(
    std::function<void(std::optional<std::vector<drawings::DrawingTemplate>>, std::string)> done) {
    if (!_services.Paths) {
        done(std::nullopt, "No model is loaded");
        co_return;
    }
    const std::string url = _services.Paths->GetDrawingTemplatesIndexFile().Url;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string message;
    // Capturing by reference works because the locals belong to this routine, which stays
    // suspended with them until the download is finished.
    co_yield Download(url, [&](std::optional<std::vector<std::uint8_t>> got, std::string why) {
        bytes = std::move(got);
        message = std::move(why);
    });
    if (!bytes) {
        done(std::nullopt, url);
        co_return;
    }
    // Content that cannot be read as templates ends in the callback with the exception's text,
    // rather than as an exception leaving the routine.
    try {
        done(drawings::ReadDrawingTemplates(*bytes), {});
    } catch (const std::exception& error) {
        done(std::nullopt, url + ": " + error.what());
    }
}

// Gives no bounds if there is no clipping source, if it answers null or if no volume is set; the
// drawing is then not clipped by a volume.
std::optional<math::BoundsD> DrawingExport::ClipBounds() const {
    const interaction::IClippingVolumes* clipping = _services.Clipping ? _services.Clipping() : nullptr;
    const auto volume = clipping != nullptr ? clipping->VolumeClippingBounds() : std::nullopt;
    if (!volume) {
        return std::nullopt;
    }
    // In the axes the meshes are measured in (scene positions with engineering axes).
    const Vector3D size = math::Extensions::ToEngineeringCoordinates(volume->size());
    // Changing axes can turn the sign of a component, and a size must not be negative; the centre
    // keeps its signs.
    return math::BoundsD(math::Extensions::ToEngineeringCoordinates(volume->center),
                         Vector3D(std::abs(size.X), std::abs(size.Y), std::abs(size.Z)));
}

core::Routine DrawingExport::CreateDrawing(
    DrawingRequest request, drawings::DrawingProgress progress,
    std::function<void(std::optional<DrawingOutcome>, std::string)> done) {
    if (!_services.Paths || !_services.Elements) {
        done(std::nullopt, "No model is loaded");
        co_return;
    }
    const std::string url = _services.Paths->GetDrawingTemplatesSvgFilePath(request.Template.BorderFile).Url;
    std::optional<std::vector<std::uint8_t>> page;
    std::string message;
    co_yield Download(url, [&](std::optional<std::vector<std::uint8_t>> got, std::string why) {
        page = std::move(got);
        message = std::move(why);
    });
    // Without its page no drawing can be made, so this ends before any mesh is requested.
    if (!page) {
        done(std::nullopt, message);
        co_return;
    }
    // The objects: the selected ones, or every one the view shows.
    exporting::ElementSet elements;
    if (request.SelectedObjectsOnly) {
        if (_services.Selection != nullptr) {
            // A selection may also hold elements of other sources, which are left out. Unlike in
            // the branch below, the enabled state is not asked for here.
            for (const ElementIdentifier& id : _services.Selection->SelectedObjects()) {
                if (id.Source == model::elements::ElementSource::ThreeD) {
                    elements.insert(id);
                }
            }
        }
    } else {
        for (const auto& properties : _services.Elements->AllElementProperties()) {
            if (properties.GetEnabled()) {
                elements.insert(properties.Id());
            }
        }
    }
    DrawingOutcome outcome;
    drawings::DrawingInput input;
    input.Name = request.Name;
    input.TemplatePage = std::move(*page);
    input.Areas = request.Template.DrawingAreas;
    input.UseColors = request.UseColors;
    input.MaxTextureSize = _services.MaxTextureSize;
    input.MemoryFits = _services.MemoryFits;
    input.ClipBounds = ClipBounds();
    input.Model = _services.View;
    std::map<std::string, std::size_t> slots;
    // With no elements or no mesh source the object list stays empty, and the drawing is still
    // made.
    if (!elements.empty() && _services.Meshes != nullptr) {
        auto meshes = _services.Meshes->RequestMeshDataForElement(elements, nullptr, nullptr);
        for (auto it = meshes.begin(); it != meshes.end(); ++it) {
            // An empty entry means that no mesh is ready yet. The routine reports progress and
            // gives up its turn before it asks again; a false answer from the progress callback
            // stops the work.
            if (!*it) {
                if (!progress({}, 0.0F)) {
                    done(std::nullopt, {});
                    co_return;
                }
                co_yield nullptr;
                continue;
            }
            const exporting::MeshObjectWithColor& item = **it;
            // Skipped before a slot is taken, so an object without any mesh does not appear in the
            // drawing.
            if (!item.MeshObject) {
                continue;
            }
            // The current size is the index the object gets if its name is new. Meshes named A, B,
            // A go to objects 0, 1 and 0, so the third joins the first.
            auto [slot, added] = slots.try_emplace(item.ObjectName, input.Objects.size());
            if (added) {
                // Objects and Elements grow together and share their indices, and the first mesh
                // decides the colour. The outcome's list can be shorter, as it takes only names
                // that parse as a GUID.
                input.Objects.push_back({{}, Argb(item.Color)});
                input.Elements.push_back(item.MeshIdentifier.PartIdentifier.ElementIdentifier);
                if (const auto guid = core::Guid::TryParse(item.ObjectName)) {
                    outcome.Objects.push_back(*guid);
                }
            }
            input.Objects[slot->second].Meshes.push_back({ToEngineMesh(*item.MeshObject)});
        }
    }
    std::optional<drawings::DrawingResult> result;
    // The input is moved away here, so what the caller needs later has already been stored in the
    // outcome.
    co_yield drawings::SvgImporterAndExporter::CreateDrawing(
        std::move(input), progress,
        [&result](std::optional<drawings::DrawingResult> made) { result = std::move(made); });
    if (!result) {
        done(std::nullopt, {});
        co_return;
    }
    outcome.Result = std::move(*result);
    done(std::move(outcome), {});
}

}  // namespace qzr::output

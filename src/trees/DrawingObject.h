#pragma once

// A drawing made from the 3D view, kept in the user object tree: its generated content (the whole drawing
// as SVG, and PNG, DXF and PDF parts) travels in project files as a drawing container; the user views it
// and writes it out as SVG, PDF, PNG or DXF files.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/ids/Guid.h"
#include "core/time/DateTime.h"
#include "trees/BaseQZRObject.h"
#include "trees/TreeObjectServices.h"

namespace qzr::trees {

enum class DrawingSaveType : std::int32_t { Pdf = 0, Svg = 1, Dxf = 2, Png = 3 };

// One generated drawing: its parts by save type and part key ("All" holds the whole drawing).
struct Drawing {
    static constexpr const char* WholePart = "All";
    using Parts = core::OrderedMap<std::string, std::vector<std::uint8_t>>;

    std::string Name;
    core::Guid Identifier;
    std::map<DrawingSaveType, Parts> Content;
    double PageWidth = 0.0;
    double PageHeight = 0.0;
    // How it was made: the template, the options, the bearing (radians), when (UTC, ISO 8601) and of
    // which objects (their GUIDs).
    std::string TemplateName;
    bool UseWholeModel = false;
    bool UseSingleObjects = false;
    bool UseColors = false;
    double Bearing = 0.0;
    std::string LastUpdate;
    std::vector<core::Guid> Objects;

    // Written into and read from project files by DrawingPersistenceManager.
    explicit Drawing(std::string name = {});
};

// Where a drawing is shown; the user interface registers one.
class IDrawingViewer {
public:
    virtual ~IDrawingViewer() = default;
    // Shows the SVG of the drawing in a tab named `name`, identified by `identifier`.
    virtual void ShowDrawing(const std::string& name, const core::Guid& identifier,
                             const std::vector<std::uint8_t>& svg) = 0;
};

// The drawing's file forms made by the drawing and sheet libraries; the user interface registers one.
class IDrawingFileWriter {
public:
    virtual ~IDrawingFileWriter() = default;
    // The SVG page as a one-page PDF of `pageWidth` × `pageHeight` points.
    virtual std::vector<std::uint8_t> PdfFromSvg(std::span<const std::uint8_t> svg, double pageWidth,
                                                 double pageHeight) const = 0;
    // The centre lines of one drawing area's PNG picture as DXF text.
    virtual std::string DxfFromPng(std::span<const std::uint8_t> png) const = 0;
};

class DrawingObject;

// Where the objects of a new drawing are chosen and the drawing is made; the user interface registers
// one. It fills the object's drawing once the drawing is made and takes the object out of the tree when
// the user cancels or the drawing cannot be made.
class IDrawingExportWindow {
public:
    virtual ~IDrawingExportWindow() = default;
    // False when no drawing can be made now (no model is loaded): the object is then not added.
    virtual bool Show(const std::shared_ptr<DrawingObject>& drawing) = 0;
};

class DrawingObject final : public BaseQZRObject, public ISaveable, public IViewable, public IRenameable {
public:
    static constexpr const char* SaveExtensions = "svg|pdf|acad.pdf|png|dxf";

    explicit DrawingObject(TreeObjectServicesPtr services);

    trees::Drawing Drawing;

    ObjectTypes Type() const override { return ObjectTypes::Drawing; }
    static bool IsAvailable(ObjectTypes parentType);

    void CreateNewInstance(const ObjectPtr& parent) override;
    core::Routine ToContainer(ContainerCallback callback) override;
    static ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                   TreeObjectServicesPtr services);
    ObjectPtr CreateCopy() override;
    void View() override;
    void DefaultAction() override { View(); }
    // Asks where to write the drawing; the path's ending chooses what is written.
    void Save() override;
    // Writes the drawing for the path's ending: ".svg" the whole page; ".pdf" the page as PDF (".acad.pdf"
    // with its filled areas as outlines); ".png" and ".dxf" one file per area picture, the area's key
    // put before the ending (".dxf" its centre lines). Returns the files written. A missing whole SVG,
    // or a form no registered writer makes, is an error naming the cause; any other ending writes
    // nothing.
    std::vector<std::string> SaveTo(const std::string& path) const;
    void Rename(const std::string& newName) override { Drawing.Name = newName; }

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(ActionTypes::Save);
        AddQuickAction(ActionTypes::View);
    }

private:
    TreeObjectServicesPtr _services;
    std::optional<core::DateTime> _createdDate;
    core::Guid _version;
};

}  // namespace qzr::trees

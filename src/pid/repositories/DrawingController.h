#pragma once

// The XML companion of a PDF drawing: where the 3D objects appear on the page, per object a bounding
// rectangle and, for line-like objects, a line. Read into clickable areas in the coordinates of the shown
// page, grouped by the 3D element they select. The controller holds no state: its routines are called by
// the PDF views, and the drawing background colour's default ("#ffffff" when the setting is cleared) is
// kept with the other view settings by interaction::views::GuiInteractionController.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "model/ids/ElementIdentifier.h"
#include "platform/access/RequestPath.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::pid {

using math::types::Rect;
using math::types::Vector2;

struct DrawingClickArea {
    std::set<std::string> ids;
    Rect RelativeBoundRect;
    Vector2 RelativeLineStart;
    Vector2 RelativeLineEnd;
    Rect BoundingBox;
    Vector2 LineStart;
    Vector2 LineEnd;

    Vector2 LineOffset() const { return LineEnd - LineStart; }
    bool IsLine() const { return LineOffset() != Vector2(0, 0); }
    float LineLength() const { return LineOffset().magnitude(); }
    // The signed angle in degrees from the x axis to the line.
    float Angle() const;
    bool PointingDown() const { return LineOffset().y < 0; }
};

// One area as the companion states it, in companion units.
struct CompanionArea {
    std::set<std::string> Uids;
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    Vector2 Start;
    Vector2 End;
};

struct CompanionPage {
    // The areas by their id text, ids in the order they first appear.
    std::vector<std::pair<std::string, std::vector<CompanionArea>>> Information;
    float Width = 0, Height = 0;
    float OffsetX = -1, OffsetY = -1;
    float SizeX = -1, SizeY = -1;
};

using ClickAreaMap =
    std::vector<std::pair<model::elements::ElementIdentifier, std::vector<DrawingClickArea>>>;
// The 3D element of a GUID, or none when the model has none.
using ElementResolver = std::function<std::optional<model::elements::ElementIdentifier>(const core::Guid&)>;

class DrawingController {
public:
    // The largest companion read: the sheet reader's caps.
    static constexpr std::size_t MaxBytes = 256u * 1024u * 1024u;
    static constexpr std::size_t MaxElements = 4'000'000;

    // Downloads the companion of a drawing (an optional model file) and calls `callback` with its text; a
    // missing or unreadable companion calls nothing. The caller runs the routine and keeps `downloaders`
    // alive while it runs.
    static core::Routine LoadXmlFile(platform::RequestPath path,
                                     platform::IFileDownloaderFactory& downloaders,
                                     std::function<void(const std::string&)> callback);
    // Reads a companion; a text that is no XML, or one beyond the caps, is a base::FormatError.
    static CompanionPage ParseXML(std::string_view xml);
    // The areas of the elements the model has, largest objects first. A page without a size has none.
    static ClickAreaMap HandleXMLFile(std::string_view xml, const Vector2& imageSize,
                                      const Vector2& originalSize, bool pdf, const ElementResolver& resolve);
};

}  // namespace qzr::pid

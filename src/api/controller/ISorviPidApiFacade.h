#pragma once

// What the commands of a batch on P&ID drawings ask of the P&ID viewer: narrowing the found elements to
// chosen drawings, the drawings' selections and colours, fitting the drawings to elements and telling the
// drawings that hold elements. A drawing is named by its path; every drawing is worked on in its first
// display state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::api {

class ISorviPidApiFacade {
public:
    // The pseudo names of a drawing filter: the drawing of the current tab, and every drawing in a tab.
    static constexpr const char* CurrentDrawing = "QZRCurrent";
    static constexpr const char* AllOpenDrawings = "QZRAllOpen";

    struct Drawing {
        std::string Path;
        bool IsOpen = false;
        bool IsFocused = false;
    };

    virtual ~ISorviPidApiFacade() = default;

    // The elements of `elements` that the drawings of `filter` hold; all of them when the filter is none or
    // empty. The pseudo names in `filter` are replaced by the paths they stand for.
    virtual std::vector<model::elements::ElementIdentifier> Filter(
        const std::vector<model::elements::ElementIdentifier>& elements,
        std::optional<DrawingFilter>& filter) = 0;
    // The selections of the drawings named (unknown paths skipped), or of every drawing when none is named.
    virtual void ClearSelection(const std::optional<DrawingFilter>& paths) = 0;
    // None removes the elements' colour.
    virtual void SetColor(const std::vector<model::elements::ElementIdentifier>& elements,
                          const std::optional<math::types::Color>& color) = 0;
    // Drawings without any of the elements keep their selection.
    virtual void SetSelection(const std::vector<model::elements::ElementIdentifier>& elements,
                              bool addToSelection) = 0;
    // The drawing shown zooms to its elements now; every other one when it has finished loading.
    virtual void FitObjects(const std::vector<model::elements::ElementIdentifier>& elements) = 0;
    // The drawings that hold any of the elements, in the order of their first element.
    virtual std::vector<Drawing> GetSorvipidDrawings(
        const std::vector<model::elements::ElementIdentifier>& elements) = 0;
    // Opens every drawing that holds one of the elements, without waiting for them to load.
    virtual void OpenDrawings(const std::vector<model::elements::ElementIdentifier>& elements) = 0;
};

// A drawing's path as a URI's characters: whatever may not stand in a URI becomes "%" and two upper-case
// hexadecimal digits of its UTF-8 bytes.
std::string EscapeUriString(std::string_view path);

}  // namespace qzr::api

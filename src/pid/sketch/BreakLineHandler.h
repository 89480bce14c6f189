#pragma once

// Breaking a sheet line where the user clicked it: the selected element's run of paths that holds the
// clicked path, and the runs that continue from its far end, become a break line once the user agrees.
// One handler serves one press of the break line button; it lives on until its question is answered.

#include <cstddef>
#include <memory>
#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {
class SorviPidLinePath;
class SorviPidView;
}  // namespace qzr::pid

namespace qzr::pid::sketch {

class BreakLineItem;
class RoutingItem;

using model::elements::ElementIdentifier;

class BreakLineHandler final : public std::enable_shared_from_this<BreakLineHandler> {
public:
    static constexpr const char* QuestionTerm = "SorviPid/BreakLineQuestion";
    static constexpr const char* CantBreakTerm = "SorviPid/BreakLineCantBreakLine";
    static constexpr const char* TitleTerm = "UIScripts/MessageBox/MessageBoxManager/TXT_Warning";

    explicit BreakLineHandler(SorviPidView* view) : _view(view) {}

    // The whole operation on the sheet: nothing happens without exactly one selected element with a line
    // path and a clicked path; a line that holds a break line already is refused with a message.
    void TryPerformBreakLine();
    // Makes one break line of the paths, broken off `selectedObjectId`. The sheet's undo history is
    // emptied: a break is not undone.
    BreakLineItem* PerformBreakLine(const ElementIdentifier& selectedObjectId,
                                    const std::vector<SorviPidLinePath*>& segment, RoutingItem* routing);

    // The line paths a break of the element's line may take, in scene order, without empty ones; the
    // routing line they belong to, if any, in `routing`.
    static std::vector<SorviPidLinePath*> DeterminePathsForBreakLine(SorviPidLinePath& path,
                                                                     RoutingItem*& routing);
    // The sheet symbols (an inline valve, a reducer) whose colliders lie within a unit of a free end of
    // one run and of a free end of another; each found symbol is a list of its line paths, once per pair
    // of runs it sits between.
    static std::vector<std::vector<SorviPidLinePath*>> DetermineComponentsConnectedToBreakLineSegments(
        const std::vector<SorviPidLinePath*>& candidates,
        const std::vector<std::vector<std::size_t>>& segments, const std::vector<std::size_t>& relevant);

    // Found by the last search.
    std::vector<std::vector<SorviPidLinePath*>> _componentsToBreak;

private:
    SorviPidView* _view = nullptr;
};

}  // namespace qzr::pid::sketch

/*
 * Carries out plan and comment commands directly in the call, with no routine to wait for.
 * Parameters are read by position and handed to the viewer, and only listing the comments writes
 * to `data`. Failures leave as exceptions.
 */
#include "api/controller/PlanAndCommentCommands.h"

#include <stdexcept>

#include "api/controller/CommandExecutor.h"
#include "api/controller/CommandParameters.h"

#include "base/Ascii.h"
#include "core/ids/Guid.h"

namespace qzr::api {

void PlanAndCommentCommands::Run(IViewerCommands& viewer, const ApiCommand& command,
                                 core::OrderedJson& data) {
    switch (command.Command) {
        case CommandType::ZidIraduSetAuth:
            viewer.SetIsolationPlanAuth(TextParameter(command, 0), TextParameter(command, 1),
                                        TextParameter(command, 2));
            break;
        case CommandType::ZidIraduCreateIsolationPlan:
            // Comes before the plan is created, so if this throws, no plan is created. Opening a
            // plan keeps the same order.
            CommandExecutor::EnsureFileTreeOpen(viewer);
            viewer.CreateIsolationPlan(TextParameter(command, 0), TextParameter(command, 1));
            break;
        case CommandType::ZidIraduOpenIsolationPlan:
            CommandExecutor::EnsureFileTreeOpen(viewer);
            viewer.OpenIsolationPlan(TextParameter(command, 0));
            break;
        case CommandType::OrvandelGetComments: {
            // Starts as an array so that a model without comments gives an empty list rather than
            // null.
            core::OrderedJson comments = core::OrderedJson::array();
            for (const IViewerCommands::CommentEntry& comment : viewer.Comments()) {
                core::OrderedJson entry = core::OrderedJson::object();
                entry["LinkedId"] = comment.LinkedId.ToString();
                entry["Text"] = comment.Text;
                comments.push_back(std::move(entry));
            }
            data["OrvandelComments"] = std::move(comments);
            break;
        }
        case CommandType::OrvandelFocusComment: {
            const std::string& text = TextParameter(command, 0);
            // Spaces around the identifier are tolerated, while the error message quotes the text
            // as it was given. The viewer is called only with an identifier that could be parsed.
            const auto linked = core::Guid::TryParse(base::Ascii::Trim(text));
            if (!linked) {
                throw std::runtime_error("'" + text + "' is no object identifier");
            }
            viewer.FocusComment(*linked);
            break;
        }
        default:
            throw std::logic_error("Not a plan or comment command: " + CommandName(command.Command));
    }
}

}  // namespace qzr::api

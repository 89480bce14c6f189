/*
 * Turns a drawing command into the matching call on the viewer, at once and without a result of
 * its own. Drawing commands take their input from a typed parameter record, while removal takes
 * the drawing id from the first text parameter.
 */
#include "api/controller/DrawingCommands.h"

#include <stdexcept>

#include "api/controller/CommandParameters.h"

namespace qzr::api {

namespace {

// The member pointer picks the optional record that belongs to the command, so one check serves
// all record types. The returned reference points into `command`.
template <class Record>
const Record& RecordOf(const ApiCommand& command,
                       const std::optional<Record> shared::ApiModel::ParameterBase::*member) {
    if (!command.AdditionalParameters || !((*command.AdditionalParameters).*member)) {
        const std::string name = CommandName(command.Command);
        throw std::runtime_error(name + " needs its parameter record \"" + name + "\"");
    }
    return *((*command.AdditionalParameters).*member);
}

}  // namespace

void DrawingCommands::Run(IViewerCommands& viewer, const ApiCommand& command) {
    using shared::ApiModel::ParameterBase;
    switch (command.Command) {
        case CommandType::DrawLine:
            viewer.DrawLine(RecordOf(command, &ParameterBase::DrawLine));
            break;
        case CommandType::PlaceText:
            viewer.PlaceText(RecordOf(command, &ParameterBase::PlaceText));
            break;
        case CommandType::PlacePoi:
            viewer.PlacePoi(RecordOf(command, &ParameterBase::PlacePoi));
            break;
        case CommandType::PlaceObj:
            viewer.PlaceObj(RecordOf(command, &ParameterBase::PlaceObj));
            break;
        case CommandType::DestroyDrawing: {
            const std::string& id = TextParameter(command, 0);
            // The viewer reports an unknown id by returning false, which becomes an error here so
            // that the client learns of it.
            if (!viewer.DestroyDrawing(id)) {
                throw std::runtime_error("Unknown drawing id: " + id);
            }
            break;
        }
        default:
            throw std::logic_error("Not a drawing command: " + CommandName(command.Command));
    }
}

}  // namespace qzr::api

/*
 * Holds the command table and answers from it: the name of a command, the command for a name or
 * number, and the count and kinds of its parameters. The row index is the enum value, so lookups
 * in both directions are plain casts. The kinds, written as letters, are turned into parameter
 * types once, on the first request for a signature, while names are read straight from the
 * constant rows. The combine options have a small table of names that works the same way.
 */
#include "api/commands/CommandType.h"

#include <array>
#include <limits>
#include <vector>

#include "base/Ascii.h"
#include "math/text/NumberText.h"

namespace qzr::api {

namespace {

// One row of the command table: the name, the least and greatest number of parameters and their kinds
// in order, one letter each (B bool, S text, N number, C colour, L integer); "*" before a letter means
// any number of that kind.
struct Row {
    std::string_view Name;
    std::int32_t Least;
    std::int32_t Greatest;
    std::string_view Kinds;
};

constexpr std::int32_t Any = std::numeric_limits<std::int32_t>::max();

// Row i describes the command with the value i: Fit is 9 and stands tenth. A row added, dropped or
// moved without the same change in the enum shifts the names and parameters of the commands after
// it. Too many rows do not compile, but too few do, and empty rows then fill the end.
constexpr std::array<Row, CommandTypeCount> kRows{{
    {"Unknown", 0, 0, ""},
    {"Relay", 0, 0, ""},
    {"Combine", 1, 1, "S"},
    {"Target", 1, 1, "S"},
    {"Auth", 0, 0, ""},
    {"SetAuthConfig", 2, 2, "SS"},
    {"ClearAuthConfig", 1, 1, "S"},
    {"CacheModel", 0, 1, "B"},
    {"LoadModel", 0, 0, ""},
    {"Fit", 0, 1, "B"},
    {"Select", 0, 1, "B"},
    {"ClearSelection", 0, 0, ""},
    {"SorviClip", 1, 1, "N"},
    {"VolumeClip", 1, 1, "N"},
    {"VolumeClipByCoordinates", 6, 6, "NNNNNN"},
    {"GetClippingInfo", 0, 0, ""},
    {"ClearClipping", 0, 0, ""},
    {"SetClippingPlane", 2, 2, "NN"},
    {"Highlight", 0, 0, ""},
    {"ClearHighlight", 0, 0, ""},
    {"Color", 1, 1, "C"},
    {"ClearColor", 0, 0, ""},
    {"SetVisibility", 1, 1, "B"},
    {"LoadConfigFile", 1, 2, "SS"},
    {"LoadFile", 1, 1, "S"},
    {"ProcessFile", 0, 0, ""},
    {"LoadColorFile", 1, 1, "S"},
    {"LoadSketch", 1, 2, "SS"},
    {"LoadOrm", 1, 1, "S"},
    {"LoadPackageFile", 1, 2, "SB"},
    {"LoadLinkFile", 1, 1, "S"},
    {"ClearLinks", 0, 0, ""},
    {"GetModelInfo", 0, 0, ""},
    {"GetSelectedObjects", 0, 0, ""},
    {"GetObjectsAttributes", 0, Any, "*S"},
    {"GetObjectsColors", 0, 0, ""},
    {"GetObjects", 0, 0, ""},
    {"GetObjectsBoundingBox", 0, 0, ""},
    {"GetObjectsSnapInfo", 0, 0, ""},
    {"GetCameraView", 0, 0, ""},
    {"SetCameraView", 6, 6, "NNNNNN"},
    {"SetCameraViewLookAtTarget", 6, 6, "NNNNNN"},
    {"ShowOnly", 0, 0, ""},
    {"SetVisibleAspects", 0, Any, "*S"},
    {"GetVisibleAspects", 0, 0, ""},
    {"ResetView", 0, 0, ""},
    {"AddEventCallback", 2, 2, "SL"},
    {"RemoveEventCallback", 1, 1, "L"},
    {"SearchFallback", 0, 0, ""},
    {"GetTreeConfiguration", 0, 0, ""},
    {"SetTreeConfiguration", 0, Any, "*S"},
    {"GetTreeRootNode", 0, 0, ""},
    {"GetTreeStructure", 0, 0, ""},
    {"GetTreeFolderSiblings", 1, 1, "S"},
    {"GetTreeFolderChildren", 1, 1, "S"},
    {"GetTreeNodesOfFolder", 1, 1, "S"},
    {"DrawLine", 0, 0, ""},
    {"PlaceText", 0, 0, ""},
    {"DestroyDrawing", 1, 1, "S"},
    {"PlaceObj", 0, 0, ""},
    {"PlacePoi", 0, 0, ""},
    {"ImportCustomAttributeChangeset", 0, 0, ""},
    {"ClearCustomAttributes", 0, 0, ""},
    {"GetCustomAttributeConfiguration", 0, 0, ""},
    {"SetCustomAttributeConfiguration", 0, 0, ""},
    {"LoadCustomAttributeConfigurationFile", 1, 1, "S"},
    {"LoadCustomAttributeDataFile", 1, 1, "S"},
    {"FocusViewer", 0, 0, ""},
    {"GetLifeCycleState", 0, 0, ""},
    {"GetProjectInfo", 0, 0, ""},
    {"TakeScreenshot", 0, 8, "LLNSBBBB"},
    {"TakeAndSaveScreenshot", 1, 9, "SLLNSBBBB"},
    {"GetSorviPidDrawings", 0, 0, ""},
    {"OpenSorviPidDrawings", 0, 0, ""},
    {"SorviPidDrawingFilter", 0, Any, "*S"},
    {"SetZuviverOruzizCameraView", 8, 8, "LNNNNNNN"},
    {"ExportCustomAttributes", 0, 0, ""},
    {"ShowMessage", 1, 2, "SS"},
    {"GetMessageCallback", 0, 0, ""},
    {"QuitApplication", 0, 1, "L"},
    {"GetRenderStreamingInfo", 0, 0, ""},
    {"BlockForStreamingClient", 1, 1, "S"},
    {"TavLogin", 2, 2, "SS"},
    {"TavOpenTicket", 1, 2, "SS"},
    {"ZidIraduSetAuth", 3, 3, "SSS"},
    {"ZidIraduCreateIsolationPlan", 2, 2, "SS"},
    {"ZidIraduOpenIsolationPlan", 1, 1, "S"},
    {"ZuviverOruzizOverlayImage", 9, 9, "SNNNNNNNB"},
    {"ZuviverOruzizReleaseImage", 0, 0, ""},
    {"ZuviverOruzizSetImageOpacity", 1, 1, "N"},
    {"OrvandelGetComments", 0, 0, ""},
    {"OrvandelFocusComment", 1, 1, "S"},
    {"ExportPackageFile", 0, 1, "S"},
}};

// S has no case of its own: it takes the default, as would a letter that is not listed.
ApiParameterType KindOf(char letter) {
    switch (letter) {
        case 'B':
            return ApiParameterType::Bool;
        case 'N':
            return ApiParameterType::Number;
        case 'C':
            return ApiParameterType::Color;
        case 'L':
            return ApiParameterType::Long;
        default:
            return ApiParameterType::String;
    }
}

// Owns the kinds that the signatures only view: the spans in Signatures point into the vectors of
// Kinds. Kinds must not change once the signatures are made, and a copy of the table would still
// point into the first one.
struct Table {
    std::vector<std::vector<ApiParameterType>> Kinds;
    std::vector<CommandSignature> Signatures;

    Table() {
        Kinds.reserve(kRows.size());
        for (const Row& row : kRows) {
            std::vector<ApiParameterType> kinds;
            for (const char letter : row.Kinds) {
                // The star is no kind, it only sets Repeats below: "*S" gives String with Repeats
                // true, "SB" gives String and Bool with Repeats false.
                if (letter != '*') {
                    kinds.push_back(KindOf(letter));
                }
            }
            Kinds.push_back(std::move(kinds));
        }
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            Signatures.push_back(CommandSignature{kRows[i].Least, kRows[i].Greatest, Kinds[i],
                                                  kRows[i].Kinds.starts_with('*')});
        }
    }
};

// Built on the first call and kept until the program ends. The language lets one thread build it
// while others wait, so callers need no lock.
const Table& TheTable() {
    static const Table table;
    return table;
}

constexpr std::array<std::string_view, 3> kCombineNames{"Default", "AND", "OR"};

}  // namespace

// No index fails: one past the last kind gives the last kind, and a command without parameters
// gives String. For TakeScreenshot, "LLNSBBBB", index 2 is Number and index 20 is Bool.
ApiParameterType CommandSignature::TypeAt(std::size_t index) const {
    if (Types.empty()) {
        return ApiParameterType::String;
    }
    return Repeats ? Types.front() : Types[std::min(index, Types.size() - 1)];
}

// Unknown, value 0, counts as known because it has a row; 93 and negative values do not.
bool IsKnownCommand(CommandType command) {
    const auto value = static_cast<std::int32_t>(command);
    return value >= 0 && value < CommandTypeCount;
}

std::string CommandName(CommandType command) {
    // Checked before the index below, which would otherwise leave the table: 200 gives "200".
    if (!IsKnownCommand(command)) {
        return std::to_string(static_cast<std::int32_t>(command));
    }
    return std::string(kRows[static_cast<std::size_t>(command)].Name);
}

// Names are tried before numbers, so "fit", " Fit " and "9" give Fit. "200" gives a value for
// which IsKnownCommand is false; text that is neither gives nothing.
std::optional<CommandType> ParseCommandType(std::string_view text) {
    const std::string_view trimmed = base::Ascii::Trim(text);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (base::Ascii::EqualsIgnoreCase(kRows[i].Name, trimmed)) {
            return static_cast<CommandType>(i);
        }
    }
    // A decimal value names a command even outside the table: the parameter check refuses it then.
    if (const auto value = math::TryParseInt32(trimmed)) {
        return static_cast<CommandType>(*value);
    }
    return std::nullopt;
}

// Raises std::out_of_range for a value outside the table, also for a negative one, which becomes a
// huge index. The reference stays valid as long as the table does.
const CommandSignature& SignatureOf(CommandType command) {
    return TheTable().Signatures.at(static_cast<std::size_t>(command));
}

// A value outside the options reads as Default; a negative one becomes a huge index and goes the
// same way.
std::string_view CombineOptionName(CombineOption option) {
    const auto value = static_cast<std::size_t>(option);
    return value < kCombineNames.size() ? kCombineNames[value] : std::string_view("Default");
}

std::optional<CombineOption> ParseCombineOption(std::string_view text) {
    const std::string_view trimmed = base::Ascii::Trim(text);
    for (std::size_t i = 0; i < kCombineNames.size(); ++i) {
        if (base::Ascii::EqualsIgnoreCase(kCombineNames[i], trimmed)) {
            return static_cast<CombineOption>(i);
        }
    }
    // Unlike a command, a number outside the options is refused: "1" gives AND, "3" gives nothing.
    if (const auto value = math::TryParseInt32(trimmed); value && *value >= 0 && *value <= 2) {
        return static_cast<CombineOption>(*value);
    }
    return std::nullopt;
}

}  // namespace qzr::api

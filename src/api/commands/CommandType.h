#pragma once

// The vocabulary of the command API: the commands, the kinds of their parameters and how many each
// takes. Names and values belong to the external interface; clients send either.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qzr::api {

enum class CommandType : std::int32_t {
    Unknown = 0,
    Relay = 1,
    Combine = 2,
    Target = 3,
    Auth = 4,
    SetAuthConfig = 5,
    ClearAuthConfig = 6,
    CacheModel = 7,
    LoadModel = 8,
    Fit = 9,
    Select = 10,
    ClearSelection = 11,
    SorviClip = 12,
    VolumeClip = 13,
    VolumeClipByCoordinates = 14,
    GetClippingInfo = 15,
    ClearClipping = 16,
    SetClippingPlane = 17,
    Highlight = 18,
    ClearHighlight = 19,
    Color = 20,
    ClearColor = 21,
    SetVisibility = 22,
    LoadConfigFile = 23,
    LoadFile = 24,
    ProcessFile = 25,
    LoadColorFile = 26,
    LoadSketch = 27,
    LoadOrm = 28,
    LoadPackageFile = 29,
    LoadLinkFile = 30,
    ClearLinks = 31,
    GetModelInfo = 32,
    GetSelectedObjects = 33,
    GetObjectsAttributes = 34,
    GetObjectsColors = 35,
    GetObjects = 36,
    GetObjectsBoundingBox = 37,
    GetObjectsSnapInfo = 38,
    GetCameraView = 39,
    SetCameraView = 40,
    SetCameraViewLookAtTarget = 41,
    ShowOnly = 42,
    SetVisibleAspects = 43,
    GetVisibleAspects = 44,
    ResetView = 45,
    AddEventCallback = 46,
    RemoveEventCallback = 47,
    SearchFallback = 48,
    GetTreeConfiguration = 49,
    SetTreeConfiguration = 50,
    GetTreeRootNode = 51,
    GetTreeStructure = 52,
    GetTreeFolderSiblings = 53,
    GetTreeFolderChildren = 54,
    GetTreeNodesOfFolder = 55,
    DrawLine = 56,
    PlaceText = 57,
    DestroyDrawing = 58,
    PlaceObj = 59,
    PlacePoi = 60,
    ImportCustomAttributeChangeset = 61,
    ClearCustomAttributes = 62,
    GetCustomAttributeConfiguration = 63,
    SetCustomAttributeConfiguration = 64,
    LoadCustomAttributeConfigurationFile = 65,
    LoadCustomAttributeDataFile = 66,
    FocusViewer = 67,
    GetLifeCycleState = 68,
    GetProjectInfo = 69,
    TakeScreenshot = 70,
    TakeAndSaveScreenshot = 71,
    GetSorviPidDrawings = 72,
    OpenSorviPidDrawings = 73,
    SorviPidDrawingFilter = 74,
    SetZuviverOruzizCameraView = 75,
    ExportCustomAttributes = 76,
    ShowMessage = 77,
    GetMessageCallback = 78,
    QuitApplication = 79,
    GetRenderStreamingInfo = 80,
    BlockForStreamingClient = 81,
    TavLogin = 82,
    TavOpenTicket = 83,
    ZidIraduSetAuth = 84,
    ZidIraduCreateIsolationPlan = 85,
    ZidIraduOpenIsolationPlan = 86,
    ZuviverOruzizOverlayImage = 87,
    ZuviverOruzizReleaseImage = 88,
    ZuviverOruzizSetImageOpacity = 89,
    OrvandelGetComments = 90,
    OrvandelFocusComment = 91,
    ExportPackageFile = 92,
};

inline constexpr std::int32_t CommandTypeCount = 93;

enum class ApiParameterType : std::int32_t { Bool = 0, String = 1, Number = 2, Color = 3, Long = 4 };

// How the attribute pairs of a condition combine: Default and AND intersect their hits, OR unites them.
enum class CombineOption : std::int32_t { Default = 0, AND = 1, OR = 2 };

// The parameters a command accepts: at least Least, at most Greatest (a very large number for "any
// number"), of the kinds in Types; a command that takes any number repeats the one kind of Types.
struct CommandSignature {
    std::int32_t Least = 0;
    std::int32_t Greatest = 0;
    std::span<const ApiParameterType> Types;
    bool Repeats = false;

    ApiParameterType TypeAt(std::size_t index) const;
};

// The name of a command; a value without a name gives its decimal number.
std::string CommandName(CommandType command);
bool IsKnownCommand(CommandType command);
// A command by its name (any case) or its decimal value, surrounding white space ignored.
std::optional<CommandType> ParseCommandType(std::string_view text);
// The signature of a known command (LoadModel included: it accepts nothing from outside).
const CommandSignature& SignatureOf(CommandType command);

std::string_view CombineOptionName(CombineOption option);
// A combine option by its name (any case) or its decimal value.
std::optional<CombineOption> ParseCombineOption(std::string_view text);

}  // namespace qzr::api

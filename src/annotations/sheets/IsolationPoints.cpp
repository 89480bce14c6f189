/*
 * Saves the isolation points of the open sheets into one container file and loads such a file back
 * onto the sheets. Saving gathers the points from the tree, refuses two points on one element with
 * the same type and method, then builds a table, a nested sketch state and a PDF of the open
 * sheets and writes the container or hands its bytes on. Loading downloads the container, rewrites
 * the nested state so that its points belong to known sheets, passes it to the sketch loader,
 * brings the tree into line and then applies the table's values and colours. Table rows and points
 * are matched through a key hashed from element, type and method, which saving puts on the points.
 * The viewer, tree, repository and executor all come through the shared services, and most of them
 * may be absent.
 */
#include "annotations/sheets/IsolationPoints.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "annotations/sheets/CommentSVGObject.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/PersistenceManager.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/export/SorviPidToPdfInput.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/DirectFileDownloader.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "shared/crypto/Digests.h"
#include "shell/Texts.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using math::types::Color;
using ordered_json = core::OrderedJson;

namespace {

// A column the row lacks reads the same as an empty field. Rows that ReadTable could not match to
// the header hold no fields at all, so every lookup in them gives an empty string.
std::string Text(const IsolationPointRow& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

// Accepts the form UidText writes, 32 hex digits without dashes or braces, in either case. GetId
// relies on this check before it parses the text, so a row with an empty or damaged SP_ID is
// passed over instead of raising an error.
bool IsUidText(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), base::Ascii::IsHexDigit);
}

// Finds the sheet among the loaded views by its path, ignoring case; the first view that shows it
// wins. The result is null when there is no viewer or the sheet is not open, so callers must check
// it.
std::shared_ptr<const model::SerializationModel::DrawingElement> DrawingOf(
    const SheetObjectServices& services, const std::string& sheetPath) {
    pid::SorviPidController* controller = services.Program.Viewer();
    if (controller == nullptr) {
        return nullptr;
    }
    for (pid::SorviPidView* view : controller->GetLoadedViews()) {
        if (view != nullptr && view->Drawing() &&
            base::Ascii::EqualsIgnoreCase(view->Drawing()->Path(), sheetPath)) {
            return view->Drawing();
        }
    }
    return nullptr;
}

// The paths come in the order of the loaded views. That order decides the order of the table's
// rows when saving and which sheet GetId searches first when loading.
std::vector<std::string> OpenSheetPaths(const SheetObjectServices& services) {
    std::vector<std::string> paths;
    if (pid::SorviPidController* controller = services.Program.Viewer()) {
        for (pid::SorviPidView* view : controller->GetLoadedViews()) {
            if (view != nullptr && view->Drawing()) {
                paths.push_back(view->Drawing()->Path());
            }
        }
    }
    return paths;
}

// Returns a list of its own that shares the comment objects with the tree. A caller may therefore
// remove objects from the tree while it walks the list, as Load does; after such a change the list
// is out of date and has to be fetched again.
std::vector<std::shared_ptr<CommentSVGObject>> TreeComments(const SheetObjectServices& services) {
    std::vector<std::shared_ptr<CommentSVGObject>> comments;
    if (trees::TreeManager* tree = services.Program.Tree) {
        for (const auto& object : tree->GetObjectList()) {
            if (auto comment = std::dynamic_pointer_cast<CommentSVGObject>(object)) {
                comments.push_back(std::move(comment));
            }
        }
    }
    return comments;
}

// Cuts at the last backslash: "A\B\C" gives "A\B" and "C". A path without a backslash gives an
// empty folder and the whole text as the name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const auto cut = path.rfind('\\');
    return cut == std::string::npos ? std::pair(std::string(), path)
                                    : std::pair(path.substr(0, cut), path.substr(cut + 1));
}

// The package's sheet of a folder and a display or file name, or none.
std::shared_ptr<pid::DrawingElement> PackageDrawing(const SheetObjectServices& services,
                                                    const std::string& folder, const std::string& name) {
    pid::SorviPidRepository* repository = services.Repository();
    if (repository == nullptr) {
        return nullptr;
    }
    if (auto drawing = repository->GetDrawing(pid::DrawingSerializationModel{folder, name})) {
        return drawing;
    }
    // Second attempt with the two parts joined to one path: folder "A\B" and name "C" are looked
    // up as "A\B\C".
    return repository->GetDrawing(folder + "\\" + name);
}

// A point's attribute values by name.
std::map<std::string, std::string> ValuesOf(const pid::sketch::CommentDescriptor& descriptor) {
    std::map<std::string, std::string> values;
    // A point without attributes gives an empty map, not an error; it still gets a row in the
    // table, with empty value fields.
    if (descriptor.IsolationPointCustomAttributes) {
        for (const auto& [name, value] : *descriptor.IsolationPointCustomAttributes) {
            values[name] = value;
        }
    }
    return values;
}

}  // namespace

// Reads the login from a settings entry. No entry, or a JSON null, gives nothing without a log
// line; an entry that is not an object raises an error that is caught here, logged and also gives
// nothing, so no exception for a malformed entry reaches the caller.
std::optional<OrmConfiguration> OrmConfiguration::FromDict(const ordered_json* dictionary) {
    if (dictionary == nullptr || dictionary->is_null()) {
        return std::nullopt;
    }
    try {
        if (!dictionary->is_object()) {
            throw base::FormatError("the entry is no dictionary");
        }
        OrmConfiguration configuration;
        // A key that is missing or not a string leaves its field unset, and the configuration is
        // still returned. Load checks that both fields are set before it uses them.
        const auto text = [&](const char* key) -> std::optional<std::string> {
            const auto it = dictionary->find(key);
            return it != dictionary->end() && it->is_string() ? std::optional(it->get<std::string>())
                                                              : std::nullopt;
        };
        configuration.UserName = text("UserName");
        configuration.Password = text("Password");
        return configuration;
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("Parsing OrmConfiguration failed") + e.what());
        return std::nullopt;
    }
}

IsolationPointHelper::IsolationPointHelper() : IsolationPointHelper(nullptr) {}

// The other methods dereference _services without a check, so it must not be null once this line
// has run; the constructor without arguments passes null and depends on the replacement made here.
IsolationPointHelper::IsolationPointHelper(SheetServices services)
    : _services(OrNoSheetServices(std::move(services))),
      _extension(shared::ContainerFileTypes::Shared()[_featureType]) {}

// Collects the isolation points sheet by sheet, and within a sheet in the tree's order. Points in
// the tree whose sheet is not open are left out, so they are neither checked nor saved.
std::vector<std::shared_ptr<CommentSVGObject>> IsolationPointHelper::OpenPoints() const {
    std::vector<std::shared_ptr<CommentSVGObject>> points;
    const auto comments = TreeComments(*_services);
    for (const std::string& sheet : OpenSheetPaths(*_services)) {
        for (const auto& comment : comments) {
            if (comment->IsIsolationPoint() && base::Ascii::EqualsIgnoreCase(comment->SheetPath(), sheet)) {
                points.push_back(comment);
            }
        }
    }
    return points;
}

// Checks that no element carries two points with the same type and method, since GetId could not
// tell their table rows apart. The points are grouped by element first, so the same pair on two
// different elements is no clash. Returns false at the first clash, after showing and logging the
// texts of its points; further clashes show up in the next attempt.
bool IsolationPointHelper::VerifyKey(const std::vector<std::shared_ptr<CommentSVGObject>>& points,
                                     const PointAttributes& elementsAttributes) const {
    std::vector<core::Guid> elements;
    for (const auto& point : points) {
        const core::Guid element = point->SvgCommentDescriptor()->RelatedObjectUid;
        if (std::find(elements.begin(), elements.end(), element) == elements.end()) {
            elements.push_back(element);
        }
    }
    for (const core::Guid& element : elements) {
        std::vector<std::pair<std::string, std::vector<std::string>>> byKey;
        for (const auto& point : points) {
            if (point->SvgCommentDescriptor()->RelatedObjectUid != element) {
                continue;
            }
            const auto values = elementsAttributes.find(point->ObjectId());
            // This is the plain key of type and method, not the hashed one that goes onto the
            // points. A point without values has both parts empty, so two such points on one
            // element clash as well. With type A and method B on two points and A and C on a
            // third, the groups have two members and one, and the first is reported.
            const std::string key = BuildKey(
                values != elementsAttributes.end() ? values->second : std::map<std::string, std::string>{});
            auto it = std::find_if(byKey.begin(), byKey.end(),
                                   [&](const auto& group) { return group.first == key; });
            if (it == byKey.end()) {
                byKey.emplace_back(key, std::vector<std::string>{});
                it = std::prev(byKey.end());
            }
            it->second.push_back(point->SvgCommentDescriptor()->Text.value_or(""));
        }
        for (const auto& [key, texts] : byKey) {
            // A group of one is the normal case: the key is unique on this element.
            if (texts.size() < 2) {
                continue;
            }
            std::string message = shell::Localize("App/IsolationPoints/TXT_SameKey");
            for (std::size_t i = 0; i < texts.size(); ++i) {
                message += (i == 0 ? "" : ", ") + texts[i];
            }
            // The message box may be absent; the log entry below is written either way.
            if (platform::IMessageBoxService* boxes = _services->Program.Messagebox()) {
                boxes->ShowMessage(message, shell::Localize("App/IsolationPoints/TXT_Error"), {});
            }
            core::Logger().LogWarning(message);
            return false;
        }
    }
    return true;
}

// Starts a save of the open sheets' points. The outcome arrives through done as an error text,
// empty on success; with handOn given, the container's bytes go to that function together with
// done, and nothing is written to the path here.
void IsolationPointHelper::StoreIsolationPointState(const std::string& path,
                                                    std::function<void(const std::string& error)> done,
                                                    ContainerHandOn handOn) {
    const auto points = OpenPoints();
    // The points carry their attribute values themselves.
    PointAttributes elementsAttributes;
    for (const auto& point : points) {
        elementsAttributes[point->ObjectId()] = ValuesOf(*point->SvgCommentDescriptor());
    }
    OnAttributesLoaded(path, points, elementsAttributes, std::move(done), std::move(handOn));
}

// Builds the container in a fixed order: check the keys, fill the table records and set the
// points' keys, write the sketch state, then queue the PDFs, with the writing as the job's last
// step. A failed check ends the save before any point or file is touched. Without PDFs to make,
// done may be called before this method returns.
void IsolationPointHelper::OnAttributesLoaded(const std::string& path,
                                              const std::vector<std::shared_ptr<CommentSVGObject>>& points,
                                              const PointAttributes& elementsAttributes,
                                              std::function<void(const std::string& error)> done,
                                              ContainerHandOn handOn) {
    if (!VerifyKey(points, elementsAttributes)) {
        if (done) {
            done(DuplicateKeyMessage);
        }
        return;
    }
    // The point attributes: every attribute a point carries, by name.
    std::vector<std::string> attributes;
    for (const auto& [point, values] : elementsAttributes) {
        for (const auto& [name, value] : values) {
            if (std::find(attributes.begin(), attributes.end(), name) == attributes.end()) {
                attributes.push_back(name);
            }
        }
    }
    // Sorted so that the column order does not depend on which point comes first. The list is also
    // the index for the values: record.Values[i] belongs to attributes[i], and WriteTable relies
    // on that.
    std::sort(attributes.begin(), attributes.end());
    model::elements::MasterElementStorage* elements = _services->Program.ElementRegistry();
    std::vector<IsolationPointRecord> records;
    for (const auto& point : points) {
        const SheetCommentDescriptor descriptor = point->SvgCommentDescriptor();
        const auto found = elementsAttributes.find(point->ObjectId());
        if (found == elementsAttributes.end()) {
            // Without values the point has no line and keeps its key.
            continue;
        }
        const std::map<std::string, std::string>& values = found->second;
        IsolationPointRecord record;
        record.Uid = descriptor->ObjectId;
        record.Text = descriptor->Text.value_or("");
        record.SpId = descriptor->RelatedObjectUid;
        std::string type;
        std::string method;
        // Goes through every attribute name and not just the point's own, so that all rows have
        // the same number of fields. With the names A and B, a point that has only B = 5 gets an
        // empty value and "5"; a row with fewer fields would be skipped by ReadTable.
        for (const auto& name : attributes) {
            const auto it = values.find(name);
            record.Values.push_back(it == values.end() ? std::string() : it->second);
            if (base::Ascii::EqualsIgnoreCase(name, _point_Type)) {
                type = record.Values.back();
            } else if (base::Ascii::EqualsIgnoreCase(name, _point_Method)) {
                method = record.Values.back();
            }
        }
        // Only red, green and blue have names; another colour is written as an empty field. On
        // loading, SetCustomAttributes leaves the colour alone for an empty field, so such a point
        // keeps the one from the sketch state.
        record.Color = GetNameFromColor(descriptor->Color);
        model::elements::ElementIdentifier related;
        const auto drawing = DrawingOf(*_services, point->SheetPath());
        // The order of the conditions matters: the registry and the drawing are tested before the
        // lookup uses them, and related is filled by the lookup before its source is read. An
        // element that is not found counts as no sketch item.
        record.SketchItem =
            elements != nullptr && drawing &&
            elements->TryGetElementStorageIdentifier(descriptor->RelatedObjectUid, drawing, related) &&
            related.Source == model::elements::ElementSource::SorviPidSketch;
        records.push_back(std::move(record));
        // The element's id goes into the hash in exactly the text the SP_ID column gets. GetId
        // hashes the row's text, so a different spelling here, such as with dashes or in lower
        // case, would give another digest and no match. The key is set before the points are
        // turned into JSON for the sketch state below.
        point->SetIsolationPointKey(BuildKey(UidText(descriptor->RelatedObjectUid), type, method));
    }

    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.FeatureType = _featureType;
    info.MajorVersion = _fileVersionMajor;
    info.MinorVersion = _fileVersionMinor;
    container->Info = info;
    container->Content = "";

    // The sketch state: one drawing an open sheet, its isolation points as items, under the identifier of
    // the sheet's isolation points, so loading it replaces them.
    ordered_json drawings = ordered_json::array();
    for (const std::string& sheet : OpenSheetPaths(*_services)) {
        // The sheet by its folder and display name, as the sketch files name it.
        const auto [folder, name] = SplitPath(sheet);
        const auto shown = DrawingOf(*_services, sheet);
        ordered_json drawing = ordered_json::object();
        // The names come from the open drawing; the parts cut from the path are the fallback if it
        // is not found or has no display name.
        drawing["Folder"] = shown ? shown->DrawingFolder.value_or("") : folder;
        drawing["DrawingName"] = shown ? shown->DisplayName.value_or(name) : name;
        drawing["SketchColor"] = nullptr;
        ordered_json items = ordered_json::array();
        // A sheet without points is written too, with an empty list of items.
        for (const auto& point : points) {
            if (base::Ascii::EqualsIgnoreCase(point->SheetPath(), sheet)) {
                items.push_back(point->SvgCommentDescriptor()->ToJson());
            }
        }
        drawing["Items"] = std::move(items);
        drawing["Colors"] = ordered_json::object();
        drawing["LineWidthFactors"] = ordered_json::object();
        drawing["Identifier"] = SvgCommentManager::IsolationPointsIdentifier(sheet).ToString();
        // A new version identifier on every save, while the identifier above depends on the sheet
        // alone and stays the same from save to save.
        drawing["VersionIdentifier"] = core::Guid::NewGuid().ToString();
        drawings.push_back(std::move(drawing));
    }
    shared::SerializationContainer state;
    shared::Metadata stateInfo = shared::PersistenceUtils::GenerateInfo();
    stateInfo.FeatureType = shared::FeatureTypes::SorvipidSketch;
    stateInfo.MajorVersion = 1;
    stateInfo.MinorVersion = 0;
    state.Info = stateInfo;
    ordered_json content = ordered_json::object();
    content["Drawings"] = std::move(drawings);
    state.Content = content.dump(2);
    std::vector<std::uint8_t> stateBytes;
    state.Serialize(stateBytes);
    // The sketch state is a complete container serialized into the outer one, so reading it takes
    // two parses: Load does the outer one and PrepareState the inner one. Both sides must use the
    // same StateFileName and TableFileName.
    container->FileDependencies[StateFileName()] = std::move(stateBytes);
    const std::string table = WriteTable(attributes, records);
    container->FileDependencies[TableFileName] = std::vector<std::uint8_t>(table.begin(), table.end());

    // A PDF of every open sheet, made in memory, named by the sheet.
    std::vector<pid::SorviPidToPdfInput> inputs;
    if (pid::SorviPidController* controller = _services->Program.Viewer()) {
        for (pid::SorviPidView* view : controller->GetLoadedViews()) {
            if (view == nullptr || !view->Drawing()) {
                continue;
            }
            // Falls back from the display name to the file name and then to a fixed word, so there
            // is always a base for the file name.
            const std::string display =
                view->Drawing()->DisplayName.value_or(view->Drawing()->FileName.value_or("SorviPid"));
            // The callback holds the container by shared pointer, because the PDF is made after
            // this method has returned. The display name is copied for the same reason.
            inputs.emplace_back("", view->Drawing(),
                                [container, display](const std::vector<std::uint8_t>& pdf) {
                                    const std::string base = pid::SafeFileName(display);
                                    std::string name = base + ".pdf";
                                    // Sheets with the same display name must not overwrite each
                                    // other's preview: three sheets called Plan become "Plan.pdf",
                                    // "Plan(1).pdf" and "Plan(2).pdf".
                                    for (int i = 1; container->PreviewFiles.contains(name); ++i) {
                                        name = base + "(" + std::to_string(i) + ").pdf";
                                    }
                                    container->PreviewFiles[name] = pdf;
                                });
        }
    }
    // The last step of the save. It must run after the PDF callbacks, because it serializes the
    // container with the previews they have added by then. The job's results are not looked at.
    // Everything it needs is captured by value or shared pointer, so it does not depend on the
    // helper still being there.
    const auto write = [container, path, done, handOn](const std::vector<pid::SorviPidToPdfResult>&) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        try {
            container->Serialize(bytes);
            // The receiver takes over both the bytes and the duty to call done, hence the return
            // without calling it here. If the receiver throws, the handler below catches it and
            // done gets the error from here.
            if (handOn) {
                handOn(std::move(bytes), done);
                return;
            }
            error = pid::SorviPidToPdfExecuter::WriteFile(path, bytes);
        } catch (const std::exception& e) {
            error = "Cannot write " + path + ": " + e.what();
        }
        if (!error.empty()) {
            core::Logger().LogError(error);
        }
        // An empty text means success.
        if (done) {
            done(error);
        }
    };
    core::ExecutionController* executor = _services->Program.Executor;
    // With no open sheet or no executor the container is written at once, without previews. The
    // return also keeps the colour mode below unchanged when nothing is drawn.
    if (inputs.empty() || executor == nullptr) {
        write({});
        return;
    }
    pid::ColorModeManager::SetCurrentColorMode(pid::ColorModeManager::ColorModes::AsModified,
                                               _services->Repository());
    executor->EnqueueJob(std::make_shared<pid::SorviPidToPdfExecuter>(
        _services->Program.Viewer(), _services->PdfProgress, std::move(inputs), write));
}

// Runs as a routine that is resumed over time, so path and done are taken by value; references
// could dangle after the first yield. The helper itself is used after the waits too and must live
// until the routine ends. The exits for a failed download, an unusable state and a missing viewer
// call done with false; a table that cannot be read is logged and does not stop the load.
core::Routine IsolationPointHelper::Load(platform::RequestPath path, std::function<void(bool)> done) {
    core::Logger().Log(path.ToString() + ": Loading orm file...");
    auto request = std::make_shared<platform::RequestPath>(path);
    // A login is attached only if both its parts are set and the request has HTTP options to carry
    // it; otherwise the request goes out as it came.
    if (OrmConfiguration && OrmConfiguration->UserName && OrmConfiguration->Password &&
        request->HttpRequestOptions) {
        // The client sends them only over https or to this machine.
        request->HttpRequestOptions->AuthenticationData =
            platform::AuthenticationValues{*OrmConfiguration->UserName, *OrmConfiguration->Password, nullptr};
    }
    // The program's downloader (its domains' logins, the basic authentication dialog) when there is one.
    std::shared_ptr<platform::IFileDownloader> downloader;
    if (platform::IFileDownloaderFactory* factory = _services->FileDownloaders()) {
        downloader = factory->Create();
    }
    if (!downloader) {
        // Without the package's downloaders a plain download, whose failure only the log and this request
        // see.
        downloader =
            std::make_shared<platform::DirectFileDownloader>(platform::RequestHandlerFactory(nullptr));
    }
    downloader->Init(request);
    // The condition is tested again after each resume. The raw pointer in the wait stays valid
    // because the downloader is held by this routine's own frame.
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    const shared::ChunkedData data = downloader->Buffer();
    // An error text that is present but empty counts as no error. A status from 400 up is a
    // failure even if a body arrived, so that a server's error page is not parsed as a container.
    if ((error && !error->empty()) || downloader->ResponseCode() >= 400 || !data) {
        if (done) {
            done(false);
        }
        co_return;
    }
    std::shared_ptr<const shared::SerializationContainer> state;
    IsolationPointTable table;
    // Both parsing steps may throw, and state then stays null. That leads to the same exit as
    // PrepareState returning null for a container without a sketch state.
    try {
        const std::vector<std::uint8_t> bytes = data->ToArray();
        state = PrepareState(shared::SerializationContainer::Parse(bytes), table);
    } catch (const std::exception& e) {
        core::Logger().LogError(path.ToString() + ": " + e.what());
    }
    if (!state) {
        if (done) {
            done(false);
        }
        co_return;
    }
    // The stored points replace those of their sheets; the sheets not open are opened. The tree follows:
    // a sheet's points the file does not hold leave it, the others it holds join it.
    const auto follow = [services = _services](const std::shared_ptr<pid::DrawingElement>& drawing,
                                               const pid::sketch::DrawingSerializationModel& model) {
        // Called with a loaded sheet and the model it was loaded from. It holds the services by
        // shared pointer and not the helper, so it can run independently of the helper's lifetime.
        trees::TreeManager* tree = services->Program.Tree;
        if (!drawing || tree == nullptr) {
            return;
        }
        const std::string sheet = drawing->Path();
        std::vector<SheetCommentDescriptor> stored;
        // A model without items is taken as an empty list, which makes all isolation points of
        // this sheet leave the tree. Items that are not comments are ignored.
        for (const auto& item : model.Items.value_or(std::vector<pid::sketch::ItemDescriptor>{})) {
            if (auto comment = std::dynamic_pointer_cast<pid::sketch::CommentDescriptor>(item)) {
                stored.push_back(std::move(comment));
            }
        }
        const auto holds = [&](const core::Guid& id) {
            return std::any_of(stored.begin(), stored.end(),
                               [&](const auto& d) { return d->ObjectId == id; });
        };
        // Only isolation points of this very sheet are candidates for removal; ordinary comments
        // and the points of other sheets stay.
        for (const auto& comment : TreeComments(*services)) {
            if (comment->IsIsolationPoint() && base::Ascii::EqualsIgnoreCase(comment->SheetPath(), sheet) &&
                !holds(comment->ObjectId())) {
                tree->RemoveObject(comment);
            }
        }
        // Fetched again, because the removals above have changed the tree.
        const auto tree_comments = TreeComments(*services);
        for (const auto& d : stored) {
            // Compared by object id, so a point that is already in the tree is not added a second
            // time.
            const bool known = std::any_of(tree_comments.begin(), tree_comments.end(),
                                           [&](const auto& c) { return c->ObjectId() == d->ObjectId; });
            if (!known) {
                tree->LoadAtRoot(CommentSVGObject::FromLoadedState(d, sheet, services));
            }
        }
    };
    // Named before the step: temporaries in a yielded expression are not safe with every compiler.
    auto rows = std::make_shared<IsolationPointTable>(std::move(table));
    // The table is applied from this callback and not right away, because GetId finds points only
    // on open sheets and in the tree. The callback owns a copy of the helper and shares the table,
    // so it does not refer to this routine's frame.
    std::function<void()> completed = [rows, self = IsolationPointHelper(_services)] {
        if (!rows->Rows.empty()) {
            self.SetCustomAttributes(*rows);
        }
    };
    pid::PersistenceManager* sketchFiles = _services->SketchFiles ? _services->SketchFiles() : nullptr;
    if (sketchFiles == nullptr) {
        core::Logger().LogError(path.ToString() + ": no P&ID viewer to load the isolation points onto");
        if (done) {
            done(false);
        }
        co_return;
    }
    pid::PersistenceManager::SerializationCallback following = follow;
    core::Routine loading =
        sketchFiles->LoadConfiguration(state, std::move(completed), true, std::move(following));
    // The nested loading is handed to whatever runs this routine; the success report below is
    // reached after the routine has been resumed.
    co_yield std::move(loading);
    if (done) {
        done(true);
    }
}

// Turns the container's parts into what the sketch loader takes: the return value is the nested
// state with corrected drawings, and table is filled on the way. A missing or unreadable table is
// only logged and leaves table as it was passed in. A missing state file gives null, while a
// damaged one throws, and the caller has to handle both.
std::shared_ptr<const shared::SerializationContainer> IsolationPointHelper::PrepareState(
    const shared::SerializationContainer& container, IsolationPointTable& table) const {
    if (const auto it = container.FileDependencies.find(TableFileName);
        it != container.FileDependencies.end()) {
        try {
            table = ReadTable(
                std::string_view(reinterpret_cast<const char*>(it->second.data()), it->second.size()));
        } catch (const std::exception& e) {
            core::Logger().LogError(std::string("The isolation-point table is not read: ") + e.what());
        }
    } else {
        core::Logger().LogError("File ip.csv not found");
    }
    const auto stateFile = container.FileDependencies.find(StateFileName());
    if (stateFile == container.FileDependencies.end()) {
        core::Logger().LogError("File " + StateFileName() + " not found");
        return nullptr;
    }
    auto state = std::make_shared<shared::SerializationContainer>(
        shared::SerializationContainer::Parse(stateFile->second));
    // A state without content is read as an empty object, which then fails the test for drawings
    // below and ends in the FormatError.
    ordered_json content = ordered_json::parse(state->Content.value_or("{}"));
    auto drawings = content.find("Drawings");
    if (drawings == content.end() || !drawings->is_array()) {
        throw base::FormatError("The isolation-point state holds no drawings");
    }
    // Each sheet's points belong to its isolation points, whatever identifier the file gave them, and
    // points of the earlier form are converted.
    for (ordered_json& drawing : *drawings) {
        if (!drawing.is_object()) {
            continue;
        }
        // A missing or non-string entry reads as an empty text, so the lookup below works with
        // whatever the file provides.
        const auto text = [&](const char* key) {
            const auto it = drawing.find(key);
            return it != drawing.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        // Files of the earlier form named the sheet by its file name.
        std::string sheet = text("Folder") + "\\" + text("DrawingName");
        // A sheet the package knows gets its path and display name from there; an unknown one
        // keeps the names in the file, so folder "A" and name "B" are treated as "A\B".
        if (const auto known = PackageDrawing(*_services, text("Folder"), text("DrawingName"))) {
            sheet = known->Path();
            drawing["DrawingName"] = known->DisplayName.value_or(text("DrawingName"));
        }
        // Has to come after the lookup, because the identifier is derived from the sheet's path.
        // Saving derives it in the same way from the open sheet.
        drawing["Identifier"] = SvgCommentManager::IsolationPointsIdentifier(sheet).ToString();
        ordered_json items = ordered_json::array();
        if (const auto found = drawing.find("Items"); found != drawing.end() && found->is_array()) {
            for (const ordered_json& item : *found) {
                // The handler sits inside the loop so that one unreadable item costs only itself;
                // the others on the sheet are still loaded.
                try {
                    SheetCommentDescriptor point = ReadSheetCommentDescriptor(item);
                    // Set whatever the file says, because OpenPoints and the tree update in Load
                    // consider only comments with this mark.
                    point->IsIsolationPoint = true;
                    items.push_back(point->ToJson());
                } catch (const std::exception& e) {
                    core::Logger().LogError("An isolation point is not read: " + std::string(e.what()));
                }
            }
        }
        // Replaces the list as a whole. A drawing whose items are missing or no array ends up with
        // an empty one.
        drawing["Items"] = std::move(items);
    }
    state->Content = content.dump(2);
    return state;
}

// Finds the point a table row belongs to, sheet by sheet. On each sheet a match of the key wins;
// without one, the comment on the row's element is taken if it is the only one there. With two or
// more on the element the choice would be a guess, so the search goes on to the next sheet. The
// fallback on an earlier sheet comes before a key match on a later one.
std::shared_ptr<CommentSVGObject> IsolationPointHelper::GetId(const IsolationPointRow& row) const {
    const std::string spid = Text(row, "SP_ID");
    if (!IsUidText(spid)) {
        return nullptr;
    }
    const core::Guid element = core::Guid::Parse(spid);
    const std::string key = BuildKey(spid, Text(row, _point_Type), Text(row, _point_Method));
    const auto comments = TreeComments(*_services);
    for (const std::string& sheet : OpenSheetPaths(*_services)) {
        std::vector<std::shared_ptr<CommentSVGObject>> onElement;
        for (const auto& comment : comments) {
            if (!base::Ascii::EqualsIgnoreCase(comment->SheetPath(), sheet)) {
                continue;
            }
            const SheetCommentDescriptor descriptor = comment->SvgCommentDescriptor();
            // The key built from the row is never empty, so a comment without a key cannot match
            // by accident.
            if (base::Ascii::EqualsIgnoreCase(descriptor->Key.value_or(""), key)) {
                return comment;
            }
            if (descriptor->RelatedObjectUid == element) {
                onElement.push_back(comment);
            }
        }
        if (onElement.size() == 1) {
            return onElement.front();
        }
    }
    return nullptr;
}

// Writes the table's values onto the points already loaded. Rows without a matching point are
// skipped, so a table that covers more than the open sheets does no harm to the rest.
void IsolationPointHelper::SetCustomAttributes(const IsolationPointTable& table) const {
    static const std::vector<std::string> Fixed = {"UID", "Text", "SP_ID", "Color", "SketchItem"};
    for (const auto& [key, row] : table.Rows) {
        const auto point = GetId(row);
        if (!point) {
            continue;
        }
        std::string color;
        for (const std::string& column : table.Columns) {
            const auto field = row.find(column);
            if (field == row.end()) {
                continue;
            }
            // The colour is kept back until all columns are read and is set once below. Its column
            // name is matched ignoring case, whereas the other fixed names must match exactly; any
            // column not among them is taken as a point attribute.
            if (base::Ascii::EqualsIgnoreCase(column, "color")) {
                color = field->second;
            } else if (std::find(Fixed.begin(), Fixed.end(), column) == Fixed.end()) {
                point->SetIsolationPointValue(column, field->second);
            }
        }
        // GetColorFromName turns an unknown name into black, so an empty field must not reach it:
        // that would blacken each point whose colour had no name when it was saved.
        if (!color.empty()) {
            point->SetColor(GetColorFromName(color));
        }
    }
}

// Picks the values a point takes over from its element. Parameter1 of a definition names the
// element's attribute, and the result is stored under the definition's own name: with Name "Tag",
// Parameter1 "ITEM" and ITEM = "V1" on the element, the result holds Tag = "V1".
std::map<std::string, std::string> IsolationPointHelper::ItemtagValues(
    const std::vector<attributes::CustomAttributeDefinition>& definitions,
    const model::AttributeTable& elementAttributes) {
    std::map<std::string, std::string> values;
    for (const auto& definition : definitions) {
        if (definition.Mode == attributes::CustomAttributeDataType::CodeList ||
            definition.Parameter1.empty()) {
            continue;
        }
        const auto it = elementAttributes.find(definition.Parameter1);
        // An attribute the element lacks gives no entry, so the point's present value stays; one
        // that exists without a value gives an empty text, which overwrites it.
        if (it != elementAttributes.end()) {
            values[definition.Name] = it->second.value_or("");
        }
    }
    return values;
}

// Fills a point's values from the attributes of its element. The attributes are loaded by a queued
// job, so the values are set later and not when this method returns. Nothing happens if the point
// is null, its sheet is not open, its element is not found, or the registry or executor is absent.
void IsolationPointHelper::SetItemtag(const std::shared_ptr<CommentSVGObject>& point) {
    if (point == nullptr) {
        return;
    }
    const SheetObjectServices& services = *point->Services();
    model::elements::MasterElementStorage* elements = services.Program.ElementRegistry();
    core::ExecutionController* executor = services.Program.Executor;
    const auto drawing = DrawingOf(services, point->SheetPath());
    model::elements::ElementIdentifier element;
    if (elements == nullptr || executor == nullptr || !drawing ||
        !elements->TryGetElementStorageIdentifier(point->SvgCommentDescriptor()->RelatedObjectUid, drawing,
                                                  element)) {
        return;
    }
    // The job must not keep a deleted point alive: it holds a weak pointer and gives up if the
    // point is gone when the attributes arrive.
    std::weak_ptr<CommentSVGObject> weak = point;
    executor->EnqueueJob(std::make_shared<attributes::AttributeLookupGroupLoader>(
        [weak](const model::elements::ElementIdentifier&, attributes::AttributeValues values) {
            const auto target = weak.lock();
            const auto store =
                attributes::AttributeServices::CustomAttributes()[model::AttributeSource::SorviPid];
            if (!target || !store) {
                return;
            }
            // The definitions are read when the attributes arrive, so changes made while the job
            // was waiting are taken into account.
            std::vector<attributes::CustomAttributeDefinition> definitions;
            for (const auto& attribute : store->GetCustomAttributes()) {
                definitions.push_back(attribute->Definition());
            }
            for (const auto& [name, value] : ItemtagValues(definitions, values)) {
                target->SetIsolationPointValue(name, value);
            }
        },
        element, model::AttributeSource::SorviPid, true));
}

}  // namespace qzr::annotations

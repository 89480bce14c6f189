#pragma once

// Isolation points: sheet comments flagged as isolation points, each a circled text on the leader line
// to the sheet element that has to be isolated. They are planned on the open sheets and exchanged as one
// file, the isolation-point container (extension "orm"): the points of every open sheet as a nested
// sketch container ("ip.orm"), a table of the points with their attribute values ("ip.csv") and a PDF of
// every open sheet. Loading one (from a file or a web location) puts its points back on their sheets and
// writes the table's values and colours back into the points.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotations/sheets/SheetObjectServices.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJsonFwd.h"
#include "math/types/Color.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "platform/access/RequestPath.h"
#include "shared/containers/FeatureTypes.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::annotations {

class CommentSVGObject;

// The credentials for fetching isolation-point containers from a web location (the settings' "Orm").
struct OrmConfiguration {
    std::optional<std::string> UserName;
    std::optional<std::string> Password;

    // None without a dictionary; each entry taken when it is a text. An error is logged as "Parsing
    // OrmConfiguration failed" and the error, and gives none.
    static std::optional<OrmConfiguration> FromDict(const core::OrderedJson* dictionary);
};

// One row of the table read back: column name to field, every column but the first.
using IsolationPointRow = std::map<std::string, std::string>;

// The table as read: its columns and its rows, keyed "0", "1", ... in file order.
struct IsolationPointTable {
    std::vector<std::string> Columns;
    std::vector<std::pair<std::string, IsolationPointRow>> Rows;
};

// What the table says of one point.
struct IsolationPointRecord {
    core::Guid Uid;
    std::string Text;
    core::Guid SpId;
    // One value a point attribute, in the order of the header.
    std::vector<std::string> Values;
    std::string Color;
    bool SketchItem = false;
};

class IsolationPointHelper {
public:
    static constexpr int _fileVersionMajor = 1;
    static constexpr int _fileVersionMinor = 0;
    static constexpr const char* _csvSeperator = ";";
    static constexpr const char* _point_Type = "Point_Type";
    static constexpr const char* _point_Method = "Point_Method";
    static constexpr shared::FeatureTypes _featureType = shared::FeatureTypes::Orm;
    static constexpr const char* TableFileName = "ip.csv";
    static constexpr const char* DuplicateKeyMessage =
        "Following items have the same key (SP_ID+Point_Type+Point_Method): ";

    // Without services: the file format alone (names, keys, the table, reading a container).
    IsolationPointHelper();
    // The points of the open sheets in the services' tree and viewer.
    explicit IsolationPointHelper(SheetServices services);
    // "orm": the extension of the isolation-point container.
    const std::string& Extension() const { return _extension; }
    // "ip." and the extension: the nested sketch state.
    std::string StateFileName() const { return "ip." + _extension; }

    static inline std::optional<annotations::OrmConfiguration> OrmConfiguration;

    // The point key: the MD5 digest, as 32 lower-case hexadecimal digits, of "spid;type;method", each
    // character above 127 taken as "?".
    static std::string BuildKey(std::string_view spid, std::string_view type, std::string_view method);
    // The duplicate key of a point's attribute values: "type;method" (absent values empty).
    static std::string BuildKey(const std::map<std::string, std::string>& attributes);
    // "red", "green", "blue" for those exact colours, else the empty name; and back (ignoring case), any
    // other name reading as black.
    static std::string GetNameFromColor(const math::types::Color& color);
    static math::types::Color GetColorFromName(std::string_view name);
    // A uid as the table writes it: 32 upper-case hexadecimal digits.
    static std::string UidText(const core::Guid& uid);

    // The table: the header "UID;Text;SP_ID;<attributes>;Color;SketchItem", then one line a record, each
    // ended by a line feed. A field holding ";", a quote or a line break is quoted (quotes doubled), so it
    // cannot shift the columns; other fields are written as they are.
    static std::string WriteTable(const std::vector<std::string>& pointAttributes,
                                  const std::vector<IsolationPointRecord>& records);
    // Reads a table (UTF-8, a byte-order mark allowed; LF, CRLF or CR end a line; quoted fields as written
    // above). A row whose number of fields differs from the header's is skipped and logged. Repeated
    // column names are a base::FormatError.
    static IsolationPointTable ReadTable(std::string_view text);

    // The isolation points of the tree on the open sheets, sheet by sheet in the order the sheets were
    // opened, each sheet's points in tree order.
    std::vector<std::shared_ptr<CommentSVGObject>> OpenPoints() const;

    // A point's attribute values by name, by the point's identifier.
    using PointAttributes = std::map<core::Guid, std::map<std::string, std::string>>;

    // Two points on the same element with the same point type and method (by their entries in
    // `elementsAttributes`): the message box naming their texts, and false.
    bool VerifyKey(const std::vector<std::shared_ptr<CommentSVGObject>>& points,
                   const PointAttributes& elementsAttributes) const;

    // Stores the points of the open sheets into a new container at `path`: the key check, the table and the
    // points' keys, the sketch state, a PDF of every open sheet (made in memory), then the file, written
    // after the export job has ended. `done` gets the empty text on success, else the reason (also when the
    // key check refused). With `handOn` the container's bytes go there instead of to a file (`path` then only
    // names it), and `handOn` answers `done`.
    using ContainerHandOn = std::function<void(std::vector<std::uint8_t> bytes,
                                               std::function<void(const std::string& error)> done)>;
    void StoreIsolationPointState(const std::string& path, std::function<void(const std::string& error)> done,
                                  ContainerHandOn handOn = {});
    // The rest of storing, once the points' values are known: the key check, then the table (a point
    // without an entry in `elementsAttributes` gets no line and keeps its key), the keys, the sketch
    // state, the PDFs and the file.
    void OnAttributesLoaded(const std::string& path,
                            const std::vector<std::shared_ptr<CommentSVGObject>>& points,
                            const PointAttributes& elementsAttributes,
                            std::function<void(const std::string& error)> done, ContainerHandOn handOn = {});

    // Fetches a container from `path` (with the configured credentials, over https or to this machine
    // only) and loads its sketch state through the sheets' persistence: the stored points replace those of
    // their sheets (sheets not open are opened) and the tree's sheet comments follow; then the table's
    // values are written back. One step a frame. `done` hears whether the container was read.
    core::Routine Load(platform::RequestPath path, std::function<void(bool)> done = {});
    // The container's table, read into `table`, and its sketch state with every sheet's drawing under the
    // identifier of that sheet's isolation points (points of the earlier form converted); none, after a
    // logged error, without the state.
    std::shared_ptr<const shared::SerializationContainer> PrepareState(
        const shared::SerializationContainer& container, IsolationPointTable& table) const;

    // The point of a table row: by key first, else the only point of a sheet on the row's element; null
    // when the row's SP_ID is no uid or no sheet gives one.
    std::shared_ptr<CommentSVGObject> GetId(const IsolationPointRow& row) const;
    // Writes each row's values into its point and gives it the row's colour.
    void SetCustomAttributes(const IsolationPointTable& table) const;

    // What a new point takes over from the element it marks: for each sheet custom attribute that reads one
    // of the element's attributes (its Parameter1; code lists excepted), that attribute's value, by the
    // custom attribute's name.
    static std::map<std::string, std::string> ItemtagValues(
        const std::vector<attributes::CustomAttributeDefinition>& definitions,
        const model::AttributeTable& elementAttributes);
    // Looks up the attributes of the point's element (custom ones included) and gives the point those
    // values; they arrive later, on the main thread, while the point still exists. The point's services
    // are those used.
    static void SetItemtag(const std::shared_ptr<CommentSVGObject>& point);

private:
    SheetServices _services;
    std::string _extension;
};

}  // namespace qzr::annotations

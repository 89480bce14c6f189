// The camera sensor table and the 35 mm rule, the mapping entries (sources, kinds, paths) and their
// container: written as the saved files hold it and read back, with the refusals and lenient reads.

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/CapturingLogger.h"
#include "tools/ToolsInstaller.h"
#include "tools/mapping/Models.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"
#include "tools/mapping/TwoDToThreeDEntity.h"
#include "tools/mapping/TwoDToThreeDPersistenceManager.h"

namespace qzr::tools {
namespace {

// The repositories the tests register, looked up as the program does.
const MappingSources sources = RegisteredMappingSources();

namespace SM = model::SerializationModel;
using Entry = ProjectionMappingConfigurationEntry;
using Persistence = TwoDToThreeDPersistenceManager;

// Sets only the two fields the focal length rule is tested with; the rest of the record keeps its
// defaults.
SM::ExifData Exif(std::optional<std::string> model, double focalLength) {
    SM::ExifData exif;
    exif.Model = std::move(model);
    exif.FocalLength = focalLength;
    return exif;
}

// Expected values are compared exactly, not within a tolerance. The D3200 row is a float widened
// to double, so a result carried through in full double precision would differ from it in the last
// digits and fail; 24.0 and 72.0 are the same in both precisions.
TEST(CameraSensorTableTest, BindingRowsAndTheThirtyFiveMillimetreRule) {
    struct Case {
        std::optional<std::string> Model;
        double FocalLength;
        std::optional<double> Expected;
    };
    // A row without an expected value means the rule answers with nothing rather than with zero.
    // That covers a focal length of 0, a missing model, a blank one and a name the table does not
    // hold. The pinhole row shows the scaling most plainly: 2 becomes 72, a factor of 36.
    const Case cases[] = {
        {"Canon PowerShot G7 X", 8.8, 24.0},
        {"Nikon D3200", 18, static_cast<double>(27.931034f)},
        {"pinhole", 2, 72.0},
        {"canon powershot g7 x", 8.8, std::nullopt},  // keys are case-sensitive
        {"Fujifilm A150", 6, std::nullopt},           // the key ends in a space
        {"Nikon D800", 0, std::nullopt},
        {std::nullopt, 8.8, std::nullopt},
        {"  ", 8.8, std::nullopt},
        {"Unknown Camera", 8.8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Model.value_or("(none)"));
        const SM::ExifData exif = Exif(c.Model, c.FocalLength);
        EXPECT_EQ(GetCalculatedFocalLength(&exif), c.Expected);
    }
    // A missing record is allowed and gives no value, so callers may pass on a null pointer
    // unchecked.
    EXPECT_FALSE(GetCalculatedFocalLength(nullptr));
    EXPECT_EQ(Models::SensorWidth("Blackberry Priv"), 0.28);
    EXPECT_EQ(Models::SensorWidth("Phase One P65 Plus"), 53.9);
    EXPECT_EQ(Models::SensorWidth("Fujifilm A150 "), 5.75);
    // The limits are the widths of the two cameras checked above, so a new row outside 0.28 to
    // 53.9 fails here until the limits are moved on purpose. The lower limit also keeps a zero or
    // negative width out of the table.
    for (const auto& [model, width] : Models::Size()) {
        EXPECT_GE(width, 0.28) << model;
        EXPECT_LE(width, 53.9) << model;
    }
}

TEST(MappingEntriesTest, SphereAndOrthogonalKinds) {
    Entry entry;
    // An entry that has no projection yet is neither kind, although a fresh projection starts as a
    // picture, which would count as a sphere.
    EXPECT_FALSE(Entry::IsSphereMappingType(&entry));
    EXPECT_FALSE(Entry::IsOrthogonalMappingType(&entry));
    EXPECT_FALSE(Entry::IsSphereMappingType(static_cast<const Entry*>(nullptr)));
    // Each row holds the raw number, then the expected sphere answer and orthogonal answer. Two
    // numbers count as sphere kinds and one as orthogonal; 3 and -1 name no kind and must give
    // false twice, so neither test may be written as the opposite of the other.
    const std::pair<int, std::pair<bool, bool>> kinds[] = {{0, {true, false}},
                                                           {1, {true, false}},
                                                           {2, {false, true}},
                                                           {3, {false, false}},
                                                           {-1, {false, false}}};
    for (const auto& [value, expected] : kinds) {
        // The emplace builds a new projection on each pass, so nothing from the previous row is
        // carried over.
        entry.ProjectionConfiguration.emplace().MappingType = static_cast<MappingType>(value);
        EXPECT_EQ(Entry::IsSphereMappingType(&entry), expected.first) << value;
        EXPECT_EQ(Entry::IsOrthogonalMappingType(&entry), expected.second) << value;
    }
}

TEST(MappingEntriesTest, CollectionAddsAndRemovesEntriesForEachSource) {
    ProjectionMappingConfiguration configuration;
    // The reference is still read after two more additions. That works because Values holds
    // pointers to the entries: when the vector grows, the pointers move and the entries stay where
    // they are.
    Entry& file = configuration.AddNewMapping(std::vector<std::uint8_t>{1, 2, 3}, nullptr, std::nullopt);
    EXPECT_EQ(file.Source, Entry::SourceType::File);
    EXPECT_FALSE(file.Name);
    EXPECT_FALSE(file.GetPath(sources)) << "a file without a display name has no path";
    EXPECT_FALSE(file.ProjectionConfiguration);
    SM::Picture picture;
    picture.Uid = core::Guid::NewGuid();
    picture.Name = "Pump room";
    // With no file bytes and a picture given, the source, the name and the identifier are all
    // taken from the picture.
    Entry& fromPicture = configuration.AddNewMapping(std::nullopt, &picture, std::nullopt);
    EXPECT_EQ(fromPicture.Source, Entry::SourceType::Picture);
    EXPECT_EQ(fromPicture.Name, "Pump room");
    EXPECT_EQ(fromPicture.PictureUid, picture.Uid);
    SM::DrawingElement drawing;
    drawing.DrawingFolder = "Plans";
    drawing.FileName = "P-101.pdf";
    drawing.DisplayName = "P-101";
    // A name passed in wins over the drawing's own display name, here "Given" over "P-101". The
    // path is folder and file name joined with a backslash, whatever the platform.
    Entry& fromDrawing = configuration.AddNewMapping(drawing, Entry::SourceType::Document, "Given");
    EXPECT_EQ(fromDrawing.Source, Entry::SourceType::Document);
    EXPECT_EQ(fromDrawing.Name, "Given");
    EXPECT_EQ(fromDrawing.DrawingPath, "Plans\\P-101.pdf");
    EXPECT_FALSE(fromDrawing.RequestPath(sources)) << "no document repository";
    EXPECT_NE(file.Identifier, fromPicture.Identifier);
    ASSERT_EQ(configuration.Values.size(), 3u);
    configuration.RemoveMapping(&fromPicture);
    // The second call passes the address of an entry that has already left the list and may be
    // destroyed. Removal must therefore compare addresses without looking into the entry, and must
    // leave the other two alone.
    configuration.RemoveMapping(&fromPicture);
    ASSERT_EQ(configuration.Values.size(), 2u);
    EXPECT_EQ(configuration.Values[1].get(), &fromDrawing);
}

TEST(MappingEntriesTest, PicturesAreFoundByTheirIdentifierOnly) {
    auto pictures = std::make_shared<SM::PicturesCollection>();
    // This picture keeps its default identifier, the same one a new entry carries in PictureUid.
    // It stands first in the collection, so a plain comparison of identifiers would find it for
    // every entry that has no picture.
    SM::Picture empty;
    empty.Name = "zero";
    SM::Picture real;
    real.Uid = core::Guid::NewGuid();
    real.Name = "real";
    real.ExifData = std::make_shared<SM::ExifData>(Exif("Nikon D800", 50));
    pictures->Pictures = {empty, real};
    // The sources object was made before this registration and still finds the collection, so the
    // lookup happens when an entry asks and not when the object is built.
    core::InstanceLocator::RegisterInstance<SM::PicturesCollection>(pictures, false);
    Entry zero;
    EXPECT_EQ(zero.GetPicture(sources), nullptr) << "the empty identifier never matches";
    EXPECT_THROW(zero.UpdateSourceIfNull(sources), base::InvalidOperationError);
    Entry named;
    named.Name = "Lost";
    // Caught by hand because the message matters too: it has to carry the entry's name.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        named.UpdateSourceIfNull(sources);
        ADD_FAILURE();
    } catch (const base::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(),
                     "Couldn't determine source type, mapping 2DTo3DMapping 'Lost' is invalid.");
    }
    Entry found;
    found.PictureUid = real.Uid;
    // The source is worked out from what the entry refers to: its identifier matches a registered
    // picture, so it becomes a picture entry, and its path is then the picture's name.
    found.UpdateSourceIfNull(sources);
    EXPECT_EQ(found.Source, Entry::SourceType::Picture);
    EXPECT_EQ(found.GetPath(sources), "real");
    ASSERT_TRUE(found.GetExifData(sources));
    EXPECT_EQ(found.GetExifData(sources)->Model, "Nikon D800");
    // Ends the registration, which would otherwise outlive this test in the static locator. The
    // same entry then finds no picture, which shows that it keeps no copy of the earlier answer.
    core::InstanceLocator::UnregisterInstance<SM::PicturesCollection>(pictures.get());
    EXPECT_EQ(found.GetPicture(sources), nullptr);
}

TEST(MappingEntriesTest, FileEntriesReadTheirExifAndNonJpegBytesGiveAnEmptySummary) {
    Entry entry(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}, std::nullopt);
    // Bytes that are not a JPEG are no error: the entry still hands out a record, with zero sizes
    // and no model. Callers must look at the fields and not take the record's presence as proof of
    // a readable picture.
    const auto exif = entry.GetExifData(sources);
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->Width, 0);
    EXPECT_FALSE(exif->Model);
    EXPECT_EQ(exif->FocalLength35Mm, 0);
}

TEST(MappingEntriesTest, PathsOfFilesBesideASource) {
    using C = ProjectionMappingConfiguration;
    struct Case {
        const char* Url;
        bool ToJson;
        const char* Path;
    };
    const Case cases[] = {
        {"file:///home/a%20b/plan.pdf", false, "home/a b/plan.pdf"},
        {"file:///home/a%20b/plan.pdf", true, "home/a b/plan.json"},
        {"file:///x.pdf/plan.pdf", true, "x.json/plan.json"},  // the suffix is replaced wherever it occurs
        {"file:///home/noext", true, "home/noext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(C::GetPath(platform::RequestPath(c.Url), c.ToJson), c.Path);
    }
    // The text after the last dot counts, so "b.c.jpg" gives ".jpg". Without a dot the whole text
    // comes back behind one; ".abc" is longer than "abc" and cannot occur in it, so replacing that
    // suffix would change nothing.
    EXPECT_EQ(C::ResolveSuffix("a/b.c.jpg"), ".jpg");
    EXPECT_EQ(C::ResolveSuffix("abc"), ".abc");
    // The flag chooses between the bare name and the name with the JSON suffix.
    EXPECT_EQ(C::GetFileName(platform::RequestPath("file:///home/plan.pdf"), false), "plan");
    EXPECT_EQ(C::GetFileName(platform::RequestPath("file:///home/plan.pdf"), true), "plan.json");
    EXPECT_EQ(C::GetFileName(platform::RequestPath("file:///home/noext"), false), "noext");
    // Letter case is ignored, but ".jpeg" is not accepted as a JPG.
    const std::pair<const char*, bool> jpgs[] = {
        {"file:///a/photo.jpg", true}, {"file:///a/PHOTO.JPG", true}, {"file:///a/photo.jpeg", false}};
    for (const auto& [url, expected] : jpgs) {
        const platform::RequestPath path(url);
        EXPECT_EQ(C::IsJpg(&path), expected) << url;
    }
    EXPECT_FALSE(C::IsJpg(nullptr));
}

// The entry the container tests share, with nearly every field moved off its default so that a
// member lost in writing or reading shows. The single floats and the scale are sums of powers of
// two, such as 35.5 and 0.125, and can be compared exactly after the trip through text.
Entry OrthogonalEntry() {
    Entry entry;
    entry.Identifier = core::Guid::NewGuid();
    entry.Name = "Plan";
    entry.Source = Entry::SourceType::Drawing;
    entry.ProjectionActive = true;
    entry.FocalLengthInMM = 35.5F;
    entry.OrthogonalAlpha = 0.25F;
    entry.DrawingPath = "Plans\\P-101.pdf";
    entry.PictureFileData = std::vector<std::uint8_t>{0xFF, 0xD8, 0x00, 0x7F, 0xFF, 0xD9};
    ProjectionConfiguration& c = entry.ProjectionConfiguration.emplace();
    c.MappingType = MappingType::Orthogonal;
    c.AxisPinning = OrthogonalMappingAxisPinning::YZ;
    c.AxisOffset = 1.5F;
    c.Scale = 0.125;
    c.Origin3d = {1, 2, 3};
    c.Rotation = {0, 90, 0};
    c.Origin2d = {0.5, 0.25};
    // Given by its corners but saved as minimum and size: 0.7 - 0.1 gives a width of 0.6 and 0.9 -
    // 0.2 a height of 0.7. The subtraction may round, so the tests compare this box within 1e-12.
    c.ViewPort2d.SetBoundsFromMinAndMax({0.1, 0.2}, {0.7, 0.9});
    // Each row holds the 2D point, the model point and the model point adjusted for the pinning,
    // in that order.
    c.MappedCoordinates = std::vector<MappedCoordinates>{{{0.1, 0.2}, {1, 2, 3}, {1, 2, 0}},
                                                         {{0.3, 0.4}, {4, 5, 6}, {4, 5, 0}}};
    return entry;
}

TEST(TwoDToThreeDContainerTest, WritesTheSavedLayoutAndReadsItBack) {
    const Entry entry = OrthogonalEntry();
    // The same entry is written twice to tell the two identifiers apart: Identifier is the entry's
    // own and stays, while VersionIdentifier is new for each container.
    const auto first = Persistence::ToContainer(entry);
    const auto second = Persistence::ToContainer(entry);
    ASSERT_TRUE(first->Info);
    EXPECT_EQ(first->Info->FeatureType, shared::FeatureTypes::TwoDToThreeD);
    EXPECT_EQ(first->Info->MajorVersion, 1);
    EXPECT_EQ(first->Info->MinorVersion, 0);
    EXPECT_EQ(first->Info->Name, "Plan");
    EXPECT_EQ(first->Info->Identifier, entry.Identifier);
    EXPECT_EQ(second->Info->Identifier, entry.Identifier);
    EXPECT_NE(first->Info->VersionIdentifier, second->Info->VersionIdentifier);

    // The ordered JSON type keeps keys as they were written, so the list below pins down their
    // order as well as their names. A sorting parser would hide a changed order.
    const auto json = core::OrderedJson::parse(*first->Content);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Identifier", "Source", "Name", "ProjectionConfiguration",
                                              "ProjectionActive", "FocalLengthInMM", "OrthogonalAlpha",
                                              "DrawingPath", "PictureUid", "PictureFileData"}));
    EXPECT_EQ(json["Source"], "Drawing");
    EXPECT_EQ(json["PictureUid"], "00000000-0000-0000-0000-000000000000");
    // Six bytes make eight Base64 characters without padding. The slashes show the standard
    // alphabet; the URL variant would write underscores in their place.
    EXPECT_EQ(json["PictureFileData"], "/9gAf//Z");
    const auto& projection = json["ProjectionConfiguration"];
    EXPECT_EQ(projection["MappingType"], "Orthogonal");
    EXPECT_EQ(projection["AxisPinning"], "YZ");
    EXPECT_EQ(projection["NotInitialized"], false);
    // The 2D box is saved in the schema's three-part vectors, so its unused Z has to be present
    // and zero.
    EXPECT_EQ(projection["ViewPort2d"]["Min"]["Z"], 0.0);
    EXPECT_NEAR(projection["ViewPort2d"]["Size"]["X"].get<double>(), 0.6, 1e-12);
    EXPECT_EQ(projection["MappedCoordinates"][1]["ThreeD"]["Z"], 6.0);
    // Searched in the raw text because parsing drops the white space, and the indentation would go
    // unchecked.
    EXPECT_NE(first->Content->find("\n  \"Source\": \"Drawing\""), std::string::npos)
        << "indented two spaces";

    const auto read = Persistence::ParseContainer(first.get());
    EXPECT_EQ(read->Identifier, entry.Identifier);
    EXPECT_EQ(read->Name, entry.Name);
    EXPECT_EQ(read->Source, entry.Source);
    EXPECT_TRUE(read->ProjectionActive);
    EXPECT_EQ(read->FocalLengthInMM, 35.5F);
    EXPECT_EQ(read->OrthogonalAlpha, 0.25F);
    EXPECT_EQ(read->DrawingPath, entry.DrawingPath);
    EXPECT_EQ(read->PictureFileData, entry.PictureFileData) << "the JPEG comes back byte for byte";
    ASSERT_TRUE(read->ProjectionConfiguration);
    const ProjectionConfiguration& c = *read->ProjectionConfiguration;
    EXPECT_EQ(c.MappingType, MappingType::Orthogonal);
    EXPECT_EQ(c.AxisPinning, OrthogonalMappingAxisPinning::YZ);
    EXPECT_EQ(c.AxisOffset, 1.5F);
    EXPECT_EQ(c.Scale, 0.125);
    EXPECT_EQ(c.Rotation.Y, 90);
    EXPECT_NEAR(c.ViewPort2d.Min().X, 0.1, 1e-12);
    // The maximum is not in the file; it is rebuilt as minimum plus size, 0.2 + 0.7, hence the
    // tolerance.
    EXPECT_NEAR(c.ViewPort2d.Max().Y, 0.9, 1e-12);
    ASSERT_TRUE(c.MappedCoordinates);
    ASSERT_EQ(c.MappedCoordinates->size(), 2u);
    EXPECT_EQ((*c.MappedCoordinates)[1].TwoD.Y, 0.4);
    EXPECT_EQ((*c.MappedCoordinates)[0].ThreeDAxisPinningAdjusted.Y, 2);
}

// The container's content is the record of the entry: names for the enumerations, the saved-file schema's
// vectors for the maths values (a 2D box as its minimum and size), and the record gives the entry back.
TEST(TwoDToThreeDContainerTest, TheContentIsTheEntrysRecordWhichGivesTheEntryBack) {
    const Entry entry = OrthogonalEntry();
    const TwoDToThreeDEntity record(entry);
    EXPECT_EQ(record.Source, "Drawing");
    ASSERT_TRUE(record.ProjectionConfiguration);
    const ProjectionConfigurationEntity& projection = *record.ProjectionConfiguration;
    EXPECT_EQ(projection.MappingType, "Orthogonal");
    EXPECT_EQ(projection.AxisPinning, "YZ");
    EXPECT_FALSE(projection.NotInitialized);
    EXPECT_NEAR(projection.ViewPort2d.Min.Y, 0.2, 1e-12);
    EXPECT_NEAR(projection.ViewPort2d.Size.X, 0.6, 1e-12);
    EXPECT_EQ(projection.ViewPort2d.Size.Z, 0.0);
    ASSERT_EQ(projection.MappedCoordinates.size(), 2U);
    EXPECT_EQ(projection.MappedCoordinates[1].ThreeD, (model::SerializationModel::Vector3D{4, 5, 6}));
    EXPECT_EQ(record.ToJson(), Persistence::ToJson(entry));
    // Reading the record's text and writing it again must give the same text, which covers every
    // written member at once, including those not checked one by one here.
    EXPECT_EQ(TwoDToThreeDEntity::FromJson(record.ToJson()).ToJson(), record.ToJson());
    const auto back = record.ToMappingConfig();
    ASSERT_TRUE(back->ProjectionConfiguration);
    EXPECT_EQ(back->ProjectionConfiguration->AxisPinning, OrthogonalMappingAxisPinning::YZ);
    EXPECT_EQ(back->PictureFileData, entry.PictureFileData);
    // No projection still gives a record, one marked as not initialized, so the saved key is never
    // left out.
    EXPECT_TRUE(ProjectionConfigurationEntity::ToEntity(std::nullopt).NotInitialized);
    // The flag swaps the second and third parts, so (1, 2, 3) becomes (1, 3, 2); without it the
    // order stays.
    EXPECT_EQ(ToSerializationModel(math::Vector3D{1, 2, 3}, true),
              (model::SerializationModel::Vector3D{1, 3, 2}));
    EXPECT_EQ(ToSerializationModel(math::Vector3D{1, 2, 3}), (model::SerializationModel::Vector3D{1, 2, 3}));
}

TEST(TwoDToThreeDContainerTest, EntryWithoutProjectionIsMarkedNotInitialized) {
    Entry entry(std::vector<std::uint8_t>{1}, std::nullopt);
    const auto container = Persistence::ToContainer(entry);
    const auto json = core::OrderedJson::parse(*container->Content);
    // The record is written with its flag set and its kind null, and reading turns the flag back
    // into an entry without a projection. Without the flag, an untouched entry would come back
    // with a default one.
    EXPECT_EQ(json["ProjectionConfiguration"]["NotInitialized"], true);
    EXPECT_TRUE(json["ProjectionConfiguration"]["MappingType"].is_null());
    EXPECT_TRUE(json["Name"].is_null());
    EXPECT_FALSE(Persistence::ParseContainer(container.get())->ProjectionConfiguration);
}

TEST(TwoDToThreeDContainerTest, LenientReadsOfNamesAndMembers) {
    // Must exist before the first read, since it is what catches the message checked further down.
    qzr::testing::ScopedLogCapture log;
    // A lower-case source is not a name; unknown kinds keep the defaults; unknown keys are ignored;
    // a missing projection record is no projection.
    const auto entry = Persistence::FromJson(R"({"Identifier":"6f1c1b1e-0000-4000-8000-000000000001",
        "Source":"drawing","Name":"N","Extra":1,
        "ProjectionConfiguration":{"MappingType":"orthogonal","AxisPinning":"Diagonal","NotInitialized":false}})");
    EXPECT_EQ(entry->Source, Entry::SourceType::Undefined);
    ASSERT_TRUE(entry->ProjectionConfiguration);
    EXPECT_EQ(entry->ProjectionConfiguration->MappingType, MappingType::Picture);
    EXPECT_EQ(entry->ProjectionConfiguration->AxisPinning, OrthogonalMappingAxisPinning::None);
    EXPECT_TRUE(
        log->Contains("Couldn't map source type drawing for mapping config with identifier "
                      "6f1c1b1e-0000-4000-8000-000000000001 and name N"));
    // A valid document may lack nearly all its keys; the absent projection is read like one marked
    // not initialized.
    EXPECT_FALSE(Persistence::FromJson(R"({"Source":"File"})")->ProjectionConfiguration);
    // Leniency ends at malformed data: text that is no JSON, bytes that are no Base64 and a string
    // where a boolean belongs are each refused with a format error.
    EXPECT_THROW(Persistence::FromJson("not json"), base::FormatError);
    EXPECT_THROW(Persistence::FromJson(R"({"PictureFileData":"***"})"), base::FormatError);
    EXPECT_THROW(Persistence::FromJson(R"({"ProjectionActive":"yes"})"), base::FormatError);
}

TEST(TwoDToThreeDContainerTest, RefusesOtherFeatureTypesAndMajorVersions) {
    auto container = Persistence::ToContainer(OrthogonalEntry());
    // A higher minor version is still read; only the major version decides. The 7 stays set and
    // comes back in the "2.7" of the message below.
    container->Info->MinorVersion = 7;
    EXPECT_NO_THROW(Persistence::ParseContainer(container.get()));
    container->Info->MajorVersion = 2;
    try {
        Persistence::ParseContainer(container.get());
        ADD_FAILURE();
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unsupported version: 2.7");
    }
    // The major version is still 2 here, so both checks would refuse the container. The message
    // names the feature type, which shows that the type is checked before the version.
    container->Info->FeatureType = shared::FeatureTypes::Sketch;
    try {
        Persistence::ParseContainer(container.get());
        ADD_FAILURE();
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Wrong feature type: Sketch");
    }
    EXPECT_THROW(Persistence::ParseContainer(nullptr), base::ArgumentNullError);
}

}  // namespace
}  // namespace qzr::tools

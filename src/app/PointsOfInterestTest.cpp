// The points of interest with the program's own view targets, those the markups make: the two libraries stand
// beside each other and only the program joins them, so the points are tested here.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "annotations/markup/MarkupInstaller.h"
#include "annotations/markup/Targets.h"
#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "interaction/picking/RaycastManager.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/conversions/IGeometryTranslationProvider.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Statusbar.h"
#include "tools/ToolsInstaller.h"
#include "tools/poi/PointOfInterestObject.h"
#include "tools/poi/PointOfInterestPersistence.h"
#include "tools/poi/PointsOfInterest.h"

namespace qzr::tools {
namespace {

using interaction::ObjectInfo;
using interaction::RayHitInfo;
using math::types::Bounds;
using math::types::Ray;
using math::types::Vector3;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Prompted() compares whole messages with this text, so it has to match the program's prompt
// letter for letter. With any difference the checks that expect a prompt fail, while those that
// expect none pass without proving anything.
constexpr const char* kPrompt = "Next click determines position of point of interest!";

// Boxes the rays meet, nearest first; a box may stand for a mesh part of an element.
class BoxesRaycaster final : public interaction::ICustomRaycaster {
public:
    // Object is what a hit reports as met, and Extent is the box the ray is tested against. The
    // two are independent, so no element with the given id has to exist in the model.
    struct Box {
        ObjectInfo Object;
        Bounds Extent;
    };
    // Read afresh at each cast, so a test can fill it after SetUp has registered the raycaster.
    // The order of the boxes does not matter, as Hits sorts by distance.
    std::vector<Box> Boxes;

    // Both ray casts go through Hits; an empty optional there means that no box is filtered out.
    base::Generator<RayHitInfo> Raycast(Ray ray) override { return Hits(ray, std::nullopt); }
    // Reports only the boxes that stand for the object, even when another box lies nearer on the
    // ray.
    base::Generator<RayHitInfo> Raycast(Ray ray, ObjectInfo object) override { return Hits(ray, object); }
    // Sphere casts meet nothing here, so whatever a test places is found by rays alone.
    base::Generator<RayHitInfo> Spherecast(Ray, interaction::RadiusFunction) override { return None(); }
    base::Generator<RayHitInfo> Spherecast(Ray, interaction::RadiusFunction, ObjectInfo) override {
        return None();
    }

private:
    // The co_return is what makes this a coroutine: it gives a generator that ends without
    // yielding. With an empty body it would be a plain function that returns no value.
    static base::Generator<RayHitInfo> None() { co_return; }
    // A box answers a cast against its element too when it is one of the element's parts.
    static bool Matches(const ObjectInfo& box, const ObjectInfo& wanted) {
        // The match goes one way. A box for part 3 of element 1 answers a cast against element 1,
        // but a box for the whole element does not answer a cast against one of its parts.
        return box == wanted ||
               (box.ObjectType == interaction::ObjectType::MeshPart &&
                wanted.ObjectType == interaction::ObjectType::Element && box.ElementId == wanted.ElementId);
    }
    // The arguments are taken by value because the coroutine keeps its parameters between
    // resumptions, when a caller's temporaries would be gone. Only the pointer to this raycaster
    // is kept, so it has to outlive the generator.
    base::Generator<RayHitInfo> Hits(Ray ray, std::optional<ObjectInfo> only) {
        // All hits are gathered before the first is yielded, since a box later in the list can be
        // the nearer one.
        std::vector<RayHitInfo> hits;
        for (const Box& box : Boxes) {
            if (only && !Matches(box.Object, *only)) {
                continue;
            }
            // Empty when the ray misses the box, which then adds no hit.
            if (const auto d = box.Extent.IntersectRayDistance(ray)) {
                // The hit lies on the ray itself: from (-3, 1, 0) along z, a box face at distance
                // 10 gives the point (-3, 1, 10).
                hits.emplace_back(*d, ray.GetPoint(*d), std::nullopt, interaction::RayHitType::Surface,
                                  nullptr, box.Object, 0, std::nullopt);
            }
        }
        std::sort(hits.begin(), hits.end(),
                  [](const RayHitInfo& a, const RayHitInfo& b) { return a.Distance < b.Distance; });
        for (RayHitInfo& hit : hits) {
            co_yield hit;
        }
    }
};

// The plant at the scene's origin.
class NoOffset final : public math::IGeometryTranslationProvider {
public:
    // A zero translation, not an empty one: engineering coordinates then differ from scene
    // coordinates only in the order of their axes, which keeps the expected numbers readable.
    std::optional<math::Vector3D> GeometryTranslation() const override { return math::Vector3D{}; }
};

// Joins the controller, the raycasts and the view targets through the instance locator. The
// locator, the status bar, the current tab, the translation provider and the scene are shared by
// the whole process, so SetUp and TearDown have to put them in order around each test.
class PointsOfInterestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a test makes a point, since a point's attributes and its saved position are
        // given in engineering coordinates.
        math::Extensions::SetGeometryTranslationProvider(offset);
        shell::Statusbar::Clear();
        // The tab outlives a test, and the tree object's test leaves it on the settings, where no
        // point can be made. Without this line the tests would depend on the order they run in.
        model::render::RenderController::SetCurrentTab(model::render::RenderController::RootTab);
        auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>();
        auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
        // The model holds no elements; the ids the tests give their boxes exist only in the
        // raycaster.
        auto model = std::make_shared<model::elements::ElementStorage>(
            std::vector<model::elements::ElementData>(), parts, lods, std::nullopt, std::nullopt);
        model::elements::MasterElementStorage::OwnStorages own;
        // The points get an element storage of their own beside the empty model, matching the
        // source PointOfInterest that their ids carry.
        own.PointOfInterest = std::make_shared<model::elements::PointOfInterestElementStorage>();
        registry = std::make_shared<model::elements::MasterElementStorage>(model, nullptr, own);
        core::InstanceLocator::RegisterInstance(registry, false);
        core::InstanceLocator::RegisterInstance<PointOfInterestController>(controller, false);
        core::InstanceLocator::RegisterInstance<interaction::RaycastManager>(raycasts, false);
        // The program's own view targets, as the markups make them.
        core::InstanceLocator::RegisterInstance<interaction::IViewTargetFactory>(targets, false);
        // The manager is given the address of the member, so boxes a test adds later are met by
        // the next cast.
        raycasts->AddRaycaster(&boxes);
    }
    void TearDown() override {
        // Runs over a copy, because RemovePoint takes the point out of the very list Points()
        // answers and would upset a loop over it.
        for (PointOfInterest* point : std::vector<PointOfInterest*>(controller->Points())) {
            controller->RemovePoint(point);
        }
        // The points went first, while their scene objects and the registered services were still
        // there; the scene is emptied next and the locator cleared last.
        engine::Scene::current().Reset();
        core::InstanceLocator::ClearAll();
        shell::Statusbar::Clear();
        math::Extensions::SetGeometryTranslationProvider(nullptr);
    }
    // Makes a point the way a user does: it comes back still waiting to be placed, with the prompt
    // in the status bar. PlacedPoint is the short way for tests that are not about placing.
    PointOfInterest& NewPoint(const std::string& name = "Valve check") {
        bool success = false;
        PointOfInterest* point = controller->TryCreateNewPoint(name, success);
        EXPECT_TRUE(success);
        return *point;
    }
    PointOfInterest& PlacedPoint(const Vector3& at, const std::string& name = "Valve check") {
        auto* object = controller->CreatePointObject(controller->CreateTarget(0));
        auto* point = object->GetComponent<PointOfInterest>();
        // The position handed over here is what spares the placing; the sheet test leaves it out
        // and then has to press. Fresh identifiers keep two points of one test apart.
        point->Initialize(controller->CreateTarget(0), controller->AttributeRepository(), name,
                          core::Guid::NewGuid(), core::Guid::NewGuid(), at);
        // Creating the object does not finish the job: this enters the point in the controller's
        // list, from which TearDown takes the points to remove.
        controller->AddPoint(*point);
        return *point;
    }
    // Looks for the prompt among all current messages, so other texts in the status bar do not
    // disturb the answer.
    static bool Prompted() {
        const auto messages = shell::Statusbar::GetMessages(false);
        return std::find(messages.begin(), messages.end(), kPrompt) != messages.end();
    }

    std::shared_ptr<NoOffset> offset = std::make_shared<NoOffset>();
    std::shared_ptr<model::elements::MasterElementStorage> registry;
    // The test framework builds a new fixture for each test, so each one begins with a controller
    // that has no points.
    std::shared_ptr<PointOfInterestController> controller = std::make_shared<PointOfInterestController>(
        nullptr, nullptr, nullptr, ProgramPointOfInterestServices());
    std::shared_ptr<interaction::RaycastManager> raycasts = std::make_shared<interaction::RaycastManager>();
    // What the view targets reach of the program: the test fills what it needs.
    std::shared_ptr<annotations::TargetEnvironment> environment =
        std::make_shared<annotations::TargetEnvironment>();
    // The factory shares the environment object, so functions a test assigns to it after this line
    // still reach the targets the factory makes, for instance when a saved point is loaded.
    std::shared_ptr<interaction::IViewTargetFactory> targets =
        annotations::MakeViewTargetFactory(environment);
    BoxesRaycaster boxes;
};

// Stands in for the mouse by calling the setter frame by frame. The second argument of Frame tells
// whether the button is released in that frame, and the answer is true only for the frame that
// places the point.
TEST_F(PointsOfInterestTest, ANewPointFollowsTheObjectItFirstMetAndIsPlacedWhereTheButtonIsReleasedOverIt) {
    // A wall (a mesh part of element 1) at z 10 to 11; a pipe (element 2) in front of its right half.
    const ObjectInfo wall(model::streaming::PartIdentifier(ElementIdentifier(1, ElementSource::ThreeD), 3));
    const ObjectInfo pipe(ElementIdentifier(2, ElementSource::ThreeD));
    // Bounds takes centre and size. The wall spans x -10 to 10; the pipe spans x 3 to 7, y -2 to 2
    // and z 4.5 to 5.5. At y 1 a ray at x -3 meets only the wall, at x 5 both, at x 30 neither.
    boxes.Boxes = {{wall, Bounds({0, 0, 10.5F}, {20, 20, 1})}, {pipe, Bounds({5, 0, 5}, {4, 4, 1})}};
    // The rays start at z 0 and run along z, so a hit keeps the x and y given here and takes its z
    // from the front face of the box.
    const auto ray = [](float x, float y) { return Ray({x, y, 0}, {0, 0, 1}); };

    PointOfInterest& point = NewPoint();
    EXPECT_TRUE(point.Placing());
    EXPECT_TRUE(Prompted());
    EXPECT_FALSE(point.GetComponent<engine::SphereCollider>()->enabled())
        << "the rays must not meet the point";
    auto* setter = point.GetComponent<ThreeDPositionSetter>();
    ASSERT_NE(setter, nullptr);

    // Over the wall: the lock is on the whole element, and the point sits on the wall's face.
    EXPECT_FALSE(setter->Frame(ray(-3, 1), false));
    ASSERT_TRUE(setter->CurrentActiveObject().has_value());
    EXPECT_EQ(setter->CurrentActiveObject()->ObjectType, interaction::ObjectType::Element);
    EXPECT_EQ(setter->CurrentActiveObject()->ElementId, wall.ElementId);
    EXPECT_EQ(point.Position(), Vector3(-3, 1, 10));
    // Behind the pipe it stays on the wall; a move of 0.01 or less does not move it.
    EXPECT_FALSE(setter->Frame(ray(5, 1), false));
    // The pipe's face at 4.5 is nearer than the wall's at 10; a z of 10 shows that the cast went
    // against the locked element only.
    EXPECT_EQ(point.Position(), Vector3(5, 1, 10));
    // A shift of 0.005 is under the threshold, so the position compared next is still exactly the
    // one from the frame before.
    EXPECT_FALSE(setter->Frame(ray(5.005F, 1), false));
    EXPECT_EQ(point.Position(), Vector3(5, 1, 10));
    // Off the wall the lock goes; a release over empty space places nothing and the prompt stays.
    EXPECT_FALSE(setter->Frame(ray(30, 1), true));
    EXPECT_FALSE(setter->CurrentActiveObject().has_value());
    EXPECT_TRUE(point.Placing());
    EXPECT_TRUE(Prompted());
    // The next object under the pointer is the pipe; the release there places the point on its face.
    EXPECT_TRUE(setter->Frame(ray(6, 1), true));
    EXPECT_EQ(point.Position(), Vector3(6, 1, 4.5F));
    EXPECT_FALSE(point.Placing());
    EXPECT_FALSE(Prompted());
    EXPECT_TRUE(point.GetComponent<engine::SphereCollider>()->enabled());
    // Destroying a component takes effect when the scene clears up, so the test runs that step by
    // hand before it looks for the setter.
    engine::Scene::current().ProcessDestroyed();
    EXPECT_EQ(point.GetComponent<ThreeDPositionSetter>(), nullptr);
}

TEST_F(PointsOfInterestTest,
       TheAttributesShowTheEngineeringCoordinatesAndAnEditedValueMovesOrRenamesThePoint) {
    PointOfInterest& point = PlacedPoint({1, 2, 3});
    attributes::ElementAttributeStore& store = *point.AttributeStore();
    // A key the store does not know throws and fails the test, and an attribute without a value
    // reads as a dash.
    const auto value = [&](const char* key) { return store.Attributes().at(key)->Value().value_or("-"); };
    // Engineering north is scene z, up is scene y.
    EXPECT_EQ(value("Name"), "Valve check");
    EXPECT_EQ(value("Position X"), "1.00");
    EXPECT_EQ(value("Position Y"), "3.00");
    EXPECT_EQ(value("Position Z"), "2.00");

    struct Edit {
        const char* Key;
        const char* Text;
        Vector3 Expected;
    };
    // The edits build on each other, so each expected position holds the rows before it: (1, 2, 3)
    // becomes (1, 2, 5), then (1, -7.25, 5), then (10, -7.25, 5). A new row belongs at the end, or
    // the later ones change. Blanks around a number and an exponent are accepted.
    const Edit edits[] = {
        {"Position Y", "5", {1, 2, 5}},           // north
        {"Position Z", "-7.25", {1, -7.25F, 5}},  // up
        {"Position X", "  1e1 ", {10, -7.25F, 5}},
        {"Position X", "twelve", {10, -7.25F, 5}},    // unparsable: nothing moves
        {"Position X", "10.00001", {10, -7.25F, 5}},  // below the move threshold
    };
    for (const Edit& edit : edits) {
        store.Attributes().at(edit.Key)->SetValue(std::string(edit.Text));
        EXPECT_EQ(point.Position(), edit.Expected) << edit.Key << " = " << edit.Text;
    }
    // A move leaves the texts until the point is selected again.
    EXPECT_EQ(value("Position X"), "10.00001");
    // Selecting writes the texts anew from the position with two decimals, so the typed 10.00001
    // gives way to 10.00.
    point.OnSelect();
    EXPECT_EQ(value("Position X"), "10.00");
    EXPECT_EQ(value("Position Z"), "-7.25");

    // The name is tied both ways: editing the attribute renames the point, and renaming the point
    // rewrites the attribute.
    store.Attributes().at("Name")->SetValue(std::string("Pump P-101"));
    EXPECT_EQ(point.Name(), "Pump P-101");
    point.SetName("Pump P-102");
    EXPECT_EQ(value("Name"), "Pump P-102");

    // The four built-in values are never saved; a user's own attribute is.
    store.CreateAttribute("Inspector").SetValue(std::string("Kim"));
    const PersistedPointOfInterest record = point.ToPersistedPointOfInterest();
    // Stops the test here when the list is empty, as front() on an empty vector is undefined.
    ASSERT_EQ(record.Attributes.size(), 1u);
    EXPECT_EQ(record.Attributes.front(), std::make_pair(std::string("Inspector"), std::string("Kim")));
    EXPECT_EQ(record.Name, "Pump P-102");
}

TEST_F(PointsOfInterestTest, APointSavedAndLoadedKeepsNameIdentityPositionAndUserAttributes) {
    // Halves, quarters and eighths are exact in binary, so these numbers pass from float to double
    // without rounding and the saved 300.125 can be compared closely.
    PointOfInterest& point = PlacedPoint({1.5F, -2.25F, 300.125F}, "Flange");
    point.AttributeStore()->CreateAttribute("Inspector").SetValue(std::string("Kim"));
    const auto container = point.ToPersistedPointOfInterest().ToContainer();
    ASSERT_TRUE(container->Info.has_value());
    EXPECT_EQ(container->Info->FeatureType, shared::FeatureTypes::PointOfInterest);
    EXPECT_EQ(container->Info->MajorVersion, 1);
    EXPECT_EQ(container->Info->MinorVersion, 0);
    EXPECT_EQ(container->Info->Name, "Flange");
    EXPECT_EQ(container->Info->Identifier, point.Identifier());
    EXPECT_EQ(container->Info->VersionIdentifier, point.Version());
    const auto json = core::OrderedJson::parse(*container->Content);
    std::vector<std::string> keys;
    for (const auto& [key, _] : json.items()) {
        keys.push_back(key);
    }
    // Pins the order of the keys as well as their names; an added, dropped or moved key fails
    // here.
    EXPECT_EQ(keys, (std::vector<std::string>{"Target", "Position", "Attributes"}));
    EXPECT_EQ(json["Target"]["Type"], "3D");
    EXPECT_DOUBLE_EQ(json["Position"]["Y"].get<double>(), 300.125) << "engineering north";
    EXPECT_EQ(json["Attributes"], (core::OrderedJson{{"Inspector", "Kim"}}));
    EXPECT_EQ(container->Content->find("Flange"), std::string::npos) << "the name lives in the info only";

    // The info wins over whatever the content claims; a file's built-in values do not override the point's.
    auto edited = core::OrderedJson::parse(*container->Content);
    edited["Name"] = "Other";
    edited["Attributes"]["Name"] = "Renamed by the file";
    edited["Attributes"]["Position X"] = "999";
    container->Content = edited.dump(2);
    // The first point goes before the load, so that the list checked below can hold the loaded one
    // alone. Its reference is not used after this.
    controller->RemovePoint(&point);
    ASSERT_TRUE(controller->Points().empty());
    PointOfInterest& back = controller->PersistenceManager().Load(container.get(), *controller);
    EXPECT_EQ(controller->Points(), std::vector<PointOfInterest*>{&back});
    EXPECT_EQ(back.Name(), "Flange");
    EXPECT_EQ(back.Identifier(), container->Info->Identifier);
    EXPECT_EQ(back.Version(), container->Info->VersionIdentifier);
    // Near 300 neighbouring floats lie about 0.00003 apart, so the tolerance leaves room for a few
    // steps of rounding on the way through the file.
    EXPECT_LT((back.Position() - Vector3(1.5F, -2.25F, 300.125F)).magnitude(), 1e-4F);
    EXPECT_FALSE(back.Placing());
    EXPECT_TRUE(back.GetComponent<engine::SphereCollider>()->enabled());
    const auto& attributes = back.AttributeStore()->Attributes();
    // A user's attribute comes back deletable while the built-in ones do not, so loading keeps the
    // two sorts apart.
    EXPECT_TRUE(attributes.at("Inspector")->Deletable());
    EXPECT_EQ(attributes.at("Inspector")->Value(), "Kim");
    EXPECT_EQ(attributes.at("Name")->Value(), "Flange");
    EXPECT_EQ(attributes.at("Position X")->Value(), "1.50");
    EXPECT_FALSE(attributes.at("Position X")->Deletable());
}

TEST_F(PointsOfInterestTest, ContainersThatAreNoPointOfVersionOneOrHaveABadTargetAreRefused) {
    // The content is stored as given and not parsed here, which lets a case carry a broken target
    // or position.
    const auto make = [](const std::string& content, std::int32_t major, std::int32_t minor,
                         shared::FeatureTypes type = shared::FeatureTypes::PointOfInterest) {
        auto container = std::make_shared<shared::SerializationContainer>();
        shared::Metadata info;
        info.FeatureType = type;
        info.MajorVersion = major;
        info.MinorVersion = minor;
        info.Name = "Loaded";
        container->Info = info;
        container->Content = content;
        return container;
    };
    const std::string good = R"({"Target":{"Type":"3D"},"Position":{"X":1,"Y":2,"Z":3}})";
    struct Case {
        std::shared_ptr<shared::SerializationContainer> Container;
        std::string Error;  // empty: loads
    };
    // Apart from the null container, each refused row is meant to fail for one reason, named by
    // its error. The first two rows set the limits of what loads: a higher minor version is
    // accepted, and so is a missing position.
    const Case cases[] = {
        {make(good, 1, 7), ""},
        {make(R"({"Target":{"Type":"3D"}})", 1, 0), ""},
        {make(good, 2, 0), "Unsupported version: 2.0"},
        {make(good, 1, 0, shared::FeatureTypes::MeasurementSnapshot),
         "Wrong feature type: MeasurementSnapshot"},
        {make(R"({"Target":{"Type":"Nowhere"}})", 1, 0), "Unknown Target: Nowhere"},
        {make(R"({"Target":{"ZoomLevel":2}})", 1, 0), "Type property missing in object"},
        {make(R"({"Target":{"Type":"DocumentPdf","DocumentPath":"a.pdf"}})", 1, 0),
         "Object could not be created for target: DocumentPdf"},
        {make(R"({"Target":{"Type":"3D"},"Position":"north"})", 1, 0), "position is no object"},
        {nullptr, "container"},
    };
    for (const Case& c : cases) {
        // Points that loaded stay in the list between cases, so a refusal is measured against the
        // count just before it and not against zero.
        const std::size_t before = controller->Points().size();
        try {
            PointOfInterest& point = controller->PersistenceManager().Load(c.Container.get(), *controller);
            EXPECT_TRUE(c.Error.empty()) << "loaded, expected " << c.Error;
            EXPECT_EQ(point.Name(), "Loaded");
            EXPECT_TRUE(point.AttributeStore()->SerializableAttributes().empty());
        } catch (const std::exception& error) {
            EXPECT_FALSE(c.Error.empty()) << error.what();
            // An empty text is found in any message, so for a case that should load it is the
            // check above that reports the failure.
            EXPECT_NE(std::string(error.what()).find(c.Error), std::string::npos) << error.what();
            EXPECT_EQ(controller->Points().size(), before) << "nothing is left of a refused container";
        }
    }
    // A point with only its built-in values saves an empty attribute object.
    PointOfInterest& plain = PlacedPoint({0, 0, 0});
    // Expects an empty object under the key, which is not the same as null or a missing key.
    EXPECT_EQ(
        core::OrderedJson::parse(*plain.ToPersistedPointOfInterest().ToContainer()->Content)["Attributes"],
        core::OrderedJson::object());
}

TEST_F(PointsOfInterestTest, TheTreeObjectMakesRenamesSavesAndRemovesItsPoint) {
    // The tree object is given a function that answers the controller, not the controller itself.
    const auto points = [this] { return controller.get(); };
    auto object = trees::Make<PointOfInterestObject>(points);
    object->CreateNewInstance(nullptr);
    ASSERT_TRUE(object->CreatedSuccessfully());
    ASSERT_NE(object->Point(), nullptr);
    EXPECT_EQ(object->Point()->Name(), "Point of Interest");
    EXPECT_TRUE(object->Point()->Placing());
    object->Rename("Gate valve");
    EXPECT_EQ(object->Point()->Name(), "Gate valve");
    std::shared_ptr<shared::SerializationContainer> saved;
    // The container comes through the callback while the routine runs, so it can be read only
    // after RunToCompletion has driven the routine to its end.
    auto routine = object->ToContainer([&](trees::ContainerPtr c) { saved = std::move(c); });
    core::RunToCompletion(routine);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Info->Name, "Gate valve");
    EXPECT_THROW(object->CreateCopy(), base::NotImplementedError);
    // Disposing of the tree object takes its point out of the controller's list at once; the
    // prompt is checked only after the scene has cleared up.
    object->Dispose();
    EXPECT_TRUE(controller->Points().empty());
    engine::Scene::current().ProcessDestroyed();
    EXPECT_FALSE(Prompted()) << "the prompt goes with its point";
    controller->RemovePoint(nullptr);  // a point that is no longer there is ignored

    // A tab without a target offers no point and makes none.
    model::render::RenderController::SetCurrentTab(
        static_cast<std::int32_t>(interaction::TabViewType::Settings));
    EXPECT_FALSE(PointOfInterestObject::IsAvailable(trees::ObjectTypes::None));
    // Starts as true, so the check below proves that the controller itself writes false when it
    // makes no point.
    bool success = true;
    EXPECT_EQ(controller->TryCreateNewPoint("x", success), nullptr);
    EXPECT_FALSE(success);
    auto refused = trees::Make<PointOfInterestObject>(points);
    // The refusal is reported through CreatedSuccessfully and not by an exception.
    refused->CreateNewInstance(nullptr);
    EXPECT_FALSE(refused->CreatedSuccessfully());
}

TEST_F(PointsOfInterestTest, APointOnASheetIsPlacedByThePressShownWithItsSheetSavedAndFittedIntoView) {
    // The sheet camera looks at the sheet point (100, 50); the sheet "b.svg" is in front until another opens.
    engine::SceneObject* eye = engine::SceneObject::Create("SheetCamera");
    eye->transform().setPosition({100, 50, -10});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(40);
    std::string front = "b.svg";
    std::vector<std::string> opened;
    environment->SorviPidCamera = [camera] { return camera; };
    // The functions capture by reference, so assigning to front is all it takes to bring another
    // sheet forward.
    environment->CurrentSheetPath = [&front] { return front; };
    environment->OpenPid = [&](const std::string& path, std::function<void()> shown) {
        opened.push_back(path);
        front = path;
        // Reports the sheet as shown within the same call, so FitPoint has finished its work by
        // the time it returns.
        shown();
    };
    // The path differs from the front sheet's "b.svg" in case only. That the point is shown on it
    // below proves that sheets are matched without regard to case.
    const auto sheet = annotations::Targets::SorviPid::Create(environment, "B.svg");

    // The target decides the kind of point: for a sheet the object carries a
    // SorviPidPointOfInterest, and its setter takes a press where the 3D one takes rays.
    engine::SceneObject* object = controller->CreatePointObject(sheet);
    auto* point = object->GetComponent<SorviPidPointOfInterest>();
    ASSERT_NE(point, nullptr);
    point->Initialize(sheet, controller->AttributeRepository(), "Sheet valve");
    controller->AddPoint(*point);
    EXPECT_TRUE(Prompted());
    auto* setter = point->GetComponent<SorviPidPositionSetter>();
    ASSERT_NE(setter, nullptr);
    // The press fixes the point where it lies on the sheet.
    const Vector3 pressed = camera->ScreenToWorldPoint({30, 20, 0});
    ASSERT_TRUE(setter->Press({30, 20}));
    EXPECT_EQ(point->Position(), Vector3(pressed.x, pressed.y, 0));
    EXPECT_FALSE(Prompted());
    engine::Scene::current().ProcessDestroyed();
    EXPECT_FALSE(point->Placing());

    // Shown on its own sheet only, on the sheet's layer.
    auto* renderer = point->GetComponent<engine::MeshRenderer>();
    // Whether the point is shown is settled during a frame, so both update steps are run by hand
    // after each change of the front sheet.
    engine::Scene::current().RunUpdate();
    engine::Scene::current().RunLateUpdate();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_NE(object->layer(), 0);
    front = "other.svg";
    engine::Scene::current().RunUpdate();
    engine::Scene::current().RunLateUpdate();
    EXPECT_FALSE(renderer->enabled());

    // Saved and loaded, it keeps its sheet and its place.
    const auto container = point->ToPersistedPointOfInterest().ToContainer();
    EXPECT_EQ(core::OrderedJson::parse(*container->Content)["Target"]["Type"], "SorviPid");
    // The first point is kept this time, so the loaded one can be compared with it directly.
    PointOfInterest& loaded = controller->PersistenceManager().Load(container.get(), *controller);
    EXPECT_NE(dynamic_cast<SorviPidPointOfInterest*>(&loaded), nullptr);
    EXPECT_NEAR(loaded.Position().x, point->Position().x, 1e-3F);
    EXPECT_NEAR(loaded.Position().y, point->Position().y, 1e-3F);

    // Fitting opens the point's sheet and puts the point in the middle, keeping the zoom.
    controller->FitPoint(&loaded);
    EXPECT_EQ(opened, std::vector<std::string>{"B.svg"});
    EXPECT_NEAR(eye->transform().position().x, point->Position().x, 1e-3F);
    EXPECT_NEAR(eye->transform().position().y, point->Position().y, 1e-3F);
    EXPECT_EQ(eye->transform().position().z, -10.0F);
    EXPECT_EQ(camera->orthographicSize(), 40.0F);
}

TEST_F(PointsOfInterestTest, BoundsAndChildrenOfAPoint) {
    PointOfInterest& point = PlacedPoint({4, 5, 6});
    // The qualified call takes the class's own Bounds without virtual dispatch.
    EXPECT_EQ(point.PointOfInterest::Bounds().size(), Vector3::one);
    EXPECT_EQ(point.PointOfInterest::Bounds().center, Vector3(4, 5, 6));
    // Half of a radius of 2 gives the size of 1 expected next.
    point.GetComponent<engine::SphereCollider>()->radius = 2.0F;
    EXPECT_EQ(point.Bounds().size(), Vector3::one) << "half the collider radius on each axis";
    EXPECT_EQ(point.SelectionPriority(), 7u);
    EXPECT_FALSE(point.MultiSelectable());
    EXPECT_EQ(point.Id().Source, ElementSource::PointOfInterest);
    try {
        point.GetChild(0);
        // Reached only when nothing was thrown; an exception of another type is not caught here
        // and fails the test as well.
        ADD_FAILURE() << "a point has no children";
    } catch (const base::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Point of Interests cannot contain any children.");
    }
    point.SetEnabled(false);
    EXPECT_FALSE(point.sceneObject().activeSelf());
    controller->RemovePoint(&point);
    // Removing the same point twice is no error; the second call changes nothing.
    controller->RemovePoint(&point);
    EXPECT_TRUE(controller->Points().empty());
}

}  // namespace
}  // namespace qzr::tools

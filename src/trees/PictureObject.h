#pragma once

// A JPEG picture kept in the user object tree: a screenshot of the 3D view or a photo of the device
// camera. Both show their picture as a one-page PDF in a tab of its own (on which their markups open),
// write it out as a JPEG or PDF file, and travel in project files as the preview "default.jpg" of a
// container with empty content.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/time/DateTime.h"
#include "interaction/input/UiIds.h"
#include "shared/containers/FeatureTypes.h"
#include "trees/BaseQZRObject.h"
#include "trees/TreeObjectServices.h"

namespace qzr::trees {

// Shows the pictures of the tree; the user interface registers one.
class IPictureViewer {
public:
    virtual ~IPictureViewer() = default;
    // One page of the picture's pixel size in points, the picture filling it in a thin frame.
    virtual std::vector<std::uint8_t> GenerateDocumentFromJpg(const std::vector<std::uint8_t>& jpeg) = 0;
    // Opens the PDF in a tab named `name` of the view type `type`, identified by `identifier` (an open
    // tab of that identity is brought to the front instead); `opened` (may be empty) learns whether a view
    // was shown.
    virtual void ShowPdf(const std::string& name, interaction::TabViewType type, const core::Guid& identifier,
                         std::vector<std::uint8_t> pdf, std::function<void(bool)> opened) = 0;
};

class PictureObject : public BaseQZRObject, public IViewable, public ISaveable {
public:
    static constexpr const char* PreviewName = "default.jpg";
    static constexpr const char* SaveExtensions = "jpg|pdf";

    // The JPEG bytes; empty until the picture has arrived.
    std::vector<std::uint8_t> Content;
    core::Guid Identifier;
    // New each time the picture arrives.
    core::Guid Version;

    // "S: " or "P: ", the current date and time, computed at each read.
    std::string DefaultName() const override;
    void View() override;
    // Shows the picture as View does; `opened` learns whether it was shown.
    void ViewPicture(std::function<void(bool)> opened);
    void DefaultAction() override;
    void Save() override;
    // Writes the picture for the path's ending: ".jpg" the JPEG bytes, ".pdf" the one-page PDF (endings
    // compared ignoring case); another ending writes nothing and returns false. A file error is a
    // base::IOError naming the file.
    bool SaveTo(const std::string& path) const;
    void Dispose() override;
    core::Routine ToContainer(ContainerCallback callback) override;
    ContainerPtr MakeContainer() const;

    virtual interaction::TabViewType TabType() const = 0;
    // The picture of the kind with that identifier below `root` (itself included), or null.
    static std::shared_ptr<PictureObject> Find(const ObjectPtr& root, ObjectTypes type,
                                               const core::Guid& identifier);
    // The picture shown in a tab of the view type (Screenshot or Photo) with that identifier in `tree`,
    // or null (also without a tree).
    static std::shared_ptr<PictureObject> FindShown(const TreeManager* tree, interaction::TabViewType type,
                                                    const core::Guid& identifier);
    virtual shared::FeatureTypes FeatureType() const = 0;
    const TreeObjectServicesPtr& Services() const { return _services; }

protected:
    PictureObject(std::string defaultNamePrefix, TreeObjectServicesPtr services)
        : _services(std::move(services)), _defaultNamePrefix(std::move(defaultNamePrefix)) {}
    void SetQuickActionTypes() override {
        AddQuickAction(ActionTypes::View);
        AddQuickAction(ActionTypes::Save);
    }
    // Fills a new object of the kind from a container; false when it holds no "default.jpg".
    bool ReadContainer(const shared::SerializationContainer& container);
    // The picture arrived.
    void SetPicture(std::vector<std::uint8_t> jpeg);

    TreeObjectServicesPtr _services;

private:
    std::string _defaultNamePrefix;
};

class ScreenshotObject final : public PictureObject {
public:
    explicit ScreenshotObject(TreeObjectServicesPtr services) : PictureObject("S: ", std::move(services)) {}

    ObjectTypes Type() const override { return ObjectTypes::Screenshot; }
    interaction::TabViewType TabType() const override { return interaction::TabViewType::Screenshot; }
    shared::FeatureTypes FeatureType() const override { return shared::FeatureTypes::Screenshot; }

    // A new identity, and the screenshot of the 3D view asked for; the object is in the tree before the
    // picture arrives.
    void CreateNewInstance(const ObjectPtr& parent) override;
    // Null when the container holds no "default.jpg".
    static ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                   TreeObjectServicesPtr services);
    // The same identity, version and picture.
    ObjectPtr CreateCopy() override;
};

class PhotoObject final : public PictureObject {
public:
    explicit PhotoObject(TreeObjectServicesPtr services) : PictureObject("P: ", std::move(services)) {}

    ObjectTypes Type() const override { return ObjectTypes::Photo; }
    interaction::TabViewType TabType() const override { return interaction::TabViewType::Photo; }
    shared::FeatureTypes FeatureType() const override { return shared::FeatureTypes::Photo; }

    // Named "Picture " and the date and time; asks the device camera for the picture. Without a picture
    // the object removes itself again, leaving no undo step.
    void CreateNewInstance(const ObjectPtr& parent) override;
    static ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                   TreeObjectServicesPtr services);
    // A photo cannot be copied: base::NotImplementedError.
    ObjectPtr CreateCopy() override;
};

// The device's camera, where it has one; the platform layer registers it.
class IDeviceCamera {
public:
    virtual ~IDeviceCamera() = default;
    virtual bool HasCamera() const = 0;
    // Calls `completion` once with the picture as JPEG bytes, or with none when no picture was taken.
    virtual void TakePicture(std::function<void(std::optional<std::vector<std::uint8_t>>)> completion) = 0;
};

}  // namespace qzr::trees

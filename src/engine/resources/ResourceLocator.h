#pragma once

// The scene's resource record: the scene objects that code finds by name (kept once found) and the
// materials, shaders, textures and template paths that the subsystems owning them put into their slots at
// start-up. Nothing here makes a resource; an empty slot or an object that is not there reads as null (an
// empty path for templates).

#include <memory>
#include <string>

#include "engine/resources/Cameras.h"
#include "engine/resources/NamedSceneObject.h"

namespace qzr::engine {

class ComputeProgram;
class Light;
class Material;
class SceneObject;
class Shader;
class Texture2D;

class ResourceLocator {
public:
    // The scene object that carries the long-lived controllers and takes pointer input over the model view;
    // new points of interest, projection planes, PDF tiles and imported objects go under it.
    class CommonResources {
    public:
        SceneObject* ManagementObject() { return _managementObject.Get(); }

    private:
        NamedSceneObject _managementObject{"ManagementObject"};
    };

    // The images of the table grid's icons.
    struct IconResources {
        std::shared_ptr<Texture2D> SortAscending;
        std::shared_ptr<Texture2D> SortDescending;
        std::shared_ptr<Texture2D> Selected;
        std::shared_ptr<Texture2D> Empty;
        std::shared_ptr<Texture2D> View;
    };

    class UiResources {
    public:
        // The screen canvas: the parent of dialogs, panels, editors, tooltips and context menus.
        SceneObject* ScreenCanvas() { return _screenCanvas.Get(); }
        // The canvas in the 3D scene that comment labels are placed under.
        SceneObject* SceneCanvas() { return _sceneCanvas.Get(); }
        // The scene's unscaled canvas, where the markup drawing container of 3D targets goes.
        SceneObject* SceneUnscaledCanvas() { return _sceneUnscaledCanvas.Get(); }

        IconResources Icons;

    private:
        NamedSceneObject _screenCanvas{"ScreenCanvas"};
        NamedSceneObject _sceneCanvas{"SceneCanvas"};
        NamedSceneObject _sceneUnscaledCanvas{"SceneUnscaledCanvas"};
    };

    struct RenderControllerResources {
        // Copies a stored scene image onto a camera's target.
        std::shared_ptr<Material> SceneImage;
        std::shared_ptr<Material> ScreenImage;
        std::shared_ptr<Material> StreamingBlit;
    };

    class DayNightCycleResources {
    public:
        SceneObject* NightSky() { return _nightSky.Get(); }
        SceneObject* Clouds() { return _clouds.Get(); }

    private:
        NamedSceneObject _nightSky{"NightSky"};
        NamedSceneObject _clouds{"Clouds"};
    };

    struct PrintingResources {
        // Derives colour and opacity from one render over black and one over white.
        std::shared_ptr<Shader> AlphaCalculateShader;
    };

    class ShapeRendererResources {
    public:
        std::shared_ptr<Material> OpaqueMaterial;
        std::shared_ptr<Material> TransparentMaterial;
        std::shared_ptr<ComputeProgram> SelectMeshesShader;
        std::shared_ptr<ComputeProgram> InitializeShader;
        std::shared_ptr<ComputeProgram> UpdateIndirectArgumentsShader;

        // The light of the scene object "MainLight".
        Light* MainLight();
        // Copies of the two materials, made at the first call that finds the material set, then kept, so the
        // renderer may change them without touching the shared ones.
        std::shared_ptr<Material> OpaqueMaterialInstance();
        std::shared_ptr<Material> TransparentMaterialInstance();

    private:
        NamedComponent<Light> _mainLight{"MainLight"};
        std::shared_ptr<Material> _opaqueMaterialInstance;
        std::shared_ptr<Material> _transparentMaterialInstance;
    };

    class SkyboxResources {
    public:
        std::shared_ptr<Material> SkyboxGPSMaterial;
        std::shared_ptr<Material> SkyboxSolidColorsInstance;

        // A copy of SkyboxGPSMaterial made at the first call that finds it set, then kept.
        std::shared_ptr<Material> SkyboxGPSInstance();

    private:
        std::shared_ptr<Material> _skyboxGPSInstance;
    };

    // Template paths (engine::Templates) of the view cube and its marker spheres.
    struct CommonViewsResources {
        std::string Cube;
        std::string Sphere;
    };

    struct MarkupResources {
        // A full-size rectangle with its own canvas, a transparent pointer target and the input catcher.
        std::string DrawingContainer;
        std::string TextEditWindow;
    };

    // Font names as the text renderer takes them.
    struct FontResources {
        std::string DefaultPro;
        std::string OsiFont;
    };

    struct SorviPidResources {
        std::string PdfExportConfigurationDialog;
    };

    struct PointOfInterestResources {
        std::string ThreeDPointOfInterest;
    };

    struct PdfProjectionResources {
        // Shared by all PDF projection planes and tiles.
        std::shared_ptr<engine::Material> Material;
    };

    struct SprayingResources {
        std::shared_ptr<engine::Material> SprayingMaterial;
    };

    struct PictureProjectionVisionResources {
        std::string PictureSphere;
    };

    struct ZuviverOruzizResources {
        std::string SiteCameraSphere;
        std::string ImageOverlaySphere;
    };

    struct DrawingExportResources {
        std::string ExportWindow;
        std::shared_ptr<Shader> ObjectIdShader;
        std::shared_ptr<Shader> DepthShader;
        std::shared_ptr<Shader> NormalShader;
    };

    // The one record of the program; it exists from the first call on.
    static ResourceLocator& Instance();

    // Empties every slot and forgets every object found so far (between tests, or before a new scene
    // description fills the record again).
    void Clear();

    CommonResources Common;
    UiResources Ui;
    RenderControllerResources RenderController;
    DayNightCycleResources DayNightCycle;
    PrintingResources Printing;
    ShapeRendererResources ShapeRenderer;
    SkyboxResources Skybox;
    CommonViewsResources CommonViews;
    engine::Cameras Cameras;
    MarkupResources Markup;
    FontResources Fonts;
    SorviPidResources SorviPid;
    PointOfInterestResources PointOfInterest;
    PdfProjectionResources PdfProjection;
    SprayingResources Spraying;
    PictureProjectionVisionResources PictureProjectionVision;
    ZuviverOruzizResources ZuviverOruziz;
    DrawingExportResources DrawingExport;

private:
    ResourceLocator() = default;
};

}  // namespace qzr::engine

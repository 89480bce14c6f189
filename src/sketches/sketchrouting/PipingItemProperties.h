#pragma once

// The properties of piping items, as the properties view shows them: a node's type, its nominal diameter
// (a choice of the pipe size table's sizes) and its bend angle, which turns the one pipe that may turn
// about the node; a valve's and a symbol's roll about the pipe, a symbol's end preparation, a reducer's
// two sizes and a filter's flow direction; a pipe's diameter and the length of
// the pipe between its fittings, editable when one end is free; a run's name, its counts and its estimated
// length; the piping system's name and counts. A diameter edit runs along the pipe up to the reducers; a
// length edit moves the free end; each accepted edit is one undo step of the view.

#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "math/types/Quaternion.h"
#include "sketches/properties/SketchProperties.h"

namespace qzr::sketches::routing {
class RoutingGroup;
class RoutingNode;
class RoutingSection;
}  // namespace qzr::sketches::routing

namespace qzr::sketches::sketchrouting {

class PipingSystemContainer;
class SketchPipingGroup;
class SketchPipingNode;
class SketchPipingSection;
class SketchPipingSystem;

namespace PipingPropertyKeys {
inline constexpr const char* NodeType = properties::SketchPropertyKeys::NodeType;
inline constexpr const char* Angle = properties::SketchPropertyKeys::Angle;
inline constexpr const char* Rotation = properties::SketchPropertyKeys::Rotation;
inline constexpr const char* EndPreparation = properties::SketchPropertyKeys::EndPreparation;
inline constexpr const char* Diameter1 = "Diameter 1";
inline constexpr const char* Diameter2 = "Diameter 2";
inline constexpr const char* Direction = properties::SketchPropertyKeys::ValveDirection;
inline constexpr const char* Nodes = "Nodes";
// With the trailing blank the key has always had.
inline constexpr const char* Sections = "Sections ";
inline constexpr const char* Groups = "Groups";
inline constexpr const char* EstimatedLength = "EstimatedLength";
}  // namespace PipingPropertyKeys

// An attribute of a routing item's set: not saved with the item, not deletable.
properties::IAttributeValueProvider& MakeRoutingAttribute(properties::SketchItemAttributeStore& store,
                                                          const std::string& key,
                                                          attributes::CustomAttributeDefinition definition,
                                                          bool readOnly);

// The item's piping property set, given to it by its factory, built once its element is bound.
void InitialisePipingProperties(items::SketchItem& item);

// The name of a fitting type, as "Node type" shows it.
std::string NodeTypeName(int pipingNodeType);
// The bend at a node with two pipes, in degrees: 0 for a straight node, 90 for a square elbow; 0 for
// any other node.
float CalculateAngle(const routing::RoutingNode& node, const routing::RoutingSection& first,
                     const routing::RoutingSection& second);
// The visible length of the run's pipes, with each elbow's arc and each other fitting's length.
float EstimatedRunLength(SketchPipingSystem& system, const routing::RoutingGroup& group);

// The roll of a fitting about its pipe, in degrees in [0, 360): the turn about the fitting's axis (its
// scene x axis) from the shortest rotation onto that axis to the fitting's own rotation.
float RollAngle(const math::types::Quaternion& rotation);

// The one pipe at the node that may turn about it (its other end free), the pipe it bends from and the
// axis a growing bend turns it about; none when no pipe or more than one may turn.
struct RotatableSection {
    routing::RoutingSection* Section = nullptr;
    routing::RoutingSection* Reference = nullptr;
    math::types::Vector3 Axis;
};
RotatableSection FindRotatableSection(SketchPipingSystem& system, routing::RoutingNode& node);

// Every piping node item: read-only position, "Node type", "Diameter" and "Angle".
class PipingNodeSketchProperties : public properties::SketchDefaultProperties {
public:
    void Initialise() override;
    // The node's own place, not a bottom.
    math::types::Vector3 BottomPosition() const override;
    void Refresh() override;
    // The chosen nominal size's name; a name not in the size table, or the size the node has, changes
    // nothing.
    void OnDiameterChanged(const std::string& text);
    // The bend at an elbow or a tee: the pipe that may turn turns about the node by the difference; a text
    // that is no number, or a node without such a pipe, changes nothing.
    void OnAngleChanged(const std::string& text);

protected:
    void OnDestroy() override;
    SketchPipingNode* Node() const;
    // The node's attributes without "Angle" (a reducer shows two sizes instead of one, and no bend).
    void InitialiseNode(bool withDiameterAndAngle);
    // In the next frame the node item is selected anew, so that the properties view shows it again.
    void Reselect();

    properties::IAttributeValueProvider* _type = nullptr;
    properties::IAttributeValueProvider* _diameter = nullptr;
    properties::IAttributeValueProvider* _angle = nullptr;
    float _currentAngle = 0.0F;

private:
    void RefreshAngle();
    core::RoutineHandle _reselect{};
};

// A valve or a symbol: "Rotation", its roll about the pipe, before the node's list.
class RotatablePipingNodeProperties : public PipingNodeSketchProperties {
public:
    void Initialise() override;
    void Refresh() override;
    // Turns the fitting about its axis to the typed roll, one undo step.
    void OnRotationChanged(const std::string& text);
};

class ValveSketchProperties final : public RotatablePipingNodeProperties {};

// A parametric symbol fitting: "End Preparation" ("Male", "Female", "Bolted") before the rotatable list;
// "Female" is shown red, and refused, when the size table has no female ends for the node's size.
class PipingParametricSymbolNodeProprties final : public RotatablePipingNodeProperties {
public:
    void Initialise() override;
    void Refresh() override;
    void OnEndPreparationChanged(const std::string& text);

private:
    properties::IAttributeValueProvider* _endPreporation = nullptr;
};

// A reducer: "Diameter 1" and "Diameter 2", the sizes of its two sides, and no bend.
class PipeReducerSketchProperties final : public PipingNodeSketchProperties {
public:
    void Initialise() override;
    void Refresh() override;
    // `side` 1 or 2; the pipe on that side takes the size up to its next reducer.
    void OnReducerDiameterChanged(const std::string& text, int side);

private:
    properties::IAttributeValueProvider* _diameter2 = nullptr;
    bool _changeInProgress = false;
};

// A filter: the node's list and the "Direction" button, which turns the filter's flow about.
class PipeFilterSketchProperties final : public PipingNodeSketchProperties {
public:
    void OnAwake() override;
    void Initialise() override;
    void Refresh() override;
    void FlipDirection();
    properties::SketchItemButtonProperty& DirectionButton() { return *_filterDirectionButton; }

private:
    std::unique_ptr<properties::SketchItemButtonProperty> _filterDirectionButton;
};

// A pipe: "Diameter" and "Length" (the visible pipe; editable when one end is free).
class PipingSectionSketchProperties final : public properties::SketchProperties {
public:
    items::SketchItem* Item() const override;
    void Initialise() override;
    void Refresh() override;
    void OnDiameterChanged(const std::string& text);
    // Moves the free end so that the visible pipe gets the length; 0.001 m or less changes nothing.
    void OnLengthChanged(const std::string& text);
    // The free end: the to-node when it is an end node, else the from-node when it is one, else none.
    routing::RoutingNode* FreeEnd() const;
    // While the pipe is turned about one end: the read-only "Angle" (degrees, one decimal), hidden when
    // none; it is made at the first call and leaves at the end of the turn.
    void ShowTurnAngle(std::optional<float> angle);
    void EndTurnAngle();

protected:
    void OnAwake() override;

private:
    SketchPipingSection* _section = nullptr;
    properties::IAttributeValueProvider* _diameter = nullptr;
    properties::IAttributeValueProvider* _length = nullptr;
    properties::IAttributeValueProvider* _turnAngle = nullptr;
    bool _changeInProgress = false;
};

// A run: its name, its node and section counts and its estimated length.
class SketchPipingGroupProperties final : public properties::SketchProperties {
public:
    items::SketchItem* Item() const override;
    void Initialise() override;
    void Refresh() override;
    // A blank name shows the old one again.
    void OnNameChanged(const std::string& text);

protected:
    void OnAwake() override;

private:
    SketchPipingGroup* _group = nullptr;
    properties::IAttributeValueProvider* _name = nullptr;
    properties::IAttributeValueProvider* _nodes = nullptr;
    properties::IAttributeValueProvider* _sections = nullptr;
    properties::IAttributeValueProvider* _estimatedLength = nullptr;
};

// The piping system: its name and its counts.
class SketchPipingSystemProperties final : public properties::SketchProperties {
public:
    items::SketchItem* Item() const override;
    void Initialise() override;
    void Refresh() override;
    void OnNameChanged(const std::string& text);

protected:
    void OnAwake() override;

private:
    PipingSystemContainer* _container = nullptr;
    properties::IAttributeValueProvider* _name = nullptr;
    properties::IAttributeValueProvider* _nodes = nullptr;
    properties::IAttributeValueProvider* _sections = nullptr;
    properties::IAttributeValueProvider* _groups = nullptr;
};

}  // namespace qzr::sketches::sketchrouting

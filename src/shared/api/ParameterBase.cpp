#include "shared/api/ParameterBase.h"

#include "shared/api/JsonFields.h"

namespace qzr::shared::ApiModel {

using detail::Get;
using detail::Put;

void from_json(const core::OrderedJson& json, Vector3& value) {
    Get(json, "X", value.X);
    Get(json, "Y", value.Y);
    Get(json, "Z", value.Z);
}

void to_json(core::OrderedJson& json, const Vector3& value) {
    json = core::OrderedJson::object();
    Put(json, "X", value.X);
    Put(json, "Y", value.Y);
    Put(json, "Z", value.Z);
}

void from_json(const core::OrderedJson& json, Color& value) {
    Get(json, "R", value.R);
    Get(json, "G", value.G);
    Get(json, "B", value.B);
    Get(json, "Alpha", value.Alpha);
}

void to_json(core::OrderedJson& json, const Color& value) {
    json = core::OrderedJson::object();
    Put(json, "R", value.R);
    Put(json, "G", value.G);
    Put(json, "B", value.B);
    Put(json, "Alpha", value.Alpha);
}

void from_json(const core::OrderedJson& json, DrawLineParameter& value) {
    Get(json, "DrawingId", value.DrawingId);
    Get(json, "Vertices", value.Vertices);
    Get(json, "Width", value.Width);
    Get(json, "Color", value.Color);
    Get(json, "VisibilityBitmask", value.VisibilityBitmask);
    Get(json, "ScalePerBit", value.ScalePerBit);
}

void to_json(core::OrderedJson& json, const DrawLineParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "DrawingId", value.DrawingId);
    Put(json, "Vertices", value.Vertices);
    Put(json, "Width", value.Width);
    Put(json, "Color", value.Color);
    Put(json, "VisibilityBitmask", value.VisibilityBitmask);
    Put(json, "ScalePerBit", value.ScalePerBit);
}

void from_json(const core::OrderedJson& json, PlaceTextParameter& value) {
    Get(json, "DrawingId", value.DrawingId);
    Get(json, "Position", value.Position);
    Get(json, "EulerRotation", value.EulerRotation);
    Get(json, "Text", value.Text);
    Get(json, "Alignment", value.Alignment);
    Get(json, "Color", value.Color);
    Get(json, "Size", value.Size);
}

void to_json(core::OrderedJson& json, const PlaceTextParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "DrawingId", value.DrawingId);
    Put(json, "Position", value.Position);
    Put(json, "EulerRotation", value.EulerRotation);
    Put(json, "Text", value.Text);
    Put(json, "Alignment", value.Alignment);
    Put(json, "Color", value.Color);
    Put(json, "Size", value.Size);
}

void from_json(const core::OrderedJson& json, ObjInstance& value) {
    Get(json, "Position", value.Position);
    Get(json, "Rotation", value.Rotation);
    Get(json, "Scale", value.Scale);
}

void to_json(core::OrderedJson& json, const ObjInstance& value) {
    json = core::OrderedJson::object();
    Put(json, "Position", value.Position);
    Put(json, "Rotation", value.Rotation);
    Put(json, "Scale", value.Scale);
}

void from_json(const core::OrderedJson& json, PlaceObjParameter& value) {
    Get(json, "DrawingId", value.DrawingId);
    Get(json, "Instances", value.Instances);
    Get(json, "ObjLocalPath", value.ObjLocalPath);
    Get(json, "SuppressLoadingScreen", value.SuppressLoadingScreen);
}

void to_json(core::OrderedJson& json, const PlaceObjParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "DrawingId", value.DrawingId);
    Put(json, "Instances", value.Instances);
    Put(json, "ObjLocalPath", value.ObjLocalPath);
    Put(json, "SuppressLoadingScreen", value.SuppressLoadingScreen);
}

void from_json(const core::OrderedJson& json, PoiLink& value) {
    Get(json, "Name", value.Name);
    Get(json, "Url", value.Url);
}

void to_json(core::OrderedJson& json, const PoiLink& value) {
    json = core::OrderedJson::object();
    Put(json, "Name", value.Name);
    Put(json, "Url", value.Url);
}

void from_json(const core::OrderedJson& json, PlacePoiParameter& value) {
    Get(json, "DrawingId", value.DrawingId);
    Get(json, "Name", value.Name);
    Get(json, "Position", value.Position);
    Get(json, "Links", value.Links);
}

void to_json(core::OrderedJson& json, const PlacePoiParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "DrawingId", value.DrawingId);
    Put(json, "Name", value.Name);
    Put(json, "Position", value.Position);
    Put(json, "Links", value.Links);
}

void from_json(const core::OrderedJson& json, ImportCustomAttributeChangeSetParameter& value) {
    Get(json, "ChangeSet", value.ChangeSet);
    Get(json, "ShowLoadScreen", value.ShowLoadScreen);
}

void to_json(core::OrderedJson& json, const ImportCustomAttributeChangeSetParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "ChangeSet", value.ChangeSet);
    Put(json, "ShowLoadScreen", value.ShowLoadScreen);
}

void from_json(const core::OrderedJson& json, CustomAttributeGeneralDefinition& value) {
    Get(json, "Name", value.Name);
    Get(json, "Mode", value.Mode);
    Get(json, "Parameter1", value.Parameter1);
    Get(json, "Parameter2", value.Parameter2);
    Get(json, "Parameter3", value.Parameter3);
    Get(json, "ReadOnly", value.ReadOnly);
    Get(json, "SourceDefinitions", value.SourceDefinitions);
}

void to_json(core::OrderedJson& json, const CustomAttributeGeneralDefinition& value) {
    json = core::OrderedJson::object();
    Put(json, "Name", value.Name);
    Put(json, "Mode", value.Mode);
    Put(json, "Parameter1", value.Parameter1);
    Put(json, "Parameter2", value.Parameter2);
    Put(json, "Parameter3", value.Parameter3);
    Put(json, "ReadOnly", value.ReadOnly);
    Put(json, "SourceDefinitions", value.SourceDefinitions);
}

void from_json(const core::OrderedJson& json, SetCustomAttributeConfigParameter& value) {
    Get(json, "GeneralDefinitions", value.GeneralDefinitions);
    Get(json, "UpdateMode", value.UpdateMode);
}

void to_json(core::OrderedJson& json, const SetCustomAttributeConfigParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "GeneralDefinitions", value.GeneralDefinitions);
    Put(json, "UpdateMode", value.UpdateMode);
}

void from_json(const core::OrderedJson& json, ExportCustomAttributesParameter& value) {
    Get(json, "ExportAllAttributes", value.ExportAllAttributes);
}

void to_json(core::OrderedJson& json, const ExportCustomAttributesParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "ExportAllAttributes", value.ExportAllAttributes);
}

void from_json(const core::OrderedJson& json, GetMessageCallback& value) {
    Get(json, "Message", value.Message);
    Get(json, "TitleType", value.TitleType);
    Get(json, "CustomTitle", value.CustomTitle);
    Get(json, "ButtonType", value.ButtonType);
    Get(json, "CustomTextButton1", value.CustomTextButton1);
    Get(json, "CustomTextButton2", value.CustomTextButton2);
    Get(json, "CustomTextButton3", value.CustomTextButton3);
}

void to_json(core::OrderedJson& json, const GetMessageCallback& value) {
    json = core::OrderedJson::object();
    Put(json, "Message", value.Message);
    Put(json, "TitleType", value.TitleType);
    Put(json, "CustomTitle", value.CustomTitle);
    Put(json, "ButtonType", value.ButtonType);
    Put(json, "CustomTextButton1", value.CustomTextButton1);
    Put(json, "CustomTextButton2", value.CustomTextButton2);
    Put(json, "CustomTextButton3", value.CustomTextButton3);
}

void from_json(const core::OrderedJson& json, ProcessFileParameter& value) {
    Get(json, "Content", value.Content);
    Get(json, "ContentBase64", value.ContentBase64);
}

void to_json(core::OrderedJson& json, const ProcessFileParameter& value) {
    json = core::OrderedJson::object();
    Put(json, "Content", value.Content);
    Put(json, "ContentBase64", value.ContentBase64);
}

void from_json(const core::OrderedJson& json, ParameterBase& value) {
    Get(json, "DrawLine", value.DrawLine);
    Get(json, "PlaceText", value.PlaceText);
    Get(json, "PlaceObj", value.PlaceObj);
    Get(json, "PlacePoi", value.PlacePoi);
    Get(json, "ImportCustomAttributeChangeSet", value.ImportCustomAttributeChangeSet);
    Get(json, "SetCustomAttributeConfiguration", value.SetCustomAttributeConfiguration);
    Get(json, "SorviPidDrawingFilter", value.SorviPidDrawingFilter);
    Get(json, "ExportCustomAttributes", value.ExportCustomAttributes);
    Get(json, "GetMessageCallback", value.GetMessageCallback);
    Get(json, "ProcessFile", value.ProcessFile);
}

void to_json(core::OrderedJson& json, const ParameterBase& value) {
    json = core::OrderedJson::object();
    Put(json, "DrawLine", value.DrawLine);
    Put(json, "PlaceText", value.PlaceText);
    Put(json, "PlaceObj", value.PlaceObj);
    Put(json, "PlacePoi", value.PlacePoi);
    Put(json, "ImportCustomAttributeChangeSet", value.ImportCustomAttributeChangeSet);
    Put(json, "SetCustomAttributeConfiguration", value.SetCustomAttributeConfiguration);
    Put(json, "SorviPidDrawingFilter", value.SorviPidDrawingFilter);
    Put(json, "ExportCustomAttributes", value.ExportCustomAttributes);
    Put(json, "GetMessageCallback", value.GetMessageCallback);
    Put(json, "ProcessFile", value.ProcessFile);
}

}  // namespace qzr::shared::ApiModel

/*
 * Names, for each parameter record of the header, the members that take part in its JSON
 * conversion, and leaves the conversion code itself to the record macros. The header declares one
 * from_json and one to_json for each record listed here, so callers need only the header and never
 * see the macros. ParameterBase comes last and ties the others together: converting it reaches the
 * command records, and those in turn reach the nested ones such as Vector3, Color and PoiLink.
 */
#include "shared/api/ParameterBase.h"

#include "shared/api/JsonFields.h"

namespace qzr::shared::ApiModel {

// Each list has to change together with its struct: a member added only to the struct is not named
// here and so is left out of the conversion. The lists match the structs member for member and in
// the same order. The records may stand in any order, since the header has already declared the
// conversion functions of the nested types.
QZR_API_JSON_RECORD(Vector3, QZR_API_MEMBER(X), QZR_API_MEMBER(Y), QZR_API_MEMBER(Z))
QZR_API_JSON_RECORD(Color, QZR_API_MEMBER(R), QZR_API_MEMBER(G), QZR_API_MEMBER(B), QZR_API_MEMBER(Alpha))
QZR_API_JSON_RECORD(DrawLineParameter, QZR_API_MEMBER(DrawingId), QZR_API_MEMBER(Vertices),
                    QZR_API_MEMBER(Width), QZR_API_MEMBER(Color), QZR_API_MEMBER(VisibilityBitmask),
                    QZR_API_MEMBER(ScalePerBit))
QZR_API_JSON_RECORD(PlaceTextParameter, QZR_API_MEMBER(DrawingId), QZR_API_MEMBER(Position),
                    QZR_API_MEMBER(EulerRotation), QZR_API_MEMBER(Text), QZR_API_MEMBER(Alignment),
                    QZR_API_MEMBER(Color), QZR_API_MEMBER(Size))
QZR_API_JSON_RECORD(ObjInstance, QZR_API_MEMBER(Position), QZR_API_MEMBER(Rotation), QZR_API_MEMBER(Scale))
QZR_API_JSON_RECORD(PlaceObjParameter, QZR_API_MEMBER(DrawingId), QZR_API_MEMBER(Instances),
                    QZR_API_MEMBER(ObjLocalPath), QZR_API_MEMBER(SuppressLoadingScreen))
QZR_API_JSON_RECORD(PoiLink, QZR_API_MEMBER(Name), QZR_API_MEMBER(Url))
QZR_API_JSON_RECORD(PlacePoiParameter, QZR_API_MEMBER(DrawingId), QZR_API_MEMBER(Name),
                    QZR_API_MEMBER(Position), QZR_API_MEMBER(Links))
QZR_API_JSON_RECORD(ImportCustomAttributeChangeSetParameter, QZR_API_MEMBER(ChangeSet),
                    QZR_API_MEMBER(ShowLoadScreen))
QZR_API_JSON_RECORD(CustomAttributeGeneralDefinition, QZR_API_MEMBER(Name), QZR_API_MEMBER(Mode),
                    QZR_API_MEMBER(Parameter1), QZR_API_MEMBER(Parameter2), QZR_API_MEMBER(Parameter3),
                    QZR_API_MEMBER(ReadOnly), QZR_API_MEMBER(SourceDefinitions))
QZR_API_JSON_RECORD(SetCustomAttributeConfigParameter, QZR_API_MEMBER(GeneralDefinitions),
                    QZR_API_MEMBER(UpdateMode))
QZR_API_JSON_RECORD(ExportCustomAttributesParameter, QZR_API_MEMBER(ExportAllAttributes))
QZR_API_JSON_RECORD(GetMessageCallback, QZR_API_MEMBER(Message), QZR_API_MEMBER(TitleType),
                    QZR_API_MEMBER(CustomTitle), QZR_API_MEMBER(ButtonType),
                    QZR_API_MEMBER(CustomTextButton1), QZR_API_MEMBER(CustomTextButton2),
                    QZR_API_MEMBER(CustomTextButton3))
QZR_API_JSON_RECORD(ProcessFileParameter, QZR_API_MEMBER(Content), QZR_API_MEMBER(ContentBase64))
QZR_API_JSON_RECORD(ParameterBase, QZR_API_MEMBER(DrawLine), QZR_API_MEMBER(PlaceText),
                    QZR_API_MEMBER(PlaceObj), QZR_API_MEMBER(PlacePoi),
                    QZR_API_MEMBER(ImportCustomAttributeChangeSet),
                    QZR_API_MEMBER(SetCustomAttributeConfiguration), QZR_API_MEMBER(SorviPidDrawingFilter),
                    QZR_API_MEMBER(ExportCustomAttributes), QZR_API_MEMBER(GetMessageCallback),
                    QZR_API_MEMBER(ProcessFile))

}  // namespace qzr::shared::ApiModel

/*
 * Looks up a record's type in a fixed table and, for a retired type, builds a new record of
 * another class from it. Each table entry first casts the record to the class its converter needs
 * and gives null if that fails, in which case CheckDescriptor hands back the original. The input
 * record itself is not changed.
 */
#include "sketches/descriptors/DeprecatedSketchItems.h"

namespace qzr::sketches::descriptors {

namespace {

// Leaves out Type, Name and Color, which each converter sets for itself.
void CopyCommon(const BaseDescriptor& from, BaseDescriptor& to) {
    to.ObjectId = from.ObjectId;
    to.Position = from.Position;
    to.Rotation = from.Rotation;
    to.Deactivated = from.Deactivated;
    to.ColorChanged = from.ColorChanged;
    to.DynamicProperties = from.DynamicProperties;
}

}  // namespace

const std::map<SketchItemType, DeprecatedSketchItems::Replacement>& DeprecatedSketchItems::Mapping() {
    // Built on the first call and kept for the rest of the run; the language makes this
    // initialisation safe across threads.
    static const std::map<SketchItemType, Replacement> mapping = [] {
        const Replacement scaffolds = [](const BaseDescriptor& d) -> std::shared_ptr<BaseDescriptor> {
            const auto* run = dynamic_cast<const SymbolScaffoldingRunDescriptor*>(&d);
            return run != nullptr ? ReplaceScaffolds(*run) : nullptr;
        };
        const Replacement converted = [](const BaseDescriptor& d) -> std::shared_ptr<BaseDescriptor> {
            const auto* obj = dynamic_cast<const ConvertedObjDescriptor*>(&d);
            return obj != nullptr ? ReplaceConvertedObj(*obj) : nullptr;
        };
        return std::map<SketchItemType, Replacement>{
            {SketchItemType::FacadeScaffoldingRun, scaffolds},
            {SketchItemType::BirdcageScaffoldingRun, scaffolds},
            {SketchItemType::ConvertedObj, converted},
        };
    }();
    return mapping;
}

std::shared_ptr<BaseDescriptor> DeprecatedSketchItems::CheckDescriptor(
    std::shared_ptr<BaseDescriptor> descriptor) {
    // A null record is passed through, since its type could not be read.
    if (!descriptor) {
        return descriptor;
    }
    const auto it = Mapping().find(descriptor->Type);
    if (it == Mapping().end()) {
        return descriptor;
    }
    auto replacement = it->second(*descriptor);
    // A record whose class does not fit its type stays as it is instead of being lost.
    return replacement ? replacement : descriptor;
}

std::shared_ptr<BoxDescriptor> DeprecatedSketchItems::ReplaceScaffolds(
    const SymbolScaffoldingRunDescriptor& run) {
    auto box = std::make_shared<BoxDescriptor>();
    CopyCommon(run, *box);
    box->Type = SketchItemType::Cube;
    box->Name = "Scaffolding - Replacement";
    // Keeps the run's red, green and blue but not its own alpha.
    box->Color = math::types::Color(run.Color.r, run.Color.g, run.Color.b, 0.3F);
    box->LengthX = run.Length;
    // In scene conventions the height lies along Y. A run 5 long and 2 high gives 5 by 2 by 0.7,
    // which BoxDescriptor turns into 5 by 0.7 by 2 for the engineering system.
    box->LengthY = run.Height;
    // The float widened to double is about 0.69999999, so it does not compare equal to the double
    // 0.7.
    box->LengthZ = static_cast<double>(0.7F);
    return box;
}

std::shared_ptr<CustomObjDescriptor> DeprecatedSketchItems::ReplaceConvertedObj(
    const ConvertedObjDescriptor& converted) {
    auto obj = std::make_shared<CustomObjDescriptor>();
    CopyCommon(converted, *obj);
    obj->Type = SketchItemType::CustomObj;
    obj->Name = converted.Name;
    obj->Color = converted.Color;
    // A missing list becomes an empty one.
    obj->SelectedElements = converted.ObjectUids.value_or(std::vector<core::Guid>{});
    obj->Path = std::nullopt;
    obj->Scale = math::types::Vector3(1.0F, 1.0F, 1.0F);
    obj->Clone = converted.Clone;
    obj->ShowSourceObject = true;
    obj->Source = CustomObjSource::Selection;
    return obj;
}

}  // namespace qzr::sketches::descriptors

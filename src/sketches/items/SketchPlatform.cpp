/*
 * Keeps a platform's columns and slabs in step with its counts, grid lengths, column length and
 * profile. A change of a count creates missing members or deletes surplus ones and then lays the
 * grid out; a change of a length keeps the members and lays them out again. Columns and slabs are
 * picked out of the container's items whenever they are needed, and their place in those lists
 * decides their place in the grid. New members come from the item creator when one is set,
 * otherwise from the item kit.
 */
#include "sketches/items/SketchPlatform.h"

#include <algorithm>

#include "engine/scene/Transform.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchShapeItems.h"

namespace qzr::sketches::items {

using math::types::Vector3;

namespace {

// Clamps a count to 2 through 100: 1 becomes 2 and 250 becomes 100. The lower bound matters to the
// layout, which divides by the count minus one.
int Bounded(int value) {
    return std::clamp(value, 2, SketchPlatform::kMaxCount);
}

math::types::Color ToColor(const math::types::Color32& color) {
    return {color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F};
}

}  // namespace

void SketchPlatform::setColumns(int value) {
    _columns = Bounded(value);
    AdaptPillarsGroundPlates();
}

void SketchPlatform::setRows(int value) {
    _rows = Bounded(value);
    AdaptPillarsGroundPlates();
}

void SketchPlatform::setGridLengths(float colLength, float rowLength) {
    _colLength = std::max(colLength, 0.0F);
    _rowLength = std::max(rowLength, 0.0F);
    RealignColumnsRows();
}

void SketchPlatform::setSteelProfile(SteelProfiles profile) {
    _profile = profile;
    // The cast gives null both for no behaviour and for one of another kind; the columns are then
    // set here one by one.
    if (auto* behaviour = dynamic_cast<IPlatformModificationBehaviour*>(Target.get())) {
        behaviour->ChangeSteelProfiles(profile);
        return;
    }
    for (auto* column : ContainedColumns()) {
        column->setSteelProfile(profile);
        column->UpdateSketchItemProperties();
    }
}

void SketchPlatform::RefreshModificationBehaviour() {
    if (auto* behaviour = dynamic_cast<IPlatformModificationBehaviour*>(Target.get())) {
        behaviour->SetChildren(ContainedColumns(), ContainedSlabs());
    }
}

std::vector<SketchSteel*> SketchPlatform::ContainedColumns() const {
    std::vector<SketchSteel*> columns;
    for (auto* item : GetContainedItems()) {
        if (auto* steel = dynamic_cast<SketchSteel*>(item)) {
            columns.push_back(steel);
        }
    }
    return columns;
}

std::vector<SketchSlab*> SketchPlatform::ContainedSlabs() const {
    std::vector<SketchSlab*> slabs;
    for (auto* item : GetContainedItems()) {
        if (auto* slab = dynamic_cast<SketchSlab*>(item)) {
            slabs.push_back(slab);
        }
    }
    return slabs;
}

void SketchPlatform::AdaptPillarsGroundPlates() {
    if (!DisableAutoCreate) {
        ReactivateInactiveComponents(*this);
        // DeleteLastItem has to shorten the list it is given, or the first loop would not end. The
        // second loop counts attempts, not members, so a creation that yields nothing leaves the
        // grid short instead of looping forever. Going from 2 by 2 to 3 by 2 needs 6 columns and 2
        // slabs, so two columns and one slab are added.
        const auto adapt = [this](auto items, std::size_t needed, auto create) {
            std::vector<SketchItem*> list(items.begin(), items.end());
            while (list.size() > needed) {
                DeleteLastItem(list);
            }
            for (std::size_t count = list.size(); count < needed; ++count) {
                create();
            }
        };
        adapt(ContainedColumns(), static_cast<std::size_t>(_columns * _rows), [this] { CreateSteel(); });
        adapt(ContainedSlabs(), static_cast<std::size_t>((_columns - 1) * (_rows - 1)),
              [this] { CreateSlab(); });
        RefreshModificationBehaviour();
        RealignColumnsRows();
    }
    if (auto* host = Host()) {
        host->SelectExclusively(*this);
    }
    UpdateSketchItemProperties();
}

void SketchPlatform::CreateSteel() {
    const float length = ColumnLength();
    SketchSteel* column = nullptr;
    if (ItemCreator != nullptr) {
        descriptors::SteelDescriptor record;
        record.Type = SketchItemType::Column;
        record.Length = length;
        record.Profile = _profile;
        record.Color = ToColor(kColumnColor);
        record.Position =
            math::Vector3D(transform().position().x, transform().position().y, transform().position().z);
        column = dynamic_cast<SketchSteel*>(record.CreateSketchItem(*ItemCreator));
    } else {
        const SketchItemKit kit(_services, ItemsController());
        column = kit.CreateSteel(&sceneObject(), SketchItemType::Column, length, _profile, ItemPlacement{},
                                 ToColor(kColumnColor));
    }
    if (column == nullptr) {
        return;
    }
    column->setSteelProfile(_profile);
    Add(*column);
    column->transform().setLocalPosition(Vector3::zero);
}

void SketchPlatform::CreateSlab() {
    SketchItem* slab = nullptr;
    if (ItemCreator != nullptr) {
        descriptors::BoxDescriptor record;
        record.Type = SketchItemType::Slab;
        record.LengthX = 1.0;
        // The float 0.1 is widened, so this path asks for exactly the thickness that the Vector3
        // in the other branch holds. The lengths of 1 only last until the layout fits the slab to
        // its cell.
        record.LengthY = static_cast<double>(0.1F);
        record.LengthZ = 1.0;
        record.Color = ToColor(kSlabColor);
        record.Position =
            math::Vector3D(transform().position().x, transform().position().y, transform().position().z);
        slab = record.CreateSketchItem(*ItemCreator);
    } else {
        const SketchItemKit kit(_services, ItemsController());
        slab = kit.CreateBox(&sceneObject(), SketchItemType::Slab, Vector3(1.0F, 0.1F, 1.0F), ItemPlacement{},
                             ToColor(kSlabColor));
    }
    if (slab != nullptr) {
        Add(*slab);
    }
}

float SketchPlatform::ColumnLength() const {
    const auto columns = ContainedColumns();
    return columns.empty() ? kDefaultColumnLength : static_cast<float>(columns.front()->Length());
}

void SketchPlatform::setColumnLength(float length) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(length >= 0.0001F)) {
        return;
    }
    for (SketchSteel* column : ContainedColumns()) {
        if (RenderInformation* solid = column->renderInformation()) {
            // The solid's local x runs along the column, so its x scale is the length. Going from
            // 3 to 4 lowers the column by 0.5.
            Vector3 size = solid->transform().localScale();
            // A column stands on its own position: it moves down by half the change to keep its centre.
            auto& placed = column->transform();
            placed.setLocalPosition(placed.localPosition() - Vector3{0, (length - size.x) / 2, 0});
            size.x = length;
            solid->transform().setLocalScale(size);
            solid->SetShapeFromSketchItem();
        }
    }
    RealignColumnsRows();
}

void SketchPlatform::RealignColumnsRows() {
    const auto columns = ContainedColumns();
    const auto slabs = ContainedSlabs();
    if (columns.empty() || _columns < 2 || _rows < 2) {
        return;
    }
    // With a grid length of 6 and 3 columns the step is 3, and the columns stand at x = -3, 0 and
    // 3, centred on the platform's origin.
    const float colStep = _colLength / static_cast<float>(_columns - 1);
    const float rowStep = _rowLength / static_cast<float>(_rows - 1);
    const Vector3 corner(-_colLength / 2, 0, -_rowLength / 2);
    const auto& first = columns.front()->transform();
    // The first column sets the height and rotation for the rest, so moving it up or turning it
    // alone carries over to the whole grid at the next layout.
    const float height = first.localPosition().y;
    const auto columnRotation = first.localRotation();
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _columns; ++c) {
            // Columns are numbered row by row: with 3 columns, column 1 of row 1 is item 4. If
            // there are fewer items than places, the remaining places stay empty.
            const auto index = static_cast<std::size_t>(c + r * _columns);
            if (index >= columns.size()) {
                break;
            }
            auto& placed = columns[index]->transform();
            placed.setLocalPosition(Vector3(corner.x + colStep * c, height, corner.z + rowStep * r));
            placed.setLocalRotation(columnRotation);
        }
    }
    if (slabs.empty()) {
        return;
    }
    const float top = static_cast<float>(columns.front()->Length()) / 2;
    // Centre of the first cell: with the same 6 and 3, 1.5 - 3 = -1.5 in x.
    const Vector3 cell(colStep / 2 - _colLength / 2, 0, rowStep / 2 - _rowLength / 2);
    auto* firstSolid = slabs.front()->renderInformation();
    const float thickness = firstSolid != nullptr ? firstSolid->transform().localScale().y : 0.1F;
    const auto slabRotation = slabs.front()->transform().localRotation();
    for (int r = 0; r + 1 < _rows; ++r) {
        for (int i = 0; i + 1 < _columns; ++i) {
            const auto index = static_cast<std::size_t>(i + r * (_columns - 1));
            if (index >= slabs.size()) {
                break;
            }
            auto* slab = slabs[index];
            slab->transform().setLocalPosition(Vector3(cell.x + colStep * i, top, cell.z + rowStep * r));
            slab->transform().setLocalRotation(slabRotation);
            if (auto* solid = slab->renderInformation()) {
                solid->transform().setLocalScale(Vector3(colStep, thickness, rowStep));
                // The item sits at the cell's centre while its solid is moved back by half a step:
                // in that example, without rotation, x is -1.5 - 1.5 = -3, the line of the first
                // column.
                solid->transform().setLocalPosition(Vector3(-colStep / 2, 0, 0));
                // The shape follows, so that what is saved and exported is what is shown.
                solid->SetShapeFromSketchItem();
            }
        }
    }
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

std::shared_ptr<descriptors::BaseDescriptor> SketchPlatform::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::PlatformDescriptor>();
    descriptor->Columns = _columns;
    descriptor->Rows = _rows;
    descriptor->Profile = _profile;
    // The columns and slabs are saved as records of their own beside the counts.
    descriptor->ChildItems = SerializeChildren();
    descriptor->Locked = ItemsLocked;
    return descriptor;
}

}  // namespace qzr::sketches::items

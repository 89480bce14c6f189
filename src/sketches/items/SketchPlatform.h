#pragma once

// A platform: a locked container that keeps a grid of steel columns, with a slab on every cell, in step
// with its column and row counts.

#include <vector>

#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchSteel.h"

namespace qzr::sketches::items {

class SketchSlab;

// What a platform's modification behaviour keeps of the platform: its columns and slabs, which its drags
// re-lay, and the profile of every column.
class IPlatformModificationBehaviour {
public:
    virtual ~IPlatformModificationBehaviour() = default;
    virtual void SetChildren(std::vector<SketchSteel*> columns, std::vector<SketchSlab*> slabs) = 0;
    virtual void ChangeSteelProfiles(SteelProfiles profile) = 0;
};

class SketchPlatform final : public SketchItemContainer, public ISteelProfile {
public:
    // Counts come from files and property fields; a grid beyond this is refused as too large.
    static constexpr int kMaxCount = 100;
    static constexpr math::types::Color32 kColumnColor{79, 8, 11, 255};
    static constexpr math::types::Color32 kSlabColor{166, 189, 193, 255};
    static constexpr float kDefaultColumnLength = 3.0F;

    bool DisableAutoCreate = false;
    // Makes the platform's columns and slabs from their records (the item factories of its sketch); without
    // it the platform makes them itself.
    descriptors::ISketchItemCreator* ItemCreator = nullptr;

    SketchPlatform() { ItemsLocked = true; }

    // What new columns and slabs are drawn with.
    void setServices(const SketchRenderServices& services) { _services = services; }

    int Columns() const { return _columns; }
    int Rows() const { return _rows; }
    // At least 2 and at most kMaxCount; the grid follows.
    void setColumns(int value);
    void setRows(int value);
    // The distances between the first and last column along x, and the first and last row along z.
    float ColLength() const { return _colLength; }
    float RowLength() const { return _rowLength; }
    void setGridLengths(float colLength, float rowLength);
    // The columns' length, and with it the height of the slabs on top of them; each column keeps its
    // centre. Lengths below 0.0001 are refused.
    float ColumnLength() const;
    void setColumnLength(float length);

    SteelProfiles SteelProfile() const override { return _profile; }
    // Stores the profile and gives it to every column, through the modification behaviour when there is one.
    void setSteelProfile(SteelProfiles profile) override;
    // Hands the current columns and slabs to the modification behaviour.
    void RefreshModificationBehaviour();

    std::vector<SketchSteel*> ContainedColumns() const;
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
    std::vector<SketchSlab*> ContainedSlabs() const;

    // Reactivates hidden members, makes Columns × Rows columns and a slab for every cell, and lays them out.
    void AdaptPillarsGroundPlates();
    // Lays the columns out on the grid and fits a slab to every cell on top of them.
    void RealignColumnsRows();

private:
    void CreateSteel();
    void CreateSlab();

    SketchRenderServices _services;
    int _columns = 2;
    int _rows = 2;
    float _colLength = 1.0F;
    float _rowLength = 1.0F;
    SteelProfiles _profile = SteelProfiles::HEB100;
};

}  // namespace qzr::sketches::items

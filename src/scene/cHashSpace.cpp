// cHashSpace: cell ranges, cell lookup and creation, filing with the level rule, unfiling and
// re-filing.
#include "scene/cHashSpace.h"

#include <cmath>

#include "engine/cConsole.h"
#include "scene/cBoundedObject.h"
#include "scene/cHashSection.h"

namespace {

const cString HASH_SPACE("HashSpace");

// floor (value / size) as a cell coordinate, clamped to +-2^30 so that any finite box converts. The
// floor is taken on the clamped quotient by truncation, exact in that range and without a library
// call on every object of every step.
int32_t CellCoordinate(float value, double size) {
    double cell = static_cast<double>(value) / size;
    if (cell > cHashSpace::COORD_LIMIT) {
        cell = cHashSpace::COORD_LIMIT;
    } else if (cell < -cHashSpace::COORD_LIMIT) {
        cell = -cHashSpace::COORD_LIMIT;
    }
    const int32_t truncated = static_cast<int32_t>(cell);
    return static_cast<double>(truncated) > cell ? truncated - 1 : truncated;
}

// Edge of a cell on the level: rootSize halved level times (exact in double).
double CellSize(float rootSize, int level) {
    double size = rootSize;
    for (int i = 0; i < level; ++i) {
        size *= 0.5;
    }
    return size;
}

// Parent coordinate: halving toward minus infinity, so the parent cell contains the child.
int32_t ParentCoordinate(int32_t c) {
    return c >= 0 ? c / 2 : -((-c + 1) / 2);
}

// The coordinates whose cell on the level is cell: [cell x size, (cell + 1) x size), open-ended at
// the clamped ends. Exact: a float divided by the cell size (100 halved level times) never rounds
// across a whole number unless it is one, so these bounds give the very cells the division gives.
void StayBounds(int32_t cell, double size, double& low, double& high) {
    const double limit = cHashSpace::COORD_LIMIT;
    low = cell <= -limit ? -HUGE_VAL : cell * size;
    high = cell >= limit ? HUGE_VAL : (cell + 1.0) * size;
}

bool IsFinite(const cBox& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.minZ) && std::isfinite(b.maxX) &&
           std::isfinite(b.maxY) && std::isfinite(b.maxZ);
}

}  // namespace

cHashSpace::cHashSpace() : rootSize(100.0f), capacity(CAPACITY), objectCount(0) {
    cells.Resize(1);
    cells.Resize(BUCKETS);
}

cHashSpace::~cHashSpace() {
    DetachAll();
    cells.DeleteAll();
}

bool cHashSpace::GetCellRange(int level, const cBox& box, cCellRange& range) const {
    const double size = CellSize(rootSize, level);
    if (!IsFinite(box) || !(size > 0.0) || !std::isfinite(size)) {
        return false;
    }
    cCellRange r;
    r.level = level;
    r.x0 = CellCoordinate(box.minX, size);
    r.x1 = CellCoordinate(box.maxX, size);
    r.y0 = CellCoordinate(box.minY, size);
    r.y1 = CellCoordinate(box.maxY, size);
    r.z0 = CellCoordinate(box.minZ, size);
    r.z1 = CellCoordinate(box.maxZ, size);
    const double count = (static_cast<double>(r.x1) - r.x0 + 1.0) * (static_cast<double>(r.y1) - r.y0 + 1.0) *
                         (static_cast<double>(r.z1) - r.z0 + 1.0);
    if (!(count > 0.0)) {
        return false;  // a box whose minimum lies above its maximum
    }
    r.cellCount = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    range = r;
    return true;
}

bool cHashSpace::FilesBox(const cBox& box) const {
    cCellRange r0;
    return GetCellRange(0, box, r0) && r0.cellCount <= MAX_RANGE_CELLS;
}

cHashSection* cHashSpace::GetCell(int level, int x, int y, int z, bool create) {
    char text[64];
    FormatText(text, "%d:%d,%d,%d", level, x, y, z);
    const cString name(text);
    cHashSection* cell = static_cast<cHashSection*>(cells.Find(name));
    if (cell || !create) {
        return cell;
    }
    cell = NEW cHashSection();
    cell->SetName(name);
    cell->level = level;
    cell->x = x;
    cell->y = y;
    cell->z = z;
    if (level > 0) {
        cell->parent =
            GetCell(level - 1, ParentCoordinate(x), ParentCoordinate(y), ParentCoordinate(z), true);
        cell->parent->children.Add(cell);
    }
    cells.Add(cell);
    return cell;
}

int cHashSpace::CountObjects(const cCellRange& range) {
    int count = 0;
    for (int x = range.x0; x <= range.x1; ++x) {
        for (int y = range.y0; y <= range.y1; ++y) {
            for (int z = range.z0; z <= range.z1; ++z) {
                if (cHashSection* cell = GetCell(range.level, x, y, z, false)) {
                    count += cell->objects.GetCount();
                }
            }
        }
    }
    return count;
}

void cHashSpace::AddToCell(cHashSection* cell, cBoundedObject* object) {
    cell->objects.Add(object);
    object->cells.Add(cell);
}

void cHashSpace::FileObject(cBoundedObject* object, const cCellRange& range) {
    for (int x = range.x0; x <= range.x1; ++x) {
        for (int y = range.y0; y <= range.y1; ++y) {
            for (int z = range.z0; z <= range.z1; ++z) {
                cHashSection* cell = GetCell(range.level, x, y, z, true);
                AddToCell(cell, object);
                cell->LinkWithAncestors(object);
                cell->LinkWithSubtree(object);
            }
        }
    }
    object->cellRange = range;
    const double size = CellSize(rootSize, range.level);
    const int32_t corners[6] = {range.x0, range.x1, range.y0, range.y1, range.z0, range.z1};
    for (int i = 0; i < 6; ++i) {
        StayBounds(corners[i], size, object->stayLow[i], object->stayHigh[i]);
    }
}

void cHashSpace::Park(cBoundedObject* object) {
    object->parked = true;
    parkedObjects.Add(object);
    LogMessage("Object '" + object->GetName() +
                   "' has a box that is not finite or too large. Kept out of the cells.",
               LOG_REFUSED, HASH_SPACE, cString());
}

void cHashSpace::File(cBoundedObject* object) {
    const cBox& box = object->GetWorldBox();
    cCellRange r0;
    if (!GetCellRange(0, box, r0) || r0.cellCount > MAX_RANGE_CELLS) {
        Park(object);
        return;
    }
    for (int level = 0; level < MAX_LEVEL; ++level) {
        cCellRange r1;
        if (!GetCellRange(level + 1, box, r1)) {
            break;
        }
        if (object->maxCells < r1.cellCount && r0.cellCount < r1.cellCount) {
            break;
        }
        if (CountObjects(r0) <= capacity) {
            break;
        }
        r0 = r1;
    }
    FileObject(object, r0);
}

void cHashSpace::AddObject(cBoundedObject* object) {
    if (object->space == this || object->cells.GetCount() > 0) {
        LogMessage("Object already added to HashSpace.", LOG_MISSING, HASH_SPACE, cString());
        return;
    }
    if (rootSize == 0.0f) {
        const cBox& box = object->GetWorldBox();
        float largest = box.GetWidth();
        largest = box.GetHeight() > largest ? box.GetHeight() : largest;
        largest = box.GetDepth() > largest ? box.GetDepth() : largest;
        rootSize = largest;
    }
    object->space = this;
    ++objectCount;
    File(object);
}

void cHashSpace::Unfile(cBoundedObject* object) {
    while (object->cells.GetCount() > 0) {
        cHashSection* cell = static_cast<cHashSection*>(object->cells[object->cells.GetCount() - 1]);
        cell->objects.Remove(object);
        object->cells.Remove(cell);
    }
    cBodyList& neighbours = object->neighbours;
    // Every entry: a neighbour renamed while listed can make its list take this object twice.
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        static_cast<cBoundedObject*>(neighbours[i])->neighbours.RemoveEvery(object);
    }
    neighbours.RemoveAll();
    object->cellRange.level = 0;
    if (object->parked) {
        parkedObjects.Remove(object);
        object->parked = false;
    }
}

void cHashSpace::RemoveObject(cBoundedObject* object) {
    if (object->space != this) {
        return;
    }
    Unfile(object);
    object->space = nullptr;
    --objectCount;
}

bool cHashSpace::Holds(const cBoundedObject* object) const {
    return object->space == this;
}

void cHashSpace::UpdateObject(cBoundedObject* object) {
    if (object->space != this) {
        return;
    }
    if (object->parked) {
        if (FilesBox(object->GetWorldBox())) {
            Unfile(object);
            File(object);
        }
        return;
    }
    const cBox& box = object->GetWorldBox();
    const float coordinates[6] = {box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ};
    bool stays = true;
    for (int i = 0; i < 6; ++i) {
        // A NaN fails both comparisons and takes the full path.
        stays &= coordinates[i] >= object->stayLow[i] && coordinates[i] < object->stayHigh[i];
    }
    if (stays) {
        return;
    }
    cCellRange range;
    if (!GetCellRange(object->cellRange.level, box, range) || range.Differs(object->cellRange)) {
        Unfile(object);
        File(object);
    }
}

void cHashSpace::Detach(cBoundedObject* object) {
    object->cells.RemoveAll();
    object->neighbours.RemoveAll();
    object->cellRange.level = 0;
    object->parked = false;
    object->space = nullptr;
}

void cHashSpace::DetachAll() {
    // Every object leaves at once, so no neighbour list needs its entries taken out one by one.
    for (int b = 0; b < cells.GetBucketCount(); ++b) {
        const cSearchableArray* bucket = cells.GetBucket(b);
        for (int i = 0; bucket && i < bucket->GetCount(); ++i) {
            cHashSection* cell = static_cast<cHashSection*>((*bucket)[i]);
            for (int k = 0; k < cell->objects.GetCount(); ++k) {
                Detach(static_cast<cBoundedObject*>(cell->objects[k]));
            }
            cell->objects.RemoveAll();
        }
    }
    for (int k = 0; k < parkedObjects.GetCount(); ++k) {
        Detach(static_cast<cBoundedObject*>(parkedObjects[k]));
    }
    parkedObjects.RemoveAll();
    objectCount = 0;
}

void cHashSpace::Clear() {
    DetachAll();
    cells.DeleteAll();
    cells.Resize(BUCKETS);
}

void cHashSpace::ResetTable() {
    cells.Resize(BUCKETS);
}

int cHashSpace::GetCellCount() const {
    int count = 0;
    for (int b = 0; b < cells.GetBucketCount(); ++b) {
        if (const cSearchableArray* bucket = cells.GetBucket(b)) {
            count += bucket->GetCount();
        }
    }
    return count;
}

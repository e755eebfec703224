// The snapshots of a 3D face by ID: each without tiles until its rectangle is set, IDs from a
// counter of their own. The tiles' textures and display list belong to the renderer's context:
// whatever releases them runs with that context current. (kelrenderogl3d_snapshots.cpp)
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

// A snapshot's frame-buffer copy: a rectangle of the window in 256 x 256 textures, drawn back
// in 2D.
struct CSnapshotTiles {
    std::vector<unsigned> textures; // column x rows + row
    double width = 0, height = 0, left = 0, top = 0;
    int columns = 0, rows = 0;
    bool dirty = true; // the display list is compiled again on the next draw
    int displayList = -1;
    double viewportHeight = 0;

    // Deletes the textures and the display list.
    void release();
};

class KelSnapshotTable {
public:
    // The ID of a new snapshot; the counter runs on through the negative numbers, never giving
    // out -1. The ID may come round to a snapshot still registered.
    int takeId();
    // The tiles of a registered ID (null while it has no rectangle); null for an ID not registered.
    std::unique_ptr<CSnapshotTiles>* find(int id);
    bool contains(int id) const { return id != -1 && m_snapshots.count(id) != 0; }
    // Registers the ID without tiles, releasing those it had.
    void reset(int id);
    // Releases the snapshot's tiles and its ID; false for an ID not registered.
    bool erase(int id);
    // Releases every snapshot; the counter runs on.
    void clear();

private:
    std::unordered_map<int, std::unique_ptr<CSnapshotTiles>> m_snapshots;
    int m_nextSnapshotId = 0;
};

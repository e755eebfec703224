// Lit boxes gathered into vertex arrays, for retained box grids drawn in few calls. The arrays
// hold what drawBox3D gives the rasteriser box by box: the same vertices in the same order (each
// box's faces, then its edges), the same colour and normal at every vertex. Only the per-box state
// calls go: the caller sets the standard material once around all the boxes.
#pragma once

#include "kelwin/types.h"

#include <GL/gl.h>

#include <vector>

namespace kel3d {

class BoxArrays {
public:
    // The arguments of drawBox3D, after the material is set.
    void add(float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz, DWORD first,
             DWORD second, DWORD edge, bool drawEdges, bool drawFaces, float mx, float my, float mz);
    // Draws what was added, in order, and empties the arrays. Runs of the same kind of primitive
    // are one array draw each.
    void draw();
    int vertices() const { return static_cast<int>(m_positions.size() / 3); }

private:
    struct Run {
        GLenum mode;
        bool normals; // false: the vertices take the normal current when the run is drawn
        int first;
        int count;
    };
    void vertex(const float position[3], const float color[4], const float* normal);
    void extend(GLenum mode, bool normals, int count);

    std::vector<float> m_positions, m_colors, m_normals;
    std::vector<Run> m_runs;
};

} // namespace kel3d

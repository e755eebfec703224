// The matrices in force, read back from GL where an operation needs to know where its drawing
// coordinates land.
#pragma once

#include "KelGlState.h"

namespace kelgl {

// Projection times modelview, column-major as GL keeps them: drawing coordinates to clip
// coordinates.
inline void drawingToClip(double m[16])
{
    GLdouble projection[16], modelview[16];
    matrix(GL_PROJECTION_MATRIX, projection);
    matrix(GL_MODELVIEW_MATRIX, modelview);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * modelview[c * 4 + k];
            m[c * 4 + r] = sum;
        }
}

} // namespace kelgl

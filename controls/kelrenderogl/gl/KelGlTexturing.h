// The GL calls the text kinds share for their textures: coverage into alpha textures, and the
// interleaved vertex arrays of textured quads.
#pragma once

#include <GL/gl.h>

namespace kelgl {

// A width x height block of coverage, a byte a texel and rows packed tight, into `texture` at
// x, y. The caller's pixel store is left as it was, the binding on `texture`.
inline void uploadCoverage(GLuint texture, int x, int y, int width, int height, const GLubyte* coverage)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, coverage);
    glPopClientAttrib();
}

// The vertex and texture-coordinate arrays on, read from interleaved u, v, x, y floats, and the
// normal array off. The caller pushes the client state around it.
inline void pointAtTexturedQuads(const GLfloat* uvxy)
{
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), uvxy);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), uvxy + 2);
}

} // namespace kelgl

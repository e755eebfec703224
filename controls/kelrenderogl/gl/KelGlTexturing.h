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

// A new side x side alpha texture, clamped at its edges and filtered by `filter` both ways,
// holding `texels` (a byte a texel, rows packed tight; null leaves it undefined). The binding
// and the pixel store are left as they were. 0 when no name could be made.
inline GLuint newCoverageTexture(int side, GLint filter, const GLubyte* texels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, side, side, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texture;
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

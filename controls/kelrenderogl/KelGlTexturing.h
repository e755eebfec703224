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

} // namespace kelgl

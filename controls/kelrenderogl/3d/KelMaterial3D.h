// The material of the lit 3D operations (boxes and surfaces): colour material for ambient and
// diffuse of both sides, a white-ish specular highlight on the front.
#pragma once

#include <GL/gl.h>

namespace kelgl {

inline void setStandardMaterial()
{
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat specular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 26.0f);
}

} // namespace kelgl

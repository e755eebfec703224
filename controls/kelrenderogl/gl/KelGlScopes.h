// The GL error check of the slots that draw.
//
// KEL_GL_CHECK_OPERATION() stands at the top of a drawing operation. With the build option
// KEL_GL_CHECKS it reads glGetError when the operation ends and logs every error it finds with
// the operation's name; otherwise it is nothing. Drawing that waited in the draw queue and goes
// to GL during the operation has its errors named after the operation.
#pragma once

#include "CRendererOgl.h"
#include "KelGlLineFlags.h"
#include "KelLog.h"

#include <GL/gl.h>

// Reads the GL errors an operation left when it ends; an open line primitive (glBegin issued,
// no glEnd yet) is not asked, since glGetError itself is not allowed there.
class CRendererOgl::GlErrorCheck {
public:
    GlErrorCheck(CRendererOgl& renderer, const char* operation) : m_renderer(renderer), m_operation(operation) {}
    ~GlErrorCheck()
    {
        if (m_renderer.m_lineBegun)
            return;
        for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
            if (kellog::enabled(kellog::kError))
                kellog::write(kellog::kError, KEL_LOG_SOURCE, __LINE__, m_operation, m_renderer.getRendererId(),
                              "ERROR: GL error 0x%04x after %s\n", error, m_operation);
        }
    }
    GlErrorCheck(const GlErrorCheck&) = delete;
    GlErrorCheck& operator=(const GlErrorCheck&) = delete;

private:
    CRendererOgl& m_renderer;
    const char* m_operation;
};

#if KEL_GL_CHECKS
#define KEL_GL_CHECK_OPERATION() CRendererOgl::GlErrorCheck glErrorCheck_(*this, __func__)
#else
#define KEL_GL_CHECK_OPERATION() static_cast<void>(0)
#endif

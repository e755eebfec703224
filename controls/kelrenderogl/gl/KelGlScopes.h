// GL state scopes of the drawing operations: each operation says once which state it changes,
// and the scope's end hands it back, on every return path.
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

// The fill colour current while alive; the pen colour again at the end.
class CRendererOgl::FillColorScope {
public:
    explicit FillColorScope(CRendererOgl& renderer) : m_renderer(renderer) { m_renderer._useFillColor(); }
    ~FillColorScope() { m_renderer._restoreColor(); }
    FillColorScope(const FillColorScope&) = delete;
    FillColorScope& operator=(const FillColorScope&) = delete;

private:
    CRendererOgl& m_renderer;
};

// Vertex colours of their own while alive; the pen colour again at the end.
class CRendererOgl::PenColorScope {
public:
    explicit PenColorScope(CRendererOgl& renderer) : m_renderer(renderer) {}
    ~PenColorScope() { m_renderer._restoreColor(); }
    PenColorScope(const PenColorScope&) = delete;
    PenColorScope& operator=(const PenColorScope&) = delete;

private:
    CRendererOgl& m_renderer;
};

// A scissor box of an operation's own; the box in force (the clip's, else the viewport's) again
// at the end.
class CRendererOgl::ScissorOverride {
public:
    ScissorOverride(CRendererOgl& renderer, int left, int bottom, int width, int height) : m_renderer(renderer)
    {
        m_renderer._setGlScissor(left, bottom, width, height);
    }
    ~ScissorOverride()
    {
        if (m_renderer.m_clipActive)
            m_renderer._setGlScissor(m_renderer.m_clipScissor[0], m_renderer.m_clipScissor[1],
                                     m_renderer.m_clipScissor[2], m_renderer.m_clipScissor[3]);
        else
            m_renderer._restoreViewportScissor();
    }
    ScissorOverride(const ScissorOverride&) = delete;
    ScissorOverride& operator=(const ScissorOverride&) = delete;

private:
    CRendererOgl& m_renderer;
};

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

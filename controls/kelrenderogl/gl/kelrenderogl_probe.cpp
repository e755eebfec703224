// The fast path families this context's driver draws as the designed calls do (KelFastPathProbe.h),
// asked at the first use of one of them in the context, with the renderer's own fills.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelFastPathProbe.h"
#include "KelLog.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <utility>

bool CRendererOgl::_probeFastPaths()
{
    // Inside a list being compiled the probe's drawing would go into the list; it needs a level
    // of each state stack.
    GLint list = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    if (list != 0)
        return false;
    for (const auto& [depth, most] : {std::pair<GLenum, GLenum>{GL_ATTRIB_STACK_DEPTH, GL_MAX_ATTRIB_STACK_DEPTH},
                                      {GL_CLIENT_ATTRIB_STACK_DEPTH, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH},
                                      {GL_MODELVIEW_STACK_DEPTH, GL_MAX_MODELVIEW_STACK_DEPTH},
                                      {GL_PROJECTION_STACK_DEPTH, GL_MAX_PROJECTION_STACK_DEPTH},
                                      {GL_TEXTURE_STACK_DEPTH, GL_MAX_TEXTURE_STACK_DEPTH}}) {
        GLint now = 0, limit = 0;
        glGetIntegerv(depth, &now);
        glGetIntegerv(most, &limit);
        if (now >= limit)
            return false;
    }
    kelgl::FastPathFills fills;
    fills.tessellated = [this](const POINT* points, int count) {
        GLUtesselator* tess = gluNewTess();
        if (tess == nullptr)
            return;
        m_painter._tessellate(tess, points, count);
        gluDeleteTess(tess);
    };
    fills.stencil = [this](const POINT* points, int count) { return m_painter._stencilFill(points, count); };
    const kelgl::FastPathVerdict verdict = kelgl::probeFastPaths(fills);
    m_fastPathsProbed = true;
    m_fastPathsOff = verdict.off;
    m_fastPathProbeSeconds = verdict.drawn ? verdict.seconds : 0.0;
    // Where every family holds (the driver they were made on) nothing is logged.
    if (verdict.off != 0)
        KEL_LOG(kellog::kTrace, m_rendererId, "fast paths off on this driver: %s\n",
                kelgl::fastPathNames(verdict.off).c_str());
    return true;
}

// Scopes that set the GL state the layer's own pixel copies need and put the application's
// state back when they end. The state is saved by hand rather than on the attribute stacks,
// whose depth the application may already have used up.
#pragma once

#include "egl_display.h"

namespace kelwin {

// The pixel store of one direction (pack or unpack), set to tightly packed rows while alive.
class PixelStoreScope {
public:
    explicit PixelStoreScope(bool pack)
    {
        const GLenum packNames[] = {GL_PACK_SWAP_BYTES,   GL_PACK_LSB_FIRST,  GL_PACK_ROW_LENGTH,
                                    GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_ROWS,  GL_PACK_SKIP_PIXELS,
                                    GL_PACK_SKIP_IMAGES,  GL_PACK_ALIGNMENT};
        const GLenum unpackNames[] = {GL_UNPACK_SWAP_BYTES,   GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,
                                      GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                                      GL_UNPACK_SKIP_IMAGES,  GL_UNPACK_ALIGNMENT};
        for (int i = 0; i < kCount; ++i) {
            m_names[i] = pack ? packNames[i] : unpackNames[i];
            glGetIntegerv(m_names[i], &m_values[i]);
            glPixelStorei(m_names[i], i == kCount - 1 ? 4 : 0);
        }
        m_bufferTarget = pack ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER;
        glGetIntegerv(pack ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING, &m_buffer);
        glFunctions().bindBuffer(m_bufferTarget, 0);
    }
    ~PixelStoreScope()
    {
        for (int i = 0; i < kCount; ++i)
            glPixelStorei(m_names[i], m_values[i]);
        glFunctions().bindBuffer(m_bufferTarget, static_cast<GLuint>(m_buffer));
    }
    PixelStoreScope(const PixelStoreScope&) = delete;
    PixelStoreScope& operator=(const PixelStoreScope&) = delete;

private:
    static constexpr int kCount = 8;
    GLenum m_names[kCount];
    GLint m_values[kCount];
    GLenum m_bufferTarget;
    GLint m_buffer = 0;
};

// Pixel transfer scales, biases and colour maps would alter the copied pixels.
class PixelTransferScope {
public:
    PixelTransferScope()
    {
        for (int i = 0; i < kCount; ++i) {
            glGetFloatv(kNames[i], &m_values[i]);
            glPixelTransferf(kNames[i], i < 4 ? 1.0f : 0.0f);
        }
        glGetBooleanv(GL_MAP_COLOR, &m_mapColour);
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    }
    ~PixelTransferScope()
    {
        for (int i = 0; i < kCount; ++i)
            glPixelTransferf(kNames[i], m_values[i]);
        glPixelTransferi(GL_MAP_COLOR, m_mapColour);
    }
    PixelTransferScope(const PixelTransferScope&) = delete;
    PixelTransferScope& operator=(const PixelTransferScope&) = delete;

private:
    static constexpr int kCount = 8;
    static constexpr GLenum kNames[kCount] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE,
                                              GL_RED_BIAS,  GL_GREEN_BIAS,  GL_BLUE_BIAS,  GL_ALPHA_BIAS};
    GLfloat m_values[kCount];
    GLboolean m_mapColour = GL_FALSE;
};

// The read and draw framebuffer bindings, and the default framebuffer's read and draw buffers,
// pointed at the drawable's colour buffer while alive.
class FramebufferScope {
public:
    FramebufferScope()
    {
        const GlFunctions& gl = glFunctions();
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFramebuffer);
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_READ_BUFFER, &m_readBuffer);
        glGetIntegerv(GL_DRAW_BUFFER, &m_drawBuffer);
        glReadBuffer(GL_BACK);
        glDrawBuffer(GL_BACK);
        m_scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
    ~FramebufferScope()
    {
        const GlFunctions& gl = glFunctions();
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(static_cast<GLenum>(m_readBuffer));
        glDrawBuffer(static_cast<GLenum>(m_drawBuffer));
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_readFramebuffer));
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_drawFramebuffer));
        if (m_scissor)
            glEnable(GL_SCISSOR_TEST);
    }
    FramebufferScope(const FramebufferScope&) = delete;
    FramebufferScope& operator=(const FramebufferScope&) = delete;

private:
    GLint m_readFramebuffer = 0;
    GLint m_drawFramebuffer = 0;
    GLint m_readBuffer = GL_BACK;
    GLint m_drawBuffer = GL_BACK;
    GLboolean m_scissor = GL_FALSE;
};

} // namespace kelwin

// The frame fixture of a program of the core alone, with the renderer's internal switch between
// the designed GL call sequence and the faster calls for the same picture: for the tests and
// benchmarks that hold the two side by side.
#pragma once

#include "CRendererOgl.h"
#include "FrameFixture.h"

#include <functional>
#include <vector>

#if !KEL_TEST_CORE
#error "CoreRenderer is for programs of the core alone (link kelcoresupport)"
#endif

class CoreRenderer : public FrameFixture {
public:
    CoreRenderer(int width, int height) : FrameFixture(width, height) {}

    // The renderer as the core's own class.
    CRendererOgl* renderer() const { return core(); }

    // One frame drawn by `draw` with the designed calls or the fast ones; the presented image.
    std::vector<Rgba> frame(bool designed, const std::function<void(CRendererOgl*)>& draw)
    {
        renderer()->setDesignedCallSequence(designed);
        if (!beginFrame())
            return {};
        draw(renderer());
        endFrame();
        return pixels();
    }

    // The same frame, read back as a host that reads every frame does (one picture read again,
    // no list of pixels made from it): what a benchmark times beside another library's frame
    // and its copy of the pixels.
    void timedFrame(bool designed, const std::function<void(CRendererOgl*)>& draw)
    {
        renderer()->setDesignedCallSequence(designed);
        if (!beginFrame())
            return;
        draw(renderer());
        renderer()->endRendering(false);
        m_shown.readWindow(window(), width(), height());
    }

private:
    KelDcPixels m_shown;
};

// A first host: a line chart with a title and labels, written as chart.png.
#include "KelRenderWindow.h"

#include <cmath>
#include <cstdio>
#include <string>

int main()
{
    KelModuleLoader module;
    KelRenderWindow window(module, 480, 300);
    if (!window.error().empty() || window.beginFrame() != KEL_OK) {
        fprintf(stderr, "%s\n", window.error().c_str());
        return 1;
    }
    IRenderer3* r = window.renderer();
    r->setClearColor(255, 255, 255, 255);
    r->clear();
    POINT series[43];
    // The 43 points span x 40 to 460, exactly the width of the frame drawn below. Subtracting the
    // sine makes positive values go up, as y grows downwards, and the swing of 90 around 150 stays
    // between 60 and 240, inside the frame's 40 to 260.
    for (int i = 0; i < 43; ++i) // one point every 10 pixels
        series[i] = {40 + i * 10, 150 - static_cast<LONG>(std::lround(90 * std::sin(i / 6.0)))};
    r->setPen(0, 90, 200, 255, 2, KEL_LINE_SOLID);
    r->rectangle(40, 40, 460, 260, false, 0);
    r->polyLine(series, 43);
    LOGFONTA font = {};
    font.lfHeight = 16;
    snprintf(font.lfFaceName, sizeof font.lfFaceName, "DejaVu Sans");
    r->cacheFont(1, &font);
    r->activateFont(1, FONT_HINT_FTGL_TEXTURE);
    r->setTextColor(0, 0, 0, 255);
    r->text(250, 28, "Signal over time", -1, true, KEL_ALIGN_CENTER | KEL_ALIGN_BASELINE);
    // One second is 10 pixels, the spacing of the points, so the five labels are centred at x 40,
    // 140, 240, 340 and 440.
    for (int second = 0; second <= 40; second += 10)
        r->text(40 + second * 10, 282, (std::to_string(second) + " s").c_str(), -1, true,
                KEL_ALIGN_CENTER | KEL_ALIGN_BASELINE);
    window.endFrame();
    const bool saved = window.presented().savePng("chart.png");
    if (!saved)
        perror("chart.png");
    return saved ? 0 : 1;
}

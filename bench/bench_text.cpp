// Text throughput, every font kind of the module against cairo's FreeType text on an image
// surface, side by side in one run: 10,000 labels of 8 characters per frame (the same labels in
// every frame, and labels whose texts are new in every frame), 100,000 labels new in every frame
// (more than a font's label pages remember), 1,000 labels turned by 90 and by 45 degrees, one
// paragraph of 10,000 characters per frame, and the first activation of a font (its object made
// and the 95 printable ASCII glyphs drawn once). cairo draws each set twice: with
// cairo_show_text, and with cairo_show_glyphs from glyphs laid out before the timed rounds (its
// fastest way, the measure the labels are held to). The renderer is built from the module's sources and draws
// each case twice: with the faster calls it takes by default and with its designed call
// sequence; the pixels in which the two pictures differ are counted. A frame is clear, draw,
// present and read back, for the module as for cairo (whose image surface is copied out). Each
// round runs every case once in a shuffled order; the table shows the median over the rounds,
// the spread (fastest and slowest round) and the ratios to cairo and to the designed calls. All
// text is Arial (Liberation Sans here), 13 pixels high.
#include "BenchRounds.h"
#include "CoreRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024, kHeight = 768;
const int kLabels = 10000;
const int kManyLabels = 100000;
const int kTurnedLabels = 1000;
const int kParagraph = 10000;
const int kRounds = 11;
const int kHeightPixels = 13;

struct Label {
    float x, y;
    char text[9];
};

// The labels of one frame. Label i of frame f shows (f * kManyLabels + i + base) * 7919 modulo
// 10^8 in eight digits: 7919 is prime to 10^8, so no two labels of the first 10^8 / kManyLabels
// frames show the same text (`base` keeps the sets of different sizes apart). Frame 0 is the
// labels drawn in every frame.
void labels(long frame, int count, std::vector<Label>* all)
{
    all->resize(static_cast<size_t>(count));
    const unsigned long long base = count == kManyLabels ? 50000000ull : 0ull;
    for (int i = 0; i < count; ++i) {
        Label& l = (*all)[static_cast<size_t>(i)];
        l.x = float((i * 61) % (kWidth - 70));
        l.y = float(14 + (i * 17) % (kHeight - 20));
        const unsigned long long shown =
            ((static_cast<unsigned long long>(frame) * kManyLabels + i + base) * 7919) % 100000000;
        snprintf(l.text, sizeof(l.text), "%08llu", shown);
    }
}

std::vector<Label> labels(long frame, int count = kLabels)
{
    std::vector<Label> all;
    labels(frame, count, &all);
    return all;
}

// Turned labels stand apart from each other enough to read: a grid from the lower left.
std::vector<Label> turnedLabels()
{
    std::vector<Label> all = labels(0, kTurnedLabels);
    for (int i = 0; i < kTurnedLabels; ++i) {
        all[size_t(i)].x = float(20 + (i * 37) % (kWidth - 40));
        all[size_t(i)].y = float(80 + (i * 23) % (kHeight - 90));
    }
    return all;
}

// Labels new in every frame, made before the timing: the n-th frame a way draws shows set n, so
// that in every round all ways draw the same texts and no text comes back in a later frame. Past
// the sets made (a profiler's long run) a frame's texts are made as it draws.
class NewLabels {
public:
    NewLabels(long firstFrame, int frames, int count = kLabels) : m_first(firstFrame), m_count(count)
    {
        for (int f = 0; f < frames; ++f)
            m_sets.push_back(labels(firstFrame + f, count));
    }
    const std::vector<Label>& frame(long n)
    {
        if (n < static_cast<long>(m_sets.size()))
            return m_sets[static_cast<size_t>(n)];
        labels(m_first + n, m_count, &m_late);
        return m_late;
    }
    size_t sets() const { return m_sets.size(); }

private:
    long m_first;
    int m_count;
    std::vector<std::vector<Label>> m_sets;
    std::vector<Label> m_late;
};

std::string paragraph()
{
    const char* words = "The quick brown fox jumps over the lazy dog; axis 0 to 100, legend and title. ";
    std::string text;
    while (text.size() < kParagraph)
        text += words;
    text.resize(kParagraph);
    return text;
}

std::string printable()
{
    std::string s;
    for (char c = ' '; c <= '~'; ++c)
        s += c;
    return s;
}

LOGFONTA arial()
{
    LOGFONTA desc = {};
    desc.lfHeight = kHeightPixels;
    desc.lfWeight = 400;
    strcpy(desc.lfFaceName, "Arial");
    return desc;
}

class CairoText {
public:
    CairoText()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), m_cr(cairo_create(m_surface)),
          m_copy(static_cast<size_t>(kWidth) * kHeight * 4)
    {
        select(kHeightPixels);
    }
    ~CairoText()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // A size not used before makes cairo rasterise its glyphs again.
    void select(double pixels)
    {
        cairo_select_font_face(m_cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr, pixels);
    }
    // The labels' glyphs as cairo lays them out, each label's 8 after the last one's.
    std::vector<cairo_glyph_t> layOut(const std::vector<Label>& set)
    {
        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(set.size() * 8);
        cairo_scaled_font_t* font = cairo_get_scaled_font(m_cr);
        for (const Label& l : set) {
            cairo_glyph_t* laid = nullptr;
            int count = 0;
            cairo_scaled_font_text_to_glyphs(font, l.x, l.y, l.text, 8, &laid, &count, nullptr, nullptr, nullptr);
            for (int i = 0; i < 8; ++i)
                glyphs.push_back(i < count ? laid[i] : cairo_glyph_t{0, l.x, l.y});
            cairo_glyph_free(laid);
        }
        return glyphs;
    }
    void frame(const std::function<void(cairo_t*)>& draw)
    {
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
        cairo_paint(m_cr);
        cairo_set_source_rgba(m_cr, 1, 1, 1, 1);
        draw(m_cr);
        cairo_surface_flush(m_surface);
        memcpy(m_copy.data(), cairo_image_surface_get_data(m_surface), m_copy.size());
    }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    std::vector<unsigned char> m_copy;
};

struct Case {
    std::string name;
    std::string group; // the cases compared with each other: "labels, FTGL texture", ...
    std::string way;   // "renderer", "designed calls" or "cairo"
    std::function<void()> run;
    std::vector<double> times; // ms
    long differing = -1;       // the renderer's pixels that differ from the designed calls'
};

size_t differingPixels(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
{
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // `bench_text <part of a case name> [frames]`: the cases so named alone, frame after frame,
    // untimed (for a profiler).
    const std::string only = argc > 1 ? argv[1] : "";
    const int profileFrames = argc > 2 ? atoi(argv[2]) : 50;

    CoreRenderer core(kWidth, kHeight);
    if (!core.ready()) {
        fprintf(stderr, "no renderer\n");
        return 1;
    }
    const std::vector<Label> all = labels(0);
    const std::vector<Label> turned = turnedLabels();
    // The pixel comparison draws kDiffFrames frames of new labels in each kind first (the first
    // two compose label pages until the font's pages are full, the third finds them full); the
    // rounds then start at the frame after them, each way counting its own frames.
    const int kDiffFrames = 3;
    NewLabels compared(1, kDiffFrames);
    NewLabels fresh(1 + kDiffFrames, 1 + kRounds);
    NewLabels many(1, 1 + kRounds, kManyLabels);
    NewLabels manyCompared(1 + kRounds + 1, 1, kManyLabels);
    const std::string text = paragraph();
    const std::string glyphs = printable();
    CairoText cairo;

    const struct {
        int hint;
        const char* name;
    } kinds[] = {{0, "FTGL texture"}, {1, "FTGL bitmap"}, {2, "display list"}, {6, "glyph texture"}};

    std::vector<Case> cases;
    std::vector<long> newLabelsDiffering;
    int nextId = 100;
    for (const auto& kind : kinds) {
        const int id = nextId++;
        LOGFONTA desc = arial();
        core.renderer()->cacheFont(id, &desc);
        const int hint = kind.hint;
        const std::function<void(CRendererOgl*)> drawLabels = [&all, id, hint](CRendererOgl* r) {
            r->activateFont(id, hint);
            r->setTextColor(255, 255, 255, 255);
            for (const Label& l : all)
                r->text(l.x, l.y, l.text, 8, true, 24);
        };
        // A font of its own, so that the labels drawn in every frame keep what they find in
        // their font, whatever order the rounds take.
        const int newId = nextId++;
        core.renderer()->cacheFont(newId, &desc);
        const auto drawNewLabels = [newId, hint](const std::vector<Label>& set) {
            return [&set, newId, hint](CRendererOgl* r) {
                r->activateFont(newId, hint);
                r->setTextColor(255, 255, 255, 255);
                for (const Label& l : set)
                    r->text(l.x, l.y, l.text, 8, true, 24);
            };
        };
        if (only.empty()) {
            long differing = 0;
            for (int f = 0; f < kDiffFrames; ++f) {
                const std::function<void(CRendererOgl*)> d = drawNewLabels(compared.frame(f));
                differing += long(differingPixels(core.frame(true, d), core.frame(false, d)));
            }
            newLabelsDiffering.push_back(differing);
        } else {
            newLabelsDiffering.push_back(-1);
        }
        const std::function<void(CRendererOgl*)> drawParagraph = [&text, id, hint](CRendererOgl* r) {
            r->activateFont(id, hint);
            r->setTextColor(255, 255, 255, 255);
            r->text(2, 400, text.c_str(), kParagraph, true, 24);
        };
        const std::function<void(CRendererOgl*)> firstActivation = [&glyphs, &nextId, hint](CRendererOgl* r) {
            const int fresh = nextId++;
            LOGFONTA d = arial();
            r->cacheFont(fresh, &d);
            r->activateFont(fresh, hint);
            r->setTextColor(255, 255, 255, 255);
            r->text(2, 400, glyphs.c_str(), -1, true, 24);
            r->deleteFont(fresh);
        };
        for (const auto& [group, draw] : {std::pair{"labels", drawLabels}, std::pair{"paragraph", drawParagraph},
                                          std::pair{"first activation", firstActivation}}) {
            const std::string name = std::string(group) + ", " + kind.name;
            auto d = draw;
            const long differing = std::string(group) != "first activation" && only.empty()
                                       ? long(differingPixels(core.frame(true, d), core.frame(false, d)))
                                       : -1;
            cases.push_back({name, name, "renderer", [&core, d] { core.timedFrame(false, d); }, {}, differing});
            cases.push_back({name, name, "designed calls", [&core, d] { core.timedFrame(true, d); }, {}, -1});
        }
        const std::string name = std::string("labels, new each frame, ") + kind.name;
        for (const bool designed : {false, true}) {
            long drawn = 0;
            cases.push_back({name, name, designed ? "designed calls" : "renderer",
                             [&core, &fresh, drawNewLabels, designed, drawn]() mutable {
                                 core.timedFrame(designed, drawNewLabels(fresh.frame(drawn++)));
                             },
                             {}, designed ? -1 : newLabelsDiffering.back()});
        }
        if (hint != 1) {
            // More labels new in a frame than a font's label pages remember.
            const int manyId = nextId++;
            core.renderer()->cacheFont(manyId, &desc);
            const auto drawMany = [manyId, hint](const std::vector<Label>& set) {
                return [&set, manyId, hint](CRendererOgl* r) {
                    r->activateFont(manyId, hint);
                    r->setTextColor(255, 255, 255, 255);
                    for (const Label& l : set)
                        r->text(l.x, l.y, l.text, 8, true, 24);
                };
            };
            long differing = -1;
            if (only.empty()) {
                const std::function<void(CRendererOgl*)> d = drawMany(manyCompared.frame(0));
                differing = long(differingPixels(core.frame(true, d), core.frame(false, d)));
            }
            const std::string manyName = std::string("100k labels new each frame, ") + kind.name;
            for (const bool designed : {false, true}) {
                long drawn = 0;
                cases.push_back({manyName, manyName, designed ? "designed calls" : "renderer",
                                 [&core, &many, drawMany, designed, drawn]() mutable {
                                     core.timedFrame(designed, drawMany(many.frame(drawn++)));
                                 },
                                 {}, designed ? -1 : differing});
            }
        }
        if (hint == 1)
            continue; // the bitmap fonts do not turn
        for (const int escapement : {900, 450}) {
            const int turnedId = nextId++;
            LOGFONTA turnedDesc = desc;
            turnedDesc.lfEscapement = escapement;
            core.renderer()->cacheFont(turnedId, &turnedDesc);
            const std::function<void(CRendererOgl*)> d = [&turned, turnedId, hint](CRendererOgl* r) {
                r->activateFont(turnedId, hint);
                r->setTextColor(255, 255, 255, 255);
                for (const Label& l : turned)
                    r->text(l.x, l.y, l.text, 8, true, 24);
            };
            const std::string turnedName =
                std::string("labels turned ") + std::to_string(escapement / 10) + ", " + kind.name;
            const long differing = only.empty() ? long(differingPixels(core.frame(true, d), core.frame(false, d))) : -1;
            cases.push_back({turnedName, turnedName, "renderer", [&core, d] { core.timedFrame(false, d); }, {}, differing});
            cases.push_back({turnedName, turnedName, "designed calls", [&core, d] { core.timedFrame(true, d); }, {}, -1});
        }
    }
    cases.push_back({"labels, cairo", "labels", "cairo", [&] {
                         cairo.frame([&](cairo_t* cr) {
                             for (const Label& l : all) {
                                 cairo_move_to(cr, l.x, l.y);
                                 cairo_show_text(cr, l.text);
                             }
                         });
                     }, {}, -1});
    long cairoDrawn = 0;
    cases.push_back({"labels, new each frame, cairo", "labels, new each frame", "cairo", [&] {
                         const std::vector<Label>& set = fresh.frame(cairoDrawn++);
                         cairo.frame([&](cairo_t* cr) {
                             for (const Label& l : set) {
                                 cairo_move_to(cr, l.x, l.y);
                                 cairo_show_text(cr, l.text);
                             }
                         });
                     }, {}, -1});
    // Glyphs laid out before the rounds: cairo's own cost of drawing them, nothing of the layout.
    const std::vector<cairo_glyph_t> allGlyphs = cairo.layOut(all);
    cases.push_back({"labels, cairo glyphs", "labels", "cairo glyphs", [&] {
                         cairo.frame([&](cairo_t* cr) {
                             for (size_t i = 0; i < all.size(); ++i)
                                 cairo_show_glyphs(cr, allGlyphs.data() + i * 8, 8);
                         });
                     }, {}, -1});
    std::vector<std::vector<cairo_glyph_t>> freshGlyphs, manyGlyphs;
    // (A profiler's run of other cases does without them.)
    for (size_t f = 0; f < fresh.sets() && (only.empty() || only.find("cairo glyphs") != std::string::npos); ++f)
        freshGlyphs.push_back(cairo.layOut(fresh.frame(long(f))));
    for (size_t f = 0; f < many.sets() && (only.empty() || only.find("cairo glyphs") != std::string::npos); ++f)
        manyGlyphs.push_back(cairo.layOut(many.frame(long(f))));
    long cairoGlyphsDrawn = 0, cairoManyDrawn = 0, cairoManyGlyphsDrawn = 0;
    cases.push_back({"labels, new each frame, cairo glyphs", "labels, new each frame", "cairo glyphs", [&] {
                         const std::vector<cairo_glyph_t>& set =
                             freshGlyphs[size_t(cairoGlyphsDrawn++) % freshGlyphs.size()];
                         cairo.frame([&](cairo_t* cr) {
                             for (size_t i = 0; i + 8 <= set.size(); i += 8)
                                 cairo_show_glyphs(cr, set.data() + i, 8);
                         });
                     }, {}, -1});
    cases.push_back({"100k labels new each frame, cairo", "100k labels new each frame", "cairo", [&] {
                         const std::vector<Label>& set = many.frame(cairoManyDrawn++);
                         cairo.frame([&](cairo_t* cr) {
                             for (const Label& l : set) {
                                 cairo_move_to(cr, l.x, l.y);
                                 cairo_show_text(cr, l.text);
                             }
                         });
                     }, {}, -1});
    cases.push_back({"100k labels new each frame, cairo glyphs", "100k labels new each frame", "cairo glyphs", [&] {
                         const std::vector<cairo_glyph_t>& set =
                             manyGlyphs[size_t(cairoManyGlyphsDrawn++) % manyGlyphs.size()];
                         cairo.frame([&](cairo_t* cr) {
                             for (size_t i = 0; i + 8 <= set.size(); i += 8)
                                 cairo_show_glyphs(cr, set.data() + i, 8);
                         });
                     }, {}, -1});
    for (const int degrees : {90, 45}) {
        const std::string group = "labels turned " + std::to_string(degrees);
        cases.push_back({group + ", cairo", group, "cairo", [&, degrees] {
                             cairo.frame([&](cairo_t* cr) {
                                 for (const Label& l : turned) {
                                     cairo_save(cr);
                                     cairo_move_to(cr, l.x, l.y);
                                     cairo_rotate(cr, -degrees * 3.14159265358979 / 180);
                                     cairo_show_text(cr, l.text);
                                     cairo_restore(cr);
                                 }
                             });
                         }, {}, -1});
    }
    // What a frame costs with nothing drawn: the floor under every case.
    cases.push_back({"empty frame, renderer", "empty frame, renderer", "renderer",
                     [&core] { core.timedFrame(false, [](CRendererOgl*) {}); }, {}, -1});
    cases.push_back({"empty frame, cairo", "empty frame", "cairo", [&] { cairo.frame([](cairo_t*) {}); }, {}, -1});
    cases.push_back({"paragraph, cairo", "paragraph", "cairo", [&] {
                         cairo.frame([&](cairo_t* cr) {
                             cairo_move_to(cr, 2, 400);
                             cairo_show_text(cr, text.c_str());
                         });
                     }, {}, -1});
    double cairoSize = kHeightPixels;
    cases.push_back({"first activation, cairo", "first activation", "cairo", [&] {
                         cairoSize += 1.0 / 64;
                         cairo.select(cairoSize);
                         cairo.frame([&](cairo_t* cr) {
                             cairo_move_to(cr, 2, 400);
                             cairo_show_text(cr, glyphs.c_str());
                         });
                         cairo.select(kHeightPixels);
                     }, {}, -1});

    if (!only.empty()) {
        for (Case& c : cases)
            if ((c.name + ", " + c.way).find(only) != std::string::npos)
                for (int i = 0; i < profileFrames; ++i)
                    c.run();
        return 0;
    }

    // The warm-up run brings the fonts' first glyphs, the driver's first draws, cairo's glyph cache.
    timeShuffledRounds(cases, kRounds, 20261218u, 1e3);

    printf("Frame %dx%d: clear, draw, present, read back; %d rounds, every case once a round, shuffled\n\n", kWidth,
           kHeight, kRounds);
    printf("| %-44s | %-14s | %9s | %-15s | %8s | %9s | %11s | %9s |\n", "case", "way", "median ms", "spread ms",
           "vs cairo", "vs glyphs", "vs designed", "differing");
    printf("|----------------------------------------------|----------------|-----------|-----------------|----------|---"
           "--------|-------------|-----------|\n");
    for (const Case& c : cases) {
        const std::string cairoGroup = c.name.substr(0, c.name.rfind(','));
        const auto ratioTo = [&](const char* way) {
            const auto other = std::find_if(cases.begin(), cases.end(), [&](const Case& o) {
                return o.way == way && o.group == cairoGroup;
            });
            char text[24] = "";
            if (other != cases.end())
                snprintf(text, sizeof text, "%.2fx", spreadOf(c.times).median / spreadOf(other->times).median);
            return std::string(text);
        };
        const auto designed = std::find_if(cases.begin(), cases.end(), [&](const Case& other) {
            return other.way == "designed calls" && other.group == c.group;
        });
        const BenchSpread spread = spreadOf(c.times);
        char vsDesigned[24] = "", differing[24] = "";
        if (c.way == "renderer" && designed != cases.end())
            snprintf(vsDesigned, sizeof vsDesigned, "%.2fx", spreadOf(designed->times).median / spread.median);
        if (c.differing >= 0)
            snprintf(differing, sizeof differing, "%ld", c.differing);
        printf("| %-44s | %-14s | %9.2f | %6.1f - %-6.1f | %8s | %9s | %11s | %9s |\n", c.name.c_str(), c.way.c_str(),
               spread.median, spread.fastest, spread.slowest, ratioTo("cairo").c_str(), ratioTo("cairo glyphs").c_str(),
               vsDesigned, differing);
    }
    return 0;
}

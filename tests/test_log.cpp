// The log: record format, level mask, truncation, the debugger-output sink (standard error) and
// the log file below the temporary folder.
#define KEL_LOG_SOURCE "tests\\test_log"
#include "KelLog.h"
#include "StderrCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the record's date and time "MM-DD-YYYY hh:mm:ss.ms" (milliseconds with two or three
// digits) at `at`, checking each field's range; returns the position behind it or npos.
size_t skipDateTime(const std::string& text, size_t at)
{
    // One row per field. `after` is the character that must follow the digits; '\0' means nothing
    // is required there, which marks the last field.
    struct Field {
        int minDigits, maxDigits, low, high;
        char after;
    };
    // Seconds run to 60, which leaves room for a leap second. Each range is checked by itself, so
    // a day of 31 passes in any month.
    const Field fields[] = {{2, 2, 1, 12, '-'}, {2, 2, 1, 31, '-'}, {4, 4, 0, 9999, ' '}, {2, 2, 0, 23, ':'},
                            {2, 2, 0, 59, ':'}, {2, 2, 0, 60, '.'},   {2, 3, 0, 999, '\0'}};
    for (const Field& field : fields) {
        int value = 0;
        int digits = 0;
        // Takes digits greedily up to the field's maximum, so "123" gives milliseconds 123 and
        // "45]" stops at 45 with `at` on the bracket. Text that ends early stops the loop too and
        // then fails the digit count below.
        while (digits < field.maxDigits && at < text.size() && isdigit(static_cast<unsigned char>(text[at]))) {
            value = value * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits < field.minDigits || value < field.low || value > field.high)
            return std::string::npos;
        if (field.after != '\0') {
            if (at >= text.size() || text[at] != field.after)
                return std::string::npos;
            ++at;
        }
    }
    return at;
}

// Whether `text` is `pattern` with each '@' standing for a record's date and time.
bool matchesRecord(const std::string& text, const std::string& pattern)
{
    size_t at = 0;
    size_t from = 0;
    // Each round matches the literal text up to the next '@' and then one date and time. For
    // "k[@][7] a" the first round compares "k[", skips the date, and the second compares "][7] a"
    // and finds no further mark.
    for (;;) {
        const size_t mark = pattern.find('@', from);
        const std::string literal = pattern.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
        // `at` never passes the end of the text here, which matters because compare throws for a
        // start position beyond it. Text shorter than the literal simply compares unequal.
        if (text.compare(at, literal.size(), literal) != 0)
            return false;
        at += literal.size();
        // The last literal has to end exactly where the text ends, so an extra record or a stray
        // newline makes the match fail.
        if (mark == std::string::npos)
            return at == text.size();
        at = skipDateTime(text, at);
        if (at == std::string::npos)
            return false;
        from = mark + 1;
    }
}

// One call into the log and the record it must give. The line number 412 and the message argument
// 5 are the same for all cases and are fixed in the test's loop.
struct RecordCase {
    const char* label;
    int mask;
    int level;
    bool withId; // the entry point with a renderer id
    // Not used when `withId` is false.
    int rendererId;
    const char* source;
    const char* function;
    const char* expected; // the whole record, "@" standing for its date and time; empty: none written
};

// A record is written when level and mask share a bit: 0x70 with mask 0x10 shares 0x10 and
// appears, 0x60 with mask 1 shares nothing and does not. The leading letter depends on the level
// alone: 0x21 has bit 1 set and gives 'e', although mask 0x20 let it through by its other bit.
const RecordCase kRecordCases[] = {
    {"entry trace of renderer 7", 0x60, 96, true, 7, "kelrenderogl", "CRendererOgl::beginRendering",
     "k[@][7] kelrenderogl:412:beginRendering <---> n=5\n"},
    {"error with mask 1", 1, 1, true, 7, "kelrenderogl", "CRendererOgl::_enter",
     "e[@][7] kelrenderogl:412:_enter <---> n=5\n"},
    {"trace skipped by mask 1", 1, 0x60, true, 7, "kelrenderogl", "CRendererOgl::beginRendering", ""},
    {"id -1 drops the id field", 0x60, 96, true, -1, "kelrenderogl3d", "CRenderer3D::begin3D",
     "k[@] kelrenderogl3d:412:begin3D <---> n=5\n"},
    {"entry point without id", 0x60, 96, false, 0, "KelDisplayListFont", "KelDisplayListFont::render",
     "k[@] KelDisplayListFont:412:render <---> n=5\n"},
    {"error bit of the level marks e whatever the mask", 0x20, 0x21, true, 3, "kelrenderogl", "CRendererOgl::f",
     "e[@][3] kelrenderogl:412:f <---> n=5\n"},
    {"any shared bit of a combined level", 0x10, 0x70, true, 0, "kelrenderogl", "CRendererOgl::endPrinting",
     "k[@][0] kelrenderogl:412:endPrinting <---> n=5\n"},
    {"names without separators appear whole", 0x60, 96, true, 2, "common/KelGraphicsPath", "freeFunction",
     "k[@][2] common/KelGraphicsPath:412:freeFunction <---> n=5\n"},
    {"source cut after the last backslash, function after the first ::", 0x60, 96, true, 2,
     "c:\\build\\controls\\kelrenderogl", "outer::CInner::method",
     "k[@][2] kelrenderogl:412:CInner::method <---> n=5\n"},
};

TEST(Log, RecordsOnTheDebuggerOutput)
{
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.label);
        kellog::setMask(c.mask);
        StderrCapture capture;
        if (c.withId)
            kellog::write(c.level, c.source, 412, c.function, c.rendererId, "<---> n=%d\n", 5);
        else
            kellog::writeNoId(c.level, c.source, 412, c.function, "<---> n=%d\n", 5);
        // The capture ends before the comparison, so each case sees just its own record.
        const std::string record = capture.finish();
        if (c.expected[0] == '\0')
            EXPECT_EQ(record, "");
        else
            EXPECT_TRUE(matchesRecord(record, c.expected)) << record;
    }
}

// No mask is set here on purpose: the test checks the state a process starts with, so it needs a
// process in which no earlier setMask left a mask behind.
TEST(Log, InitialMaskWritesNothingAnywhere)
{
    TempFolder temp;
    // With the folder in place, a missing log file can be put down to the mask and not to the
    // missing folder.
    fs::create_directories(temp.logFolder());
    StderrCapture capture;
    // Single bits, the combined trace level, all bits but the sign, and all bits: -1 would share a
    // bit with any mask other than 0.
    for (int level : {1, 8, 16, 32, 64, 96, 0x7FFFFFFF, -1}) {
        kellog::write(level, "kelrenderogl", 1, "CRendererOgl::f", 1, "x\n");
        kellog::writeNoId(level, "kelrenderogl", 1, "CRendererOgl::f", "x\n");
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(fs::exists(temp.logFile()));
    EXPECT_EQ(kellog::filePath(), std::string());
}

TEST(Log, LongMessagesAreCutAtTheBuffer)
{
    const std::string longText(10000, 'x');
    kellog::setMask(0x60);
    StderrCapture capture;
    kellog::write(96, "kelrenderogl", 9, "CRendererOgl::text", 1, "%s\n", longText.c_str());
    std::string record = capture.finish();
    // The limit covers header and message together, so the newline at the end of the format is
    // lost as well.
    ASSERT_EQ(record.size(), 6143u);
    const std::string header = "k[@][1] kelrenderogl:9:text ";
    // The header's length varies with the two or three digits of the milliseconds, so the number
    // of x is worked out from where the message starts. With three digits the header takes 50
    // characters, " x" is found at 49, and 6143 - 49 - 1 = 6093 x remain.
    EXPECT_TRUE(matchesRecord(record, header + std::string(6143 - record.find(" x") - 1, 'x'))) << record.substr(0, 80);

    // A header longer than the buffer leaves no room for the message but stays in bounds.
    const std::string longSource(7000, 's');
    StderrCapture second;
    kellog::writeNoId(96, longSource.c_str(), 9, "CRendererOgl::text", "message\n");
    record = second.finish();
    ASSERT_EQ(record.size(), 6143u);
    EXPECT_EQ(record.find("message"), std::string::npos);
}

TEST(Log, NegativeMaskWritesBareMessagesIntoTheLogFile)
{
    TempFolder temp;
    fs::create_directories(temp.logFolder());
    // The sign bit makes the mask negative and selects the file; the remaining bits 0x60 still
    // choose the levels.
    kellog::setMask(static_cast<int>(0x80000060u));
    EXPECT_EQ(fs::path(kellog::filePath()), temp.logFile());

    StderrCapture capture;
    kellog::write(96, "kelrenderogl", 1, "CRendererOgl::beginRendering", 7, "<---> x=%d\n", 3);
    // Level 1 shares no bit with the mask, so this message must be missing from both the file and
    // standard error.
    kellog::write(1, "kelrenderogl", 1, "CRendererOgl::beginRendering", 7, "ERROR: skipped by the mask\n");
    kellog::writeNoId(32, "common/KelGraphicsPath", 2, "CKelGraphicsPath::clear", "<--->\n");
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(readFile(temp.logFile()), "<---> x=3\n<--->\n");
    // Only the owner may read or write the file. Masking with perms::all leaves the special mode
    // bits out of the comparison.
    EXPECT_EQ(fs::status(temp.logFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The file is appended to, and a message is cut at the whole buffer.
    const std::string longText(7000, 'y');
    // Without a header in front, the message gets all 6143 characters. The format has no newline,
    // and none is added.
    kellog::write(64, "kelrenderogl", 1, "CRendererOgl::text", 7, "%s", longText.c_str());
    EXPECT_EQ(readFile(temp.logFile()), "<---> x=3\n<--->\n" + std::string(6143, 'y'));
}

TEST(Log, LogFilePathIgnoresATrailingSeparator)
{
    TempFolder temp;
    // Set before setMask, so that the path built for the negative mask sees the trailing slash;
    // the expected path has a single slash at the join.
    setenv("TMPDIR", (temp.path().string() + "/").c_str(), 1);
    kellog::setMask(static_cast<int>(0x80000001u));
    EXPECT_EQ(std::string(kellog::filePath()), temp.path().string() + "/Karvelund/log/kelgraph.log");
    // A positive mask keeps the path.
    kellog::setMask(1);
    EXPECT_EQ(std::string(kellog::filePath()), temp.path().string() + "/Karvelund/log/kelgraph.log");
}

TEST(Log, MissingLogFolderWritesNothingAndCreatesNothing)
{
    TempFolder temp;
    kellog::setMask(static_cast<int>(0x80000060u));
    StderrCapture capture;
    kellog::write(96, "kelrenderogl", 1, "CRendererOgl::beginRendering", 7, "<--->\n");
    EXPECT_EQ(capture.finish(), "");
    // An empty folder shows that neither the log folder nor the file was made. The record is
    // dropped and not diverted to standard error.
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(Log, SymbolicLinkInPlaceOfTheLogFileIsNotFollowed)
{
    TempFolder temp;
    fs::create_directories(temp.logFolder());
    const fs::path existing = temp.path() / "existing.txt";
    std::ofstream(existing) << "keep\n";
    const fs::path missing = temp.path() / "missing.txt";
    kellog::setMask(static_cast<int>(0x80000060u));
    // The two targets catch different failures: appending through the link would change the
    // existing file, and opening a dangling link for creation would make the missing one.
    for (const fs::path& target : {existing, missing}) {
        SCOPED_TRACE(target.string());
        // Removes the link of the previous round, not its target; in the first round there is
        // nothing to remove, which is no error.
        fs::remove(temp.logFile());
        fs::create_symlink(target, temp.logFile());
        kellog::write(96, "kelrenderogl", 1, "CRendererOgl::beginRendering", 7, "<--->\n");
        // symlink_status looks at the link itself, where status would follow it. The link must
        // also still be there, not replaced by a regular file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temp.logFile())));
    }
    EXPECT_EQ(readFile(existing), "keep\n");
    EXPECT_FALSE(fs::exists(missing));
}

TEST(Log, WithoutATemporaryFolderFileRecordsGoBareToTheDebuggerOutput)
{
    TempFolder temp;
    // Longer than the room the log gives the temporary folder's path.
    setenv("TMPDIR", ("/" + std::string(300, 'd')).c_str(), 1);
    kellog::setMask(static_cast<int>(0x80000060u));
    // An empty path is how the log shows that it has no file to write to, even though the mask is
    // negative.
    EXPECT_EQ(kellog::filePath(), std::string());
    StderrCapture capture;
    kellog::write(96, "kelrenderogl", 1, "CRendererOgl::beginRendering", 7, "<--->\n");
    EXPECT_EQ(capture.finish(), "<--->\n");
}

} // namespace

// Outside the anonymous namespace, as the renderer's classes are.
struct CTracedObject {
    virtual ~CTracedObject() = default;
    // Returns the line of the KEL_LOG call, which the test compares with the record. This relies
    // on the layout: the two macro calls and the return must stay on consecutive lines, with
    // nothing put between them, since the test also expects the second record at the returned line
    // plus one.
    virtual int traced(int rendererId, int x)
    {
        KEL_LOG(kellog::kTrace, rendererId, "<---> x=%d\n", x);
        KEL_LOG_NOID(kellog::kError, "ERROR: %s\n", "no context");
        return __LINE__ - 2;
    }
};

namespace {

// Traces from the kinds of function the module writes records from: each record shows the
// function's own name, without class, namespace, template arguments or parameters.
namespace tracedkinds {
struct CKinds {
    CKinds() { KEL_LOG_NOID(kellog::kTrace, "x\n"); }
    ~CKinds() { KEL_LOG_NOID(kellog::kTrace, "x\n"); }
    int constMember(const char*, int) const
    {
        KEL_LOG_NOID(kellog::kTrace, "x\n");
        return 0;
    }
    static void staticMember() { KEL_LOG_NOID(kellog::kTrace, "x\n"); }
    // The name itself contains parentheses, so cutting the parameters at the first '(' would lose
    // part of it.
    bool operator()(int) const
    {
        KEL_LOG_NOID(kellog::kTrace, "x\n");
        return true;
    }
};
// Here a class template's arguments and a return type that depends on T surround the name.
template <typename T> struct KelCache {
    T find(int) const
    {
        KEL_LOG_NOID(kellog::kTrace, "x\n");
        return T();
    }
};
// The parameter type brings its own "::", commas and nested angle brackets, none of which may
// reach the record.
void freeFunction(std::vector<std::pair<int, int>>) { KEL_LOG_NOID(kellog::kTrace, "x\n"); }
} // namespace tracedkinds

TEST(Log, RecordsNameTheFunctionAlone)
{
    kellog::setMask(0x60);
    StderrCapture capture;
    {
        // The enclosing block ends the object's life before the capture is finished, so the
        // destructor's record is included and comes last.
        tracedkinds::CKinds kinds;
        kinds.constMember("", 1);
        tracedkinds::CKinds::staticMember();
        kinds(3);
        tracedkinds::KelCache<int>().find(2);
        tracedkinds::freeFunction({});
    }
    const std::string records = capture.finish();
    kellog::setMask(0);
    std::string names;
    // The search text is 10 characters long, so `at + 10` is the start of the line number. The
    // name runs from behind the next colon to the next space: " test_log:12:find x" yields "find".
    for (size_t at = records.find(" test_log:"); at != std::string::npos; at = records.find(" test_log:", at + 1)) {
        const size_t from = records.find(':', at + 10) + 1;
        names += records.substr(from, records.find(' ', from) - from) + ",";
    }
    EXPECT_EQ("CKinds,constMember,staticMember,operator(),find,freeFunction,~CKinds,", names) << records;
}

TEST(Log, MacrosFillFileLineAndMethod)
{
    // Lets both records through: bit 1 for the error and 0x60 for the trace.
    kellog::setMask(0x61);
    StderrCapture capture;
    CTracedObject object;
    const int line = object.traced(4, 11);
    const std::string records = capture.finish();
    // Both records are matched as one text, which also checks their order. The source shows as
    // "test_log" because KEL_LOG_SOURCE is cut after its backslash.
    const std::string expected = "k[@][4] test_log:" + std::to_string(line) + ":traced <---> x=11\ne[@] test_log:" +
                                 std::to_string(line + 1) + ":traced ERROR: no context\n";
    EXPECT_TRUE(matchesRecord(records, expected)) << records;
}

} // namespace

// KEL_ERRORS_TO_STDERR=1 lets a host's user see why a call failed without the host setting a
// mask: error records reach standard error, other records keep to what the mask says.
TEST(Log, EnvironmentSendsErrorRecordsToStandardError)
{
    TempFolder temp;
    fs::create_directories(temp.logFolder());
    setenv("KEL_ERRORS_TO_STDERR", "1", 1);
    // `errorsSeen` is all that standard error must hold, including the trace under mask 0x60. The
    // row with the file mask has to stay last: the log file remains in the folder, and rows after
    // it that expect no file would fail.
    const struct {
        int mask;
        std::string errorsSeen, fileHolds;
    } cases[] = {
        {0, "e[@][4] kelrenderogl:7:beginRendering ERROR: no context\n", ""},
        {0x60, "e[@][4] kelrenderogl:7:beginRendering ERROR: no context\nk[@][4] kelrenderogl:7:beginRendering <--->\n", ""},
        // The host's file sink keeps the records it asked for; the forced one goes to standard error.
        {static_cast<int>(0x80000060u), "e[@][4] kelrenderogl:7:beginRendering ERROR: no context\n", "<--->\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        kellog::setMask(c.mask);
        StderrCapture capture;
        // Level 1 shares no bit with any of the three masks, so only the environment variable can
        // bring this record out. It keeps its header even while the file receives bare messages.
        kellog::write(1, "kelrenderogl", 7, "CRendererOgl::beginRendering", 4, "ERROR: no context\n");
        kellog::write(96, "kelrenderogl", 7, "CRendererOgl::beginRendering", 4, "<--->\n");
        const std::string seen = capture.finish();
        EXPECT_TRUE(matchesRecord(seen, c.errorsSeen)) << seen;
        // A file that was never created counts as holding nothing.
        if (fs::exists(temp.logFile()))
            EXPECT_EQ(readFile(temp.logFile()), c.fileHolds);
        else
            EXPECT_EQ(c.fileHolds, "");
    }
    // The value "0" turns the forcing off, so the variable being set is not enough; with mask 0
    // the same error now stays silent.
    setenv("KEL_ERRORS_TO_STDERR", "0", 1);
    kellog::setMask(0);
    StderrCapture capture;
    kellog::write(1, "kelrenderogl", 7, "CRendererOgl::beginRendering", 4, "ERROR: no context\n");
    EXPECT_EQ(capture.finish(), "");
}

// Loading skin files: every fault is found by LoadSkin, reported with the
// file and the entry or manifest key at fault, and none crashes.
#include "skin/skin.h"
#include "skin_files.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace skintest;

namespace {

// Gives the good skin with one piece of its manifest changed. The manifest is the first entry, and
// the replacement takes place at every match. The check on from matters: if the text were not
// found, the case would load an intact skin and its failure would point to the wrong cause.
Entries withManifest(const char *from, const char *to) {
    Entries e = testSkin();
    QByteArray &m = e[0].second;
    EXPECT_TRUE(m.contains(from)) << from;
    m.replace(from, to);
    return e;
}

// Takes the entries by value, so the caller's list is left as it was.
Entries plus(Entries e, const QString &name, const QByteArray &bytes) {
    e.emplace_back(name, bytes);
    return e;
}

// One way to spoil a skin. name becomes part of the test's name and so must be unique and made of
// letters, digits or underscores; make puts the file at the given path, or leaves it missing;
// number is the error expected, and each string in mentions must occur in its text.
struct Broken {
    const char *name;
    std::function<void(const QString &path)> make;
    int number;
    std::vector<const char *> mentions;
};

// A function of its own because ASSERT_TRUE needs one that returns void. On failure it leaves only
// this function, not the maker that called it.
void zipOf(const QString &path, const Entries &e) { ASSERT_TRUE(writeZip(path, e)); }

// The makers run inside the tests, not when the table is built. A file that is not there gives 53
// and each fault in a file's contents gives 321.
const Broken brokenSkins[] = {
    {"MissingFile", [](const QString &) {}, 53, {"File not found", "broken.data"}},
    {"NotAnArchive",
     [](const QString &p) {
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         f.write("this is a text file, not a skin\n");
     },
     321, {"broken.data", "not a readable skin archive"}},
    {"TruncatedArchive",
     [](const QString &p) {
         zipOf(p, testSkin());
         const QByteArray all = readFile(p);
         QFile f(p);
         f.open(QIODevice::WriteOnly | QIODevice::Truncate);
         // A zip archive keeps its directory at the end, so the first half alone has lost it.
         f.write(all.left(all.size() / 2));
     },
     321, {"broken.data", "not a readable skin archive"}},
    {"EmptyFile", [](const QString &p) { QFile f(p); f.open(QIODevice::WriteOnly); }, 321,
     {"broken.data", "no entry 'skin.json'"}},
    {"NoManifest", [](const QString &p) { zipOf(p, {testSkin()[1]}); }, 321, {"no entry 'skin.json'"}},
    {"BadJson",
     [](const QString &p) { zipOf(p, {{"skin.json", "{\"format\": 1,\n  \"objects\": {\"a\": [}"}}); },
     321, {"broken.data", "skin.json line 2, column"}},
    {"ManifestNotAnObject", [](const QString &p) { zipOf(p, {{"skin.json", "[1, 2]"}}); }, 321,
     {"must be a JSON object"}},
    {"WrongFormat", [](const QString &p) { zipOf(p, withManifest("\"format\": 1", "\"format\": 7")); }, 321,
     {"format", "format 1"}},
    {"UnknownKey",
     [](const QString &p) { zipOf(p, withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"colour\": \"#c0c0c0\"}")); },
     321, {"objects.Frame.background", "unknown key 'colour'"}},
    {"BadColour",
     [](const QString &p) { zipOf(p, withManifest("\"#c0c0c0\"", "\"grey\"")); }, 321,
     {"objects.Frame.background.color", "'grey' is not a colour"}},
    {"WrongValueType",
     [](const QString &p) { zipOf(p, withManifest("\"margins\": [4, 24, 4, 4]", "\"margins\": \"4\"")); }, 321,
     {"objects.MainForm.frame.margins", "expected a list, found a string"}},
    {"MissingImage",
     [](const QString &p) { zipOf(p, withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"image\": \"nothere.png\"}")); },
     321, {"no entry 'nothere.png'", "objects.Frame.background.image"}},
    {"NotAPng",
     [](const QString &p) {
         // The entry exists and is called .png, so only its contents can give it away.
         zipOf(p, plus(withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"image\": \"bad.png\"}"),
                       "bad.png", "GIF89a not a png at all"));
     },
     321, {"entry 'bad.png'", "objects.Frame.background.image", "not a PNG image"}},
    {"UndecodableImage",
     [](const QString &p) {
         // The cut takes the closing IEND chunk, 12 bytes, and 8 bytes before it. The header is
         // still whole, so the fault shows only when the picture is decoded.
         const QByteArray whole = png(QSize(64, 64), Qt::red);
         zipOf(p, plus(withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"image\": \"cut.png\"}"),
                       "cut.png", whole.left(whole.size() - 20)));
     },
     321, {"entry 'cut.png'", "cannot be decoded"}},
    {"HugeImageDimensions",
     [](const QString &p) {
         // Only a header, claiming 60000 x 60000 = 3,600,000,000 pixels. The message must quote
         // that size, so it is judged from the header and not by decoding pixels that are not
         // there.
         zipOf(p, plus(withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"image\": \"huge.png\"}"),
                       "huge.png", pngHeaderOnly(60000, 60000)));
     },
     321, {"entry 'huge.png'", "60000x60000"}},
    {"TooManyPixels",
     [](const QString &p) {
         // The sides are far shorter than in the case before, but the product is still 16,777,216
         // pixels.
         zipOf(p, plus(withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"image\": \"wide.png\"}"),
                       "wide.png", pngHeaderOnly(4096, 4096)));
     },
     321, {"entry 'wide.png'", "4096x4096"}},
    {"EntryEscapingTheArchive", [](const QString &p) { zipOf(p, plus(testSkin(), "../evil.png", "x")); }, 321,
     {"entry '../evil.png'", "leaves the archive"}},
    {"AbsoluteEntryName", [](const QString &p) { zipOf(p, plus(testSkin(), "/tmp/evil.png", "x")); }, 321,
     {"entry '/tmp/evil.png'", "leaves the archive"}},
    {"ImageNameEscapingTheArchive",
     [](const QString &p) { zipOf(p, withManifest("\"background\": {\"color\": \"#c0c0c0\"}", "\"background\": {\"image\": \"a/../../x.png\"}")); },
     321, {"objects.Frame.background.image", "'a/../../x.png' is not a name inside the archive"}},
    {"OversizedEntry",
     [](const QString &p) { zipOf(p, plus(testSkin(), "big.bin", QByteArray(9 << 20, '\0'))); }, 321,
     {"entry 'big.bin'", "bytes uncompressed"}},
    {"TooManyEntries",
     [](const QString &p) {
         // The good skin has two entries, so 300 more make the 302 named in the message.
         Entries e = testSkin();
         for (int i = 0; i < 300; ++i)
             e.emplace_back(QStringLiteral("pad/%1.txt").arg(i), "x");
         zipOf(p, e);
     },
     321, {"302 entries", "at most 256"}},
    {"TrackOnUnknownLayer",
     [](const QString &p) { zipOf(p, withManifest("{\"layer\": \"s\", \"frame\": 1}", "{\"layer\": \"nope\", \"frame\": 1}")); },
     321, {"objects.Button.animations.Back.tracks[0].layer", "no layer 'nope'"}},
    {"FrameOutsideTheStrip",
     [](const QString &p) { zipOf(p, withManifest("{\"layer\": \"s\", \"frame\": 1}", "{\"layer\": \"s\", \"frame\": 3}")); },
     321, {"objects.Button.animations.Back.tracks[0].frame", "outside 0 to 2"}},
    {"KindOfAnotherType",
     [](const QString &p) { zipOf(p, withManifest("\"button\": \"Button\"", "\"button\": \"Frame\"")); }, 321,
     {"kinds.button", "not of type 'button'"}},
    {"SlicesLargerThanTheImage",
     [](const QString &p) {
         // Two opposite slices of 8 need 16 pixels, while strip.png is 12 wide.
         zipOf(p, withManifest("\"background\": {\"color\": \"#c0c0c0\"}",
                               "\"background\": {\"image\": \"strip.png\", \"slices\": [8, 1, 8, 1]}"));
     },
     321, {"objects.Frame.background.slices", "larger than the 12x4 image"}},
    {"NamesDifferingOnlyInCase",
     [](const QString &p) { zipOf(p, withManifest("\"DFrame\":", "\"frame\":")); }, 321,
     {"another object has this name"}},
};

// GoogleTest finds this overload by the argument's type and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Broken &b, std::ostream *os) { *os << b.name; }

class BrokenSkin : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenSkin, FailsAtLoadWithAClearError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.data"));
    // Runs before the load, and for "MissingFile" does nothing, so the path stays empty.
    GetParam().make(path);
    skin::Skin skin;
    try {
        skin.LoadSkin(path);
        FAIL() << "LoadSkin accepted the skin";
    } catch (const forms::RuntimeError &e) {
        EXPECT_EQ(e.number(), GetParam().number) << qPrintable(e.text());
        // All strings are checked even when one is missing, and each failure prints the full
        // message.
        for (const char *m : GetParam().mentions)
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(m))) << "'" << m << "' missing from: " << qPrintable(e.text());
    }
}

// Makes one test of each table row and names it after the row, so a single case can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Table, BrokenSkin, ::testing::ValuesIn(brokenSkins),
                         [](const ::testing::TestParamInfo<Broken> &i) { return std::string(i.param.name); });

TEST(LoadSkin, AcceptsAGoodSkin) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("good.data"));
    ASSERT_TRUE(writeZip(path, testSkin()));
    skin::Skin skin;
    EXPECT_NO_THROW(skin.LoadSkin(path));
}

TEST(LoadSkin, LooksForABareNameInTheWorkingDirectory) {
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(writeZip(dir.filePath(QStringLiteral("Here.data")), testSkin()));
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow. The checks between are EXPECTs, which go on after a failure and so reach
    // that line.
    const QString before = QDir::currentPath();
    skin::Skin skin;
    QDir::setCurrent(dir.path());
    EXPECT_NO_THROW(skin.LoadSkin(QStringLiteral("Here.data")));
    QDir::setCurrent(elsewhere.path());
    // The name loaded a moment ago but must fail here: it is looked up in the directory that is
    // current at the time of the call.
    EXPECT_THROW(skin.LoadSkin(QStringLiteral("Here.data")), forms::RuntimeError);
    QDir::setCurrent(before);
}

TEST(LoadSkin, AFailedLoadKeepsTheSkinLoadedBefore) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.data"));
    ASSERT_TRUE(writeZip(good, testSkin()));
    skin::Skin skin;
    skin.LoadSkin(good);
    // The failed load must leave the earlier skin whole, not half replaced or emptied.
    EXPECT_THROW(skin.LoadSkin(dir.filePath(QStringLiteral("missing.data"))), forms::RuntimeError);
    forms::Form form(QSize(100, 80));
    skin.ApplySkinByName(&form, QStringLiteral("MainForm"));
    // The margins are the real proof, because ApplySkinByName raises no error for a name it does
    // not know.
    EXPECT_EQ(form.frameMargins(), QMargins(4, 24, 4, 4));
}

TEST(LoadSkin, APrefetchCountsOnlyForTheSameBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing.data"));
    ASSERT_TRUE(writeZip(path, testSkin()));
    // Static, so what it prepares is shared by Skin objects made later, such as the one below.
    skin::Skin::Prefetch(path);
    {
        // The inner block closes the file, so the new bytes are on disk before LoadSkin reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("no longer a skin\n");
    }
    skin::Skin skin;
    EXPECT_THROW(skin.LoadSkin(path), forms::RuntimeError) << "what was prefetched must not stand in for the file";

    // Prefetching a broken file does not throw, and its failure must not be held against the good
    // file written next.
    skin::Skin::Prefetch(path); // the broken file
    ASSERT_TRUE(writeZip(path, testSkin()));
    EXPECT_NO_THROW(skin.LoadSkin(path));
    // This time the file does not change in between, so the prefetched bytes match the ones
    // loaded.
    skin::Skin::Prefetch(path);
    EXPECT_NO_THROW(skin.LoadSkin(path));
}

} // namespace

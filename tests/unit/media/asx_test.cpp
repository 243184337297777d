// ASX playlists in the shapes servers really send.
#include "media/asx.h"
#include <QStringEncoder>
#include <gtest/gtest.h>

using media::asx::Item;
using media::asx::parse;
using media::asx::Sniff;
using media::asx::sniff;

namespace {

// Checks parse against a table of playlist bodies and sniff against a table of opening bytes, then
// probes the limits on size, entries and Refs with generated bodies. Expected lists are kept in a
// compact notation that items reads into Items and show writes back, so a comparison is between
// two plain texts. kBase stands for the address the playlist came from; it ends in a file name, so
// "../stream/one" drops both list.asx and live/ and resolves to /stream/one. No network is
// touched: the tests work on bytes held in memory.
const QUrl kBase(QStringLiteral("http://tv.example.net/live/list.asx"));

// Items written compactly: "a b | c" is one entry with Refs a and b, then one
// with c; an item starting with '>' is an EntryRef.
QList<Item> items(const QString &written) {
    QList<Item> out;
    // Empty parts are skipped, so an expected text of "" gives an empty list, not a list with one
    // Item that has no Refs.
    for (const QString &part : written.split(u'|', Qt::SkipEmptyParts)) {
        Item item;
        QString p = part.trimmed();
        if (p.startsWith(u'>')) {
            item.entryRef = true;
            // The mark must go before the split, or it would become part of the first address.
            p.remove(0, 1);
        }
        for (const QString &u : p.split(u' ', Qt::SkipEmptyParts))
            item.refs << QUrl(u);
        out << item;
    }
    return out;
}

QString show(const QList<Item> &list) {
    QStringList parts;
    for (const Item &i : list) {
        QStringList refs;
        for (const QUrl &u : i.refs)
            refs << u.toString();
        parts << (i.entryRef ? QStringLiteral(">") : QString()) + refs.join(u' ');
    }
    return parts.join(QStringLiteral(" | "));
}

struct ParseCase {
    const char *name;
    QByteArray body;
    const char *expected;
};

// Little-endian UTF-16 with the byte order mark in front. The zero bytes between ASCII letters
// survive because the result is a QByteArray with its own length, not a C string.
QByteArray utf16(const char *text) {
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return enc.encode(QString::fromUtf8(text));
}

// The names turn into test names with every character but letters and digits made an underscore,
// so two names must differ in more than punctuation. An expected text of "" means that no entry is
// left.
const ParseCase kParseCases[] = {
    {"plain", R"(<asx version="3.0"><entry><ref href="mms://a.example/one"/></entry></asx>)",
     "mms://a.example/one"},
    {"upper case", R"(<ASX VERSION="3.0"><ENTRY><TITLE>T</TITLE><REF HREF="mms://a.example/one" /></ENTRY></ASX>)",
     "mms://a.example/one"},
    {"mixed case, closed in another case",
     R"(<Asx Version="3.0"><Entry><Ref Href="mms://a.example/one"></REF></ENTRY></asx>)", "mms://a.example/one"},
    {"bare ampersands in text and address",
     R"(<asx><title>News & Views</title><entry><ref href="http://a.example/s?x=1&y=2"/></entry></asx>)",
     "http://a.example/s?x=1&y=2"},
    {"escaped ampersand", R"(<asx><entry><ref href="http://a.example/s?x=1&amp;y=2"/></entry></asx>)",
     "http://a.example/s?x=1&y=2"},
    {"entity XML lacks", R"(<asx><title>a&nbsp;b</title><entry><ref href="mms://a.example/x"/></entry></asx>)",
     "mms://a.example/x"},
    {"BOM, blank lines, declaration and comment",
     "\xEF\xBB\xBF\r\n\r\n<?xml version=\"1.0\"?>\r\n<!-- by the encoder -->\r\n"
     "<asx version=\"3.0\">\r\n<entry><ref href=\"mms://a.example/one\"/></entry>\r\n</asx>\r\n",
     "mms://a.example/one"},
    {"UTF-16 with BOM", utf16(R"(<ASX version="3.0"><Entry><Ref href="mms://a.example/u16"/></Entry></ASX>)"),
     "mms://a.example/u16"},
    {"commented-out Ref is not played",
     R"(<asx><entry><!-- <ref href="mms://old.example/x"/> --><ref href="mms://a.example/new"/></entry></asx>)",
     "mms://a.example/new"},
    {"entries and Refs keep their order",
     R"(<asx><entry><ref href="mms://a.example/1"/><ref href="mms://b.example/1"/></entry>
        <entry><ref href="http://c.example/2"/></entry></asx>)",
     "mms://a.example/1 mms://b.example/1 | http://c.example/2"},
    {"an entry without a Ref is dropped",
     R"(<asx><entry><title>intro</title></entry><entry><ref href="mms://a.example/x"/></entry></asx>)",
     "mms://a.example/x"},
    {"only network schemes are kept",
     R"x(<asx><entry><ref href="file:///etc/passwd"/><ref href="lavf://file:/etc/passwd"/>
        <ref href="memory://abc"/><ref href="edl://x"/><ref href="av://v4l2:/dev/video0"/>
        <ref href="javascript:alert(1)"/><ref href="smb://host/share"/><ref href="rtsp://a.example/r"/>
        <ref href="HTTPS://a.example/s"/><ref href="mmsh://a.example/h"/><ref href="MMST://a.example/t"/></entry></asx>)x",
     "rtsp://a.example/r https://a.example/s mmsh://a.example/h mmst://a.example/t"},
    {"an entry left with file: only is dropped",
     R"(<asx><entry><ref href="file:///dev/zero"/></entry><entry><ref href="mms://a.example/x"/></entry></asx>)",
     "mms://a.example/x"},
    {"relative address resolved against the playlist",
     R"(<asx><entry><ref href="../stream/one"/></entry></asx>)", "http://tv.example.net/stream/one"},
    {"EntryRef to another playlist",
     R"(<asx><entryref href="http://a.example/other.asx"/><entry><ref href="mms://a.example/x"/></entry></asx>)",
     ">http://a.example/other.asx | mms://a.example/x"},
    {"unquoted and single-quoted attributes",
     "<ASX version = 3.0><Entry><Ref href = mms://a.example/u /><Ref href='mms://a.example/q'/></Entry></ASX>",
     "mms://a.example/u mms://a.example/q"},
    {"Ref left open (fallback scan)",
     R"(<asx version="3.0"><entry><ref href="mms://a.example/open"></entry><entry><ref href="mms://a.example/2"></entry></asx>)",
     "mms://a.example/open | mms://a.example/2"},
    {"truncated playlist keeps what came before",
     R"(<asx><entry><ref href="mms://a.example/1"/></entry><entry><ref href="mms://a.exa)", "mms://a.example/1"},
    {"MoreInfo, Banner and Logo are not followed",
     R"(<asx><banner href="http://a.example/b.gif"/><entry><moreinfo href="http://a.example/web"/>
        <logo href="http://a.example/l.gif"/><ref href="mms://a.example/x"/></entry></asx>)",
     "mms://a.example/x"},
    {"entries inside repeat", R"(<asx><repeat count="2"><entry><ref href="mms://a.example/r"/></entry></repeat></asx>)",
     "mms://a.example/r"},
    {"white space around the address",
     "<asx><entry><ref href=\"  mms://a.example/x\r\n\"/></entry></asx>", "mms://a.example/x"},
    {"empty playlist", R"(<asx version="3.0"></asx>)", ""},
    {"nothing at all", "", ""},
    {"not XML at all", "\x01\x02<<<&&&>>>\xFF", ""},
};

class AsxParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AsxParse, KeepsTheEntriesAndTheirRefs) {
    const ParseCase &c = GetParam();
    // The expected text goes through items and show as well, so the spacing in the table and the
    // way QUrl spells an address cannot cause a difference.
    EXPECT_EQ(show(parse(c.body, kBase).items).toStdString(), show(items(QString::fromUtf8(c.expected))).toStdString())
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, AsxParse, ::testing::ValuesIn(kParseCases), [](const auto &info) {
    std::string n;
    // GoogleTest takes letters, digits and underscores in a test name, so "UTF-16 with BOM"
    // becomes UTF_16_with_BOM. The cast is needed because isalnum is undefined for negative char
    // values.
    for (const char *p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Builds 100 entries of 20 Refs, numbered by entry and Ref. Both caps must stay below these counts
// for the test to show anything; raise the loops along with the caps.
TEST(AsxLimits, EntriesAndRefsAreCapped) {
    QByteArray body = "<asx>";
    for (int i = 0; i < 100; ++i) {
        body += "<entry>";
        for (int j = 0; j < 20; ++j)
            body += QStringLiteral("<ref href=\"mms://a.example/%1/%2\"/>").arg(i).arg(j).toUtf8();
        body += "</entry>";
    }
    body += "</asx>";
    const auto list = parse(body, kBase).items;
    // An ASSERT, because first() and last() below need a list that is not empty.
    ASSERT_EQ(list.size(), media::asx::kMaxItems);
    EXPECT_EQ(list.first().refs.size(), media::asx::kMaxRefs);
    // The last entry kept is number kMaxItems - 1, counted from 0, and it still starts with its
    // Ref 0: the cap cuts the tail and leaves the order alone.
    EXPECT_EQ(list.last().refs.first(), QUrl(QStringLiteral("mms://a.example/%1/0").arg(media::asx::kMaxItems - 1)));
}

TEST(AsxLimits, OnlyTheFirstBytesAreRead) {
    QByteArray body = "<asx><entry><ref href=\"mms://a.example/first\"/></entry><!--";
    // The filler alone is kMaxSize bytes, so with the text before it the limit falls inside the
    // comment. The second entry lies wholly beyond it, while a parser that read everything would
    // see the comment close and return both entries.
    body += QByteArray(media::asx::kMaxSize, 'x');
    body += "--><entry><ref href=\"mms://a.example/late\"/></entry></asx>";
    EXPECT_EQ(show(parse(body, kBase).items), QStringLiteral("mms://a.example/first"));
}

// NeedMore is for a head that may still turn into a playlist: "<AS" can grow into "<asx", and an
// open comment may have the tag after it. "<asxml>" is a No because the tag's name goes on past
// asx.
struct SniffCase {
    QByteArray head;
    Sniff expected;
};

class AsxSniff : public ::testing::TestWithParam<SniffCase> {};

TEST_P(AsxSniff, TellsAPlaylistFromAStream) {
    EXPECT_EQ(sniff(GetParam().head), GetParam().expected) << GetParam().head.toStdString();
}

// No name generator is given, so GoogleTest numbers these cases by position; inserting one in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Heads, AsxSniff, ::testing::Values(
    SniffCase{"<asx version=\"3.0\">", Sniff::Yes},
    SniffCase{"<ASX>", Sniff::Yes},
    SniffCase{" \r\n\t<Asx\n", Sniff::Yes},
    SniffCase{"\xEF\xBB\xBF<asx/>", Sniff::Yes},
    SniffCase{"<?xml version=\"1.0\"?><!-- x --><asx>", Sniff::Yes},
    SniffCase{utf16("<asx version=\"3.0\">"), Sniff::Yes},
    SniffCase{"", Sniff::NeedMore},
    SniffCase{"  ", Sniff::NeedMore},
    SniffCase{"<a", Sniff::NeedMore},
    SniffCase{"<AS", Sniff::NeedMore},
    SniffCase{"<!-- not yet closed", Sniff::NeedMore},
    SniffCase{"<?xml version", Sniff::NeedMore},
    SniffCase{"<html><body>", Sniff::No},
    SniffCase{"<asxml>", Sniff::No},
    SniffCase{"[Reference]\r\nRef1=http://a/", Sniff::No},
    SniffCase{"ID3\x03\x00", Sniff::No},
    SniffCase{"\xFF\xFB\x90\x64", Sniff::No},
    SniffCase{QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), Sniff::No} // an ASF header
));

} // namespace

/*
 * Checks that a server list in a text file is turned into the right station addresses, and that a
 * faulty list is refused with an error that tells where the fault is. A good list, kServers, is
 * written to servers.conf in a temporary directory, Servers::read parses it into hosts, and
 * StationTable joins those hosts to its stations. The table tests get their data through table(),
 * while the Servers tests mostly alter a copy of the good list and look at the hosts or at the
 * RuntimeError thrown. No state is shared between tests but the constant list.
 */
#include "forms/runtime_error.h"
#include "player/stations.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "qt_print.h"
#include <gtest/gtest.h>

using namespace player;

namespace {

const char *kServers = "1 10.0.0.1\n2 10.0.0.2\n3 tv.example.net\n4 live.example.net\n"
                       "5 labbaik.example.org\n6 salaam.example.org\n7 10.0.0.7\n8 10.0.0.8\n"
                       "9 10.0.0.9\n10 10.0.0.10\n11 10.0.0.11\n";

// The file is flushed and closed when f goes out of scope, so the caller can read it as soon as it
// has the path. A second call with the same directory replaces the first text.
QString writeFile(const QTemporaryDir &dir, const QByteArray &text) {
    const QString path = dir.filePath(QStringLiteral("servers.conf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

// The directory and its file are deleted on return, after the table is built, so the tests use a
// table whose file is gone.
StationTable table() {
    QTemporaryDir dir;
    return StationTable(Servers::read(writeFile(dir, kServers)));
}

} // namespace

TEST(StationTable, AddressesAreBuiltFromSchemeHostPortAndPath) {
    const StationTable t = table();
    struct Case {
        GroupId g;
        int index;
        const char *address;
    } cases[] = {
        {GroupId::Radio, 1, "mms://10.0.0.1/sarasari"},
        {GroupId::Radio, 7, "mms://10.0.0.2/maarefeng"},
        {GroupId::Television, 1, "http://tv.example.net/tv1.asx"},
        {GroupId::Television, 6, "http://live.example.net/live/khabar.asx"},
        {GroupId::Television, 13, "http://salaam.example.org/SalaamTV-ISDN.ASX"},
        {GroupId::Television, 15, "mms://10.0.0.8/presslive"},
        {GroupId::Third, 2, "mms://10.0.0.10/eng"},
        {GroupId::Third, 3, "mms://10.0.0.10:8181/jom"},
        {GroupId::Third, 4, "mms://10.0.0.10:8181/rozeh"},
        {GroupId::Third, 7, "http://10.0.0.11/imamabbas"},
    };
    // The index counts from 1 within a group. Third 2 and 3 share server 10, but only the second
    // carries port 8181, so the port belongs to the station and not to the server.
    for (const Case &c : cases)
        EXPECT_EQ(t.entry(c.g, c.index).address, QLatin1String(c.address));

    EXPECT_EQ(t.group(GroupId::Radio).size(), 9u);
    EXPECT_EQ(t.group(GroupId::Television).size(), 15u);
    EXPECT_EQ(t.group(GroupId::Third).size(), 7u);
    int mms = 0, http = 0, asx = 0;
    // Holds the addresses in lower case; two that differ only in case would fall together and
    // leave fewer than 9 + 15 + 7 = 31.
    QSet<QString> folded;
    for (GroupId g : {GroupId::Radio, GroupId::Television, GroupId::Third})
        for (const StationEntry &e : t.group(g)) {
            mms += e.address.startsWith(QLatin1String("mms://"));
            http += e.address.startsWith(QLatin1String("http://"));
            asx += e.address.endsWith(QLatin1String(".asx"), Qt::CaseInsensitive);
            folded.insert(e.address.toLower());
            // Compares pointers, not texts: find must return the very entry that group holds,
            // which also shows that no earlier entry has the same address.
            EXPECT_EQ(t.find(e.address), &e);
        }
    EXPECT_EQ(mms, 15);
    EXPECT_EQ(http, 16);
    // Counted without regard to case because one address ends in ".ASX".
    EXPECT_EQ(asx, 13);
    EXPECT_EQ(folded.size(), 31) << "addresses must differ even without regard to case";
}

TEST(StationTable, LookupIsExactAndWhole) {
    const StationTable t = table();
    const char *none[] = {
        "",
        "http://salaam.example.org/SalaamTV-ISDN.asx", // case differs
        "MMS://10.0.0.1/sarasari",
        "mms://10.0.0.10/jom",                         // without its port
        "mms://10.0.0.1/sarasari ",
        "mms://10.0.0.1/quran.asx",
        "mms://10.0.0.2/maaref",                       // radio 6 is on server 1
    };
    for (const char *a : none)
        EXPECT_EQ(t.find(QLatin1String(a)), nullptr) << a;
    EXPECT_NE(t.find(QStringLiteral("mms://10.0.0.1/quran")), t.find(QStringLiteral("http://tv.example.net/quran.asx")));
    // One path begins like the other, so a lookup by prefix could confuse index 6 with index 7.
    EXPECT_EQ(t.find(QStringLiteral("mms://10.0.0.1/maaref"))->index, 6);
    EXPECT_EQ(t.find(QStringLiteral("mms://10.0.0.2/maarefeng"))->index, 7);
}

TEST(Servers, ShippedFileIsValid) {
    const Servers s = Servers::read(QStringLiteral(TOLMEK_DATA_BUILD_DIR "/servers.conf"));
    // host is indexed by server number, so 11 is the last one. Most of the check is that read did
    // not throw.
    EXPECT_FALSE(s.host[11].isEmpty());
}

TEST(Servers, BadFilesNameFileLineAndServer) {
    struct Case {
        const char *what;
        QByteArray text;
        const char *expect; // in the error text
    };
    const QByteArray good = kServers;
    auto replace = [&](const char *from, const char *to) { return QByteArray(good).replace(from, to); };
    const Case cases[] = {
        {"missing server", replace("7 10.0.0.7\n", ""), "server 7: no host is given"},
        {"repeated server", good + "3 other.example.net\n", "line 12, server 3: the server is already given on line 3"},
        {"name where an address belongs", replace("1 10.0.0.1", "1 radio.example.net"), "line 1, server 1: \"radio.example.net\" is not a dotted IPv4 address"},
        {"octet out of range", replace("2 10.0.0.2", "2 10.0.0.256"), "line 2, server 2"},
        {"leading zero", replace("2 10.0.0.2", "2 10.0.0.02"), "line 2, server 2"},
        {"address with a port", replace("9 10.0.0.9", "9 10.0.0.9:80"), "line 9, server 9"},
        {"address with a path", replace("10 10.0.0.10", "10 10.0.0.10/x"), "line 10, server 10"},
        {"address where a name belongs", replace("3 tv.example.net", "3 10.1.1.1"), "line 3, server 3: \"10.1.1.1\" is not a host name"},
        {"name with a user", replace("4 live.example.net", "4 me@live.example.net"), "line 4, server 4"},
        {"name with a scheme", replace("5 labbaik.example.org", "5 http://labbaik.example.org"), "line 5, server 5"},
        {"name with a space", replace("6 salaam.example.org", "6 salaam example.org"), "line 6, server 6: expected a server number and one host"},
        {"name with an underscore", replace("6 salaam.example.org", "6 sal_aam.example.org"), "line 6, server 6"},
        {"label ending in a hyphen", replace("6 salaam.example.org", "6 salaam-.example.org"), "line 6, server 6"},
        {"unknown server", good + "12 10.0.0.12\n", "line 12: \"12\" is not a server number from 1 to 11"},
        {"number missing", replace("8 10.0.0.8", "10.0.0.8"), "line 8: \"10.0.0.8\" is not a server number"},
        {"host missing", replace("8 10.0.0.8", "8"), "line 8, server 8: expected a server number and one host"},
        {"CRLF lines count as lines", replace("2 10.0.0.2", "2 10.0.0.256").replace("\n", "\r\n"), "line 2, server 2: \"10.0.0.256\""},
        {"file too large", good + QByteArray(64 * 1024, '#'), "the file is too large"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, c.text);
        try {
            Servers::read(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const forms::RuntimeError &e) {
            EXPECT_TRUE(e.text().contains(path)) << c.what << ": " << qPrintable(e.text());
            EXPECT_TRUE(e.text().contains(QLatin1String(c.expect))) << c.what << ": " << qPrintable(e.text());
        }
    }
}

TEST(Servers, CommentsAndBlankLinesAreSkipped) {
    QTemporaryDir dir;
    // The "\n2" in the search text ties the match to the first line; without it the text inside
    // server 11's line would be changed too.
    const Servers s = Servers::read(writeFile(dir, QByteArray("# hosts\n\n") + QByteArray(kServers).replace("1 10.0.0.1\n2", "  1   10.0.0.1   # first\n2")));
    EXPECT_EQ(s.host[1], QStringLiteral("10.0.0.1"));
    const Servers crlf = Servers::read(writeFile(dir, QByteArray(kServers).replace("\n", "\r\n")));
    EXPECT_EQ(crlf.host[11], QStringLiteral("10.0.0.11"));
}

TEST(Servers, MissingFileIsAnError) {
    try {
        Servers::read(QStringLiteral("/nonexistent/servers.conf"));
        FAIL();
    } catch (const forms::RuntimeError &e) {
        // A missing file has its own error number, apart from the faults found in the contents.
        EXPECT_EQ(e.number(), forms::err::FileNotFound);
        EXPECT_TRUE(e.text().contains(QLatin1String("/nonexistent/servers.conf")));
    }
}

/*
 * Turns the servers file into the addresses of the fixed station catalogue. Servers::read limits
 * the file's size and passes its bytes to parse, which returns hosts only when servers 1 to 11
 * each have one valid entry. StationTable then joins those hosts with the constant rows and does
 * no checking of its own. The server number ties the two halves together: a row's number is the
 * index of its host. Problems in the file's content leave through bad, which raises, so no table
 * is built from a half-filled host list.
 */
#include "stations.h"
#include "assets.h"
#include "forms/runtime_error.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace player {

namespace {

enum class HostKind { Ipv4, Name };

// Servers 3 to 6 serve playlists under host names; the others are addressed by IPv4.
HostKind hostKind(int server) { return server >= 3 && server <= 6 ? HostKind::Name : HostKind::Ipv4; }

// Each part is 0 to 255 without a leading zero: 255 and 0 pass, 256 and 01 do not. Exactly four
// parts are required.
bool isIpv4(const QString &host) {
    static const QRegularExpression re(
        QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"
                       "(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$"));
    return re.match(host).hasMatch();
}

bool isHostName(const QString &host) {
    // Letters, digits and inner hyphens in dot-separated labels; the last label
    // not all digits, so a mistyped address is not taken for a name.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    // split keeps empty parts, so a leading, trailing or doubled dot gives an empty label, which
    // the pattern refuses. It returns at least one part, so last() below is valid.
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &l : labels)
        if (!label.match(l).hasMatch())
            return false;
    return !digits.match(labels.last()).hasMatch();
}

// One station before its host is known: server is an index into Servers::host, and the tile
// position is copied unchanged into the StationEntry.
struct Row {
    GroupId group;
    int index;
    const char *scheme;
    int server;
    int port; // 0: the address has no port part
    const char *path;
    int tileX, tileY;
};

// Within a group the rows must stand in index order without gaps, because StationTable appends
// them as they come and entry() finds index k at position k - 1.
constexpr Row rows[] = {
    {GroupId::Radio, 1, "mms", 1, 0, "/sarasari", 0, 266},
    {GroupId::Radio, 2, "mms", 2, 0, "/farhang", 0, 304},
    {GroupId::Radio, 3, "mms", 2, 0, "/javan", 0, 343},
    {GroupId::Radio, 4, "mms", 1, 0, "/quran", 0, 380},
    {GroupId::Radio, 5, "mms", 2, 0, "/payam", 0, 419},
    {GroupId::Radio, 6, "mms", 1, 0, "/maaref", 283, 0},
    {GroupId::Radio, 7, "mms", 2, 0, "/maarefeng", 283, 38},
    {GroupId::Radio, 8, "mms", 1, 0, "/sedayeashna", 283, 77},
    {GroupId::Radio, 9, "mms", 2, 0, "/sport", 283, 115},
    {GroupId::Television, 1, "http", 3, 0, "/tv1.asx", 283, 152},
    {GroupId::Television, 2, "http", 3, 0, "/tv2.asx", 283, 190},
    {GroupId::Television, 3, "http", 3, 0, "/tv3.asx", 283, 228},
    {GroupId::Television, 4, "http", 3, 0, "/tv4.asx", 283, 266},
    {GroupId::Television, 5, "http", 3, 0, "/tv5.asx", 283, 304},
    {GroupId::Television, 6, "http", 4, 0, "/live/khabar.asx", 283, 419},
    {GroupId::Television, 7, "http", 3, 0, "/amouzesh.asx", 283, 342},
    {GroupId::Television, 8, "http", 3, 0, "/quran.asx", 283, 381},
    {GroupId::Television, 9, "http", 4, 0, "/live/jj1.asx", 566, 0},
    {GroupId::Television, 10, "http", 4, 0, "/live/jj2.asx", 566, 38},
    {GroupId::Television, 11, "http", 4, 0, "/live/jj3.asx", 566, 76},
    {GroupId::Television, 12, "http", 5, 0, "/live/labbaik.asx", 566, 114},
    {GroupId::Television, 13, "http", 6, 0, "/SalaamTV-ISDN.ASX", 566, 152},
    {GroupId::Television, 14, "mms", 7, 0, "/qodstv", 566, 190},
    {GroupId::Television, 15, "mms", 8, 0, "/presslive", 566, 228},
    {GroupId::Third, 1, "mms", 9, 0, "/astanzarih", 0, 1},
    {GroupId::Third, 2, "mms", 10, 0, "/eng", 0, 39},
    {GroupId::Third, 3, "mms", 10, 8181, "/jom", 0, 77},
    {GroupId::Third, 4, "mms", 10, 8181, "/rozeh", 0, 115},
    {GroupId::Third, 5, "http", 11, 0, "/alameer", 0, 153},
    {GroupId::Third, 6, "http", 11, 0, "/imamhussain", 0, 191},
    {GroupId::Third, 7, "http", 11, 0, "/imamabbas", 0, 228},
};

// The group's letter for assets::labelPath; the third group's is D.
constexpr char letter(GroupId g) { return g == GroupId::Radio ? 'R' : g == GroupId::Television ? 'T' : 'D'; }

// Raises the error for a fault in the file's content. A line or server of 0 means that it is not
// known or does not apply, and is left out of the message.
[[noreturn]] void bad(const QString &path, int line, int server, const QString &what) {
    QString where = QStringLiteral("Servers file %1").arg(QDir::toNativeSeparators(path));
    if (line > 0)
        where += QStringLiteral(", line %1").arg(line);
    if (server > 0)
        where += QStringLiteral(", server %1").arg(server);
    forms::raise(forms::err::BadFileFormat, where + QStringLiteral(": ") + what);
}

} // namespace

QString Servers::defaultPath() {
    // The environment variable wins over the installed file; an empty value counts as unset.
    const QString env = qEnvironmentVariable("TOLMEK_SERVERS");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/tolmek/servers.conf"));
}

Servers Servers::read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        forms::raise(forms::err::FileNotFound,
                     QStringLiteral("Servers file %1 cannot be opened: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Read one byte past the limit, so a pipe or a growing file is judged too.
    const QByteArray text = file.read(kMaxFileSize + 1);
    // A file of exactly 65536 bytes is accepted; the extra byte asked for above shows that there
    // is more.
    if (text.size() > kMaxFileSize)
        bad(path, 0, 0, QStringLiteral("the file is too large"));
    return parse(text, path);
}

Servers Servers::parse(const QByteArray &text, const QString &path) {
    Servers servers;
    // The line on which each server was given, indexed by server number. Lines count from 1, so 0
    // can mean not seen yet.
    std::array<int, 12> seenAt{};
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (int line = 1; line <= lines.size(); ++line) {
        // Everything from the first # is a comment. Trimming also removes the carriage return of a
        // CRLF line ending, which would otherwise stay on the host.
        const QString content = lines[line - 1].section(QLatin1Char('#'), 0, 0).trimmed();
        if (content.isEmpty())
            continue;
        const QStringList fields = content.split(ws);
        bool ok = false;
        const int server = fields[0].toInt(&ok);
        // The range must be checked before the number is used as an index: the arrays have 12
        // elements, of which element 0 stays unused.
        if (!ok || server < 1 || server > 11)
            bad(path, line, 0, QStringLiteral("\"%1\" is not a server number from 1 to 11").arg(fields[0]));
        if (fields.size() != 2)
            bad(path, line, server, QStringLiteral("expected a server number and one host"));
        if (seenAt[size_t(server)])
            bad(path, line, server, QStringLiteral("the server is already given on line %1").arg(seenAt[size_t(server)]));
        const QString &host = fields[1];
        if (hostKind(server) == HostKind::Ipv4 ? !isIpv4(host) : !isHostName(host))
            bad(path, line, server,
                QStringLiteral("\"%1\" is not %2").arg(host,
                    hostKind(server) == HostKind::Ipv4 ? QStringLiteral("a dotted IPv4 address")
                                                       : QStringLiteral("a host name")));
        // Recorded only after all checks on the line have passed; the duplicate check and the
        // completeness check below both rely on it.
        seenAt[size_t(server)] = line;
        servers.host[size_t(server)] = host;
    }
    // Reports the lowest missing server. The line is given as 0, since an absent entry has none.
    for (int server = 1; server <= 11; ++server)
        if (!seenAt[size_t(server)])
            bad(path, 0, server, QStringLiteral("no host is given"));
    return servers;
}

// Expects hosts that parse has accepted; they are inserted as they are. Each group's entries come
// out in row order.
StationTable::StationTable(const Servers &servers) {
    for (const Row &r : rows) {
        QString address = QLatin1String(r.scheme) + QStringLiteral("://") + servers.host[size_t(r.server)];
        if (r.port)
            address += QLatin1Char(':') + QString::number(r.port);
        address += QLatin1String(r.path);
        const QString label = assets::labelPath(letter(r.group), r.index);
        groups_[static_cast<size_t>(r.group)].push_back({r.group, r.index, address, r.tileX, r.tileY, label});
    }
}

// A linear search, case-sensitive. The pointer refers into the table and is valid only as long as
// the table lives.
const StationEntry *StationTable::find(const QString &address) const {
    for (const auto &g : groups_)
        for (const StationEntry &e : g)
            if (e.address == address)
                return &e;
    return nullptr;
}

} // namespace player

#pragma once
// The fixed catalogue of the 31 live streams, in three station groups.
// The addresses are built once, from the servers file's hosts, and never change.
#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace player {

enum class GroupId { Radio, Television, Third };

struct StationEntry {
    GroupId group;
    int index;        // 1..N within its group
    QString address;  // handed to the player unchanged; also the title lookup's key
    int tileX, tileY; // where its title tile is copied from on the tile sheet
    QString label;    // resource of its label picture
};

// The 11 stream servers' hosts, by server number.
struct Servers {
    std::array<QString, 12> host; // [1..11]

    // Reads the servers file. A missing file, a missing or repeated server,
    // or a host that is not what that server needs is a RuntimeError naming
    // the file, the line and the server.
    static Servers read(const QString &path);
    // The same for a file's bytes; path only names the file in errors.
    static Servers parse(const QByteArray &text, const QString &path);
    static constexpr qsizetype kMaxFileSize = 64 * 1024;
    // TOLMEK_SERVERS names the file; otherwise the one installed beside the skin.
    static QString defaultPath();
};

class StationTable {
public:
    explicit StationTable(const Servers &servers);

    // Entries of one group in index order (entry k at [k-1]).
    const std::vector<StationEntry> &group(GroupId id) const {
        return groups_[static_cast<size_t>(id)];
    }
    const StationEntry &entry(GroupId id, int index) const {
        return group(id)[static_cast<size_t>(index - 1)];
    }
    // The entry whose address equals the string exactly, or nullptr.
    const StationEntry *find(const QString &address) const;

private:
    std::array<std::vector<StationEntry>, 3> groups_;
};

} // namespace player

#pragma once
// ASX playlists as servers really send them: sloppy XML with tags and
// attributes in any letter case, stray '&', comments, a byte-order mark.
// Only addresses with a network scheme survive parsing.
#include <QByteArrayView>
#include <QList>
#include <QUrl>

namespace media::asx {

constexpr qsizetype kMaxSize = 64 * 1024; // larger answers are refused unread
constexpr qsizetype kSniffSize = 4 * 1024; // enough of the head to tell
constexpr int kMaxItems = 64;
constexpr int kMaxRefs = 16; // per entry

enum class Sniff { Yes, No, NeedMore };

// Whether a body beginning with these bytes is an ASX playlist: "<asx" in any
// case, after a byte-order mark, white space, an XML declaration or comments.
// NeedMore while the head is too short to tell.
Sniff sniff(QByteArrayView head);

// One entry with its Refs in order, or an EntryRef (one address, which must
// name another playlist).
struct Item {
    bool entryRef = false;
    QList<QUrl> refs;
    bool operator==(const Item &) const = default;
};

struct Playlist {
    QList<Item> items;
};

// Schemes that may be followed from a playlist.
bool isNetworkUrl(const QUrl &url);

// Parses leniently; relative addresses are resolved against base. Entries
// left without an address are dropped, so a useless playlist has no items.
Playlist parse(QByteArrayView data, const QUrl &base);

} // namespace media::asx

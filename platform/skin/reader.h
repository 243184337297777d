#pragma once
// Reads a skin file (a ZIP archive holding skin.json and PNG images) and
// checks all of it, so that a bad skin fails here and never later.
#include "model.h"
#include <QByteArray>
#include <QString>
#include <memory>

namespace skin {

namespace limits {
constexpr qint64 FileSize = 32 << 20;
constexpr int Entries = 256;
constexpr qint64 EntrySize = 8 << 20;    // one entry, uncompressed
constexpr qint64 ManifestSize = 1 << 20;
constexpr qint64 TotalSize = 64 << 20;   // all entries together, uncompressed
constexpr int ImageSide = 4096;
constexpr qint64 ImagePixels = 4 << 20;
constexpr int Objects = 64;
constexpr int Layers = 32;     // per object
constexpr int Animations = 64; // per object
constexpr int Tracks = 16;     // per animation
constexpr int Duration = 60000; // milliseconds, per track and per delay
constexpr int Coordinate = 4096;
} // namespace limits

// `file` names the skin in error texts. Throws forms::RuntimeError.
std::shared_ptr<const SkinData> readSkin(const QByteArray &bytes, const QString &file);
// A bare name is looked for in the working directory, as any relative path.
std::shared_ptr<const SkinData> readSkinFile(const QString &path);
// Starts inflating and decoding the file's images on worker threads; the next
// readSkinFile of the same path takes that work if the file's bytes are the same.
void prefetchSkinFile(const QString &path);

} // namespace skin

// Fuzzes the skin file reader from bytes in memory. The first byte picks
// what the rest is: even, a whole skin file; odd, a manifest, packed with
// two fixed images ("a.png", 24x24, and "strip.png", three 4x4 frames) into
// an archive, so that mutations reach the manifest's checks instead of
// stopping at the archive's checksums.
#include "forms/runtime_error.h"
#include "skin/reader.h"
#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <zlib.h>

namespace {

QByteArray png(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "png");
    return out;
}

void le(QByteArray &out, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// A ZIP archive of stored entries.
QByteArray archive(const std::vector<std::pair<QByteArray, QByteArray>> &entries) {
    QByteArray out, central;
    for (const auto &[name, data] : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        le(out, 0x04034b50, 4);
        le(out, 20, 2); le(out, 0, 2); le(out, 0, 2); le(out, 0, 2); le(out, 0x21, 2);
        le(out, crc, 4); le(out, quint32(data.size()), 4); le(out, quint32(data.size()), 4);
        le(out, quint32(name.size()), 2); le(out, 0, 2);
        out.append(name).append(data);
        le(central, 0x02014b50, 4);
        le(central, 20, 2); le(central, 20, 2); le(central, 0, 2); le(central, 0, 2); le(central, 0, 2); le(central, 0x21, 2);
        le(central, crc, 4); le(central, quint32(data.size()), 4); le(central, quint32(data.size()), 4);
        le(central, quint32(name.size()), 2); le(central, 0, 2); le(central, 0, 2); le(central, 0, 2); le(central, 0, 2);
        le(central, 0, 4); le(central, offset, 4);
        central.append(name);
    }
    const quint32 start = quint32(out.size());
    out.append(central);
    le(out, 0x06054b50, 4);
    le(out, 0, 2); le(out, 0, 2);
    le(out, quint32(entries.size()), 2); le(out, quint32(entries.size()), 2);
    le(out, quint32(central.size()), 4); le(out, start, 4); le(out, 0, 2);
    return out;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool init = (qInstallMessageHandler(quiet), true);
    static const QByteArray square = png(24, 24), strip = png(12, 4);
    (void)init;
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray bytes = (data[0] & 1) ? archive({{"skin.json", rest}, {"a.png", square}, {"strip.png", strip}}) : rest;
    try {
        skin::readSkin(bytes, QStringLiteral("fuzz.data"));
    } catch (const forms::RuntimeError &) {
    }
    return 0;
}

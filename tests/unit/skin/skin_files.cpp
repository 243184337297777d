/*
 * Builds skin data for tests in memory and moves it to and from disk. Images become PNG bytes
 * either through Qt or, for arbitrary header dimensions, chunk by chunk by hand. testSkin pairs
 * the manifest with the strip its layers name, and writeZip can take that list as it is, turning
 * each pair into one archive member. The functions share no state.
 */
#include "skin_files.h"
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <zip.h>

namespace skintest {

QByteArray png(const QImage &image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return out;
}

// ARGB32 keeps the alpha channel, so a translucent colour reaches the PNG unchanged.
QByteArray png(QSize size, QColor color) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return png(img);
}

namespace {
quint32 crc32(const QByteArray &data) {
    quint32 crc = 0xffffffffu;
    for (const char ch : data) {
        // Plain char may be signed; without the cast a byte such as 0x89 would sign-extend and
        // disturb the upper 24 bits.
        crc ^= quint8(ch);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
// PNG integers are big-endian, so the top byte goes first: 13 becomes 00 00 00 0d.
void put32(QByteArray &out, quint32 v) {
    for (int s = 24; s >= 0; s -= 8)
        out.append(char((v >> s) & 0xff));
}
void chunk(QByteArray &out, const char *type, const QByteArray &data) {
    // The length counts the data alone, while the checksum also covers the four type letters: for
    // IHDR the length is 13 and the CRC runs over 17 bytes.
    put32(out, quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    out.append(body);
    put32(out, crc32(body));
}
} // namespace

QByteArray pngHeaderOnly(int width, int height) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    put32(ihdr, quint32(width));
    put32(ihdr, quint32(height));
    ihdr.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    chunk(out, "IHDR", ihdr);
    // The explicit length is required because the literal contains zero bytes; without it the
    // array would end after three bytes.
    chunk(out, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk(out, "IEND", {});
    return out;
}

bool writeZip(const QString &path, const Entries &entries) {
    QFile::remove(path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto &[name, bytes] : entries) {
        // libzip copies nothing until zip_close: keep the bytes alive until then.
        zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // libzip owns the source only once zip_file_add succeeds, so on failure it must be freed
        // here, before the archive is dropped unwritten.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The archive is written at this point, so a disk error shows up here and not while adding
    // entries.
    return zip_close(z) == 0;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray testManifest() {
    return R"({
  "format": 1,
  "name": "Test",
  "kinds": {"window": "Window", "button": "Button", "frame": "Frame", "picturebox": "Picture"},
  "objects": {
    "Window": {"type": "window", "client": {"color": "#102030"}},
    "MainForm": {
      "type": "window",
      "frame": {
        "margins": [4, 24, 4, 4],
        "color": "#203040",
        "caption": {"place": {"left": 4, "top": 0, "right": 30, "height": 24}, "color": "#ffffff"},
        "close": {"place": {"right": 4, "top": 4, "width": 16, "height": 16},
                  "normal": {"color": "#ff0000"}, "pressed": {"color": "#800000"}}
      },
      "client": {"color": "#405060"},
      "layers": [
        {"name": "r", "image": "strip.png", "frames": 3, "place": {"left": 0, "top": 0}},
        {"name": "t", "image": "strip.png", "frames": 3, "place": {"left": 10, "top": 0}}
      ],
      "animations": {
        "RR": {"channel": "radio", "tracks": [{"layer": "r", "frame": [0, 2], "duration": 300}]},
        "RL": {"channel": "radio", "tracks": [{"layer": "r", "frame": 0}]},
        "TR": {"channel": "tv", "tracks": [{"layer": "t", "frame": [0, 2], "duration": 300}]},
        "TL": {"channel": "tv", "tracks": [{"layer": "t", "frame": 0}]}
      }
    },
    "AboutForm": {"type": "window", "client": {"color": "#ffffff"}},
    "Button": {
      "type": "button",
      "normal": {"color": "#808080"},
      "pressed": {"color": "#404040"},
      "layers": [{"name": "s", "image": "strip.png", "frames": 3, "place": {"left": 0, "top": 0}}],
      "animations": {
        "Run": {"tracks": [{"layer": "s", "frame": [0, 2], "duration": 300}]},
        "Slow": {"tracks": [{"layer": "s", "frame": [0, 2], "duration": 3000}]},
        "Back": {"tracks": [{"layer": "s", "frame": 1}]}
      }
    },
    "Frame": {"type": "frame", "background": {"color": "#c0c0c0"}},
    "DFrame": {"type": "frame", "background": {"color": "#00ff00"}},
    "Picture": {"type": "picturebox"}
  }
})";
}

Entries testSkin() {
    // A new QImage has undefined pixels; the three 4x4 squares cover all of the 12x4 strip, so no
    // fill is needed.
    QImage strip(12, 4, QImage::Format_ARGB32);
    QPainter p(&strip);
    p.fillRect(0, 0, 4, 4, Qt::red);
    p.fillRect(4, 0, 4, 4, Qt::green);
    p.fillRect(8, 0, 4, 4, Qt::blue);
    p.end();
    return {{QStringLiteral("skin.json"), testManifest()}, {QStringLiteral("strip.png"), png(strip)}};
}

} // namespace skintest

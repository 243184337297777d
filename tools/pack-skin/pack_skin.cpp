// tolmek-pack-skin OUTPUT SOURCE-DIR ENTRY...
// Writes the entries (paths relative to SOURCE-DIR) into a new skin file with
// fixed times, so the same sources give the same bytes, then reads the result
// back as the program will and fails on any error the program would report.
#include "forms/runtime_error.h"
#include "skin/reader.h"
#include <QDir>
#include <QFile>
#include <cstdio>
#include <zip.h>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT SOURCE-DIR ENTRY...\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QDir source(QString::fromLocal8Bit(argv[2]));
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);

    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!z) {
        std::fprintf(stderr, "%s: cannot create %s (libzip error %d)\n", argv[0], qPrintable(partial), error);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QByteArray path = QFile::encodeName(source.filePath(name));
        zip_source_t *src = zip_source_file(z, path.constData(), 0, 0); // length 0: to the end
        const zip_int64_t index = src ? zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            std::fprintf(stderr, "%s: cannot add %s: %s\n", argv[0], path.constData(), zip_strerror(z));
            zip_source_free(src);
            zip_discard(z);
            return 1;
        }
        // 2020-01-01 00:00 UTC: a fixed time keeps the output reproducible.
        zip_file_set_mtime(z, zip_uint64_t(index), 1577836800, 0);
        zip_set_file_compression(z, zip_uint64_t(index), name.endsWith(QLatin1String(".png")) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], qPrintable(partial), zip_strerror(z));
        zip_discard(z);
        return 1;
    }
    try {
        skin::readSkinFile(partial);
    } catch (const forms::RuntimeError &e) {
        std::fprintf(stderr, "%s: the packed skin does not load: %s\n", argv[0], qPrintable(e.text()));
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "%s: cannot rename %s to %s\n", argv[0], qPrintable(partial), qPrintable(output));
        return 1;
    }
    return 0;
}

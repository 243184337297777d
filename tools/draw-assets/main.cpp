// tolmek-draw-assets: draws the label pictures, the tile sheet and the icon.
//
//   tolmek-draw-assets ASSETS_DIR SHEET_PNG
//
// writes ASSETS_DIR/labels/*.png and ASSETS_DIR/icon/*, and the tile sheet as
// a lossless grey PNG to SHEET_PNG, which encode-sheet.py turns into
// ASSETS_DIR/tiles/TD.jpg. regenerate.sh runs both.
#include "draw.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <cstdlib>

namespace draw {

void save(const QImage &image, const QString &path)
{
    QImageWriter writer(path);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        std::exit(1);
    }
}

} // namespace draw

int main(int argc, char **argv)
{
    // Nothing is shown: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR SHEET_PNG\n", argv[0]);
        return 2;
    }
    const QString assetsDir = QString::fromLocal8Bit(argv[1]);
    draw::drawLabels(assetsDir);
    draw::save(draw::drawSheet(), QString::fromLocal8Bit(argv[2]));
    draw::drawIcon(assetsDir);
    return 0;
}

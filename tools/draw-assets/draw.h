#pragma once
// The three kinds of picture the program carries. Each function writes its
// files into the given directory and exits with a message if it cannot.
#include <QImage>
#include <QString>

namespace draw {

// labels/R1.png .. D7.png: light lettering on a dark grey band, 17 pixels high.
void drawLabels(const QString &assetsDir);

// The tile sheet as 8-bit grey, lossless; encode-sheet.py turns it into the JPEG.
QImage drawSheet();

// icon/tolmek.ico (16, 32 and 48 pixels, each in 16 colours, 256 colours and
// 32-bit colour) and icon/tolmek-16.png, -32.png, -48.png.
void drawIcon(const QString &assetsDir);

// Saves image, or exits with a message naming the file.
void save(const QImage &image, const QString &path);

} // namespace draw

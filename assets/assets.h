#pragma once
// Where the program finds its pictures among the compiled-in resources.
#include <QImage>
#include <QString>

namespace assets {

// The label picture of entry index (from 1) of the group with the given
// letter ('R', 'T' or 'D'): ":/labels/R1.png" and so on.
QString labelPath(char group, int index);

// The tile sheet, 848 by 455, and the program's icon.
inline const QString tileSheetPath = QStringLiteral(":/tiles/TD.jpg");
inline const QString iconPath = QStringLiteral(":/icon/tolmek.ico");

// Starts decoding the tile sheet and the label pictures on worker threads,
// once: the program calls it as soon as the application exists, the main
// window when it is built. Needs the application object (image plugins).
void prefetch();
// The picture at that resource path: the prefetched one (waiting for it) or,
// for a path that was not prefetched, decoded here.
QImage picture(const QString &path);

} // namespace assets

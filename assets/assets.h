#pragma once
// Where the program finds its pictures among the compiled-in resources.
#include <QString>

namespace assets {

// The label picture of entry index (from 1) of the group with the given
// letter ('R', 'T' or 'D'): ":/labels/R1.png" and so on.
QString labelPath(char group, int index);

// The tile sheet, 848 by 455, and the program's icon.
inline const QString tileSheetPath = QStringLiteral(":/tiles/TD.jpg");
inline const QString iconPath = QStringLiteral(":/icon/tolmek.ico");

} // namespace assets

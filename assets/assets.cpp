#include "assets.h"

namespace assets {

QString labelPath(char group, int index)
{
    return QStringLiteral(":/labels/%1%2.png").arg(QChar(group)).arg(index);
}

} // namespace assets

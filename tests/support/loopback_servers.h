#pragma once
// Stream servers for tests: names under .test for the playlist servers,
// loopback addresses for the others (server n at 127.0.0.n+1).
#include "player/stations.h"

namespace testsupport {

inline player::Servers loopbackServers() {
    player::Servers s;
    for (int n = 1; n <= 11; ++n)
        s.host[size_t(n)] = (n >= 3 && n <= 6) ? QStringLiteral("host%1.test").arg(n)
                                               : QStringLiteral("127.0.0.%1").arg(n + 1);
    return s;
}

} // namespace testsupport

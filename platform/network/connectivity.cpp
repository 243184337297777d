// Placeholder until the rtnetlink watcher lands.
#include "connectivity.h"

namespace network {

int32_t InternetGetConnectedState(uint32_t *lpdwFlags, uint32_t) {
    if (lpdwFlags)
        *lpdwFlags = 0;
    return 1;
}

} // namespace network

#pragma once
// The connectivity query: 1 while the computer is connected, anything else
// while it is not. Answers from state kept current by the system's events.
#include <cstdint>

namespace network {

// Throws forms::RuntimeError when the state cannot be learned at all.
int32_t InternetGetConnectedState(uint32_t *lpdwFlags, uint32_t dwReserved);

} // namespace network

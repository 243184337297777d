#pragma once
// The program's start: the station table from the servers file, the main
// window loaded and shown, the event loop. A start-up error is reported and
// ends the program with the run time's error status.
#include <functional>

namespace player {

class TOLMEKfrm;

// `shown`, when given, runs once the main window is shown (benchmarks use it).
int run(const std::function<void(TOLMEKfrm &)> &shown = {});

} // namespace player

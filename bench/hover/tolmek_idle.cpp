// The program as main() starts it, counting Timer1's ticks on the idle
// schedule. Run it in the skin's folder. Usage: tolmek_idle [SETTLE_MS [MEASURE_MS]]
#include "forms/application.h"
#include "idle_schedule.h"
#include "player/program.h"
#include "player/tolmekfrm.h"
#include <clocale>

int main(int argc, char **argv) {
    forms::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tolmek"));
    std::setlocale(LC_NUMERIC, "C");
    int settle, measure;
    idleTimes(argc, argv, &settle, &measure);
    return player::run([&](player::TOLMEKfrm &form) { keepIdleSchedule(form.Timer1, form.client(), settle, measure); });
}

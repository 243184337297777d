// The program as main() starts it, counting Timer1's ticks on the idle
// schedule. Run it in the skin's folder. Usage: tolmek_idle [SETTLE_MS [MEASURE_MS]]
#include "forms/application.h"
#include "idle_schedule.h"
#include "player/stations.h"
#include "player/tolmekfrm.h"
#include <clocale>

int main(int argc, char **argv) {
    forms::Application app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int settle, measure;
    idleTimes(argc, argv, &settle, &measure);
    try {
        const player::StationTable table(player::Servers::read(player::Servers::defaultPath()));
        player::TOLMEKfrm form(table);
        form.Load();
        form.centreOnScreen();
        form.show();
        keepIdleSchedule(form.Timer1, form.client(), settle, measure);
        return app.exec();
    } catch (const forms::RuntimeError &error) {
        forms::fail(error);
        return forms::Application::ErrorExitStatus;
    }
}

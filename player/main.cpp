#include "forms/application.h"
#include "stations.h"
#include "tolmekfrm.h"
#include <clocale>

int main(int argc, char **argv) {
    forms::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tolmek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLMEK_VERSION));
    std::setlocale(LC_NUMERIC, "C"); // the media engine parses numbers in the C locale

    // The skin's images decode on worker threads while the window is built.
    skin::Skin::Prefetch(player::TOLMEKfrm::SkinFile);
    try {
        const player::StationTable table(player::Servers::read(player::Servers::defaultPath()));
        player::TOLMEKfrm form(table);
        form.Load();
        form.centreOnScreen();
        form.show();
        return app.exec();
    } catch (const forms::RuntimeError &error) {
        forms::fail(error);
        return forms::Application::ErrorExitStatus;
    }
}

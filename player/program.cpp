#include "program.h"
#include "assets.h"
#include "forms/application.h"
#include "stations.h"
#include "tolmekfrm.h"

namespace player {

int run(const std::function<void(TOLMEKfrm &)> &shown) {
    // The skin's images, the tile sheet and the labels decode on worker
    // threads while the window is built. Not before the application exists:
    // image decoding looks up Qt's plugins, which QApplication sets up.
    skin::Skin::Prefetch(TOLMEKfrm::SkinFile);
    assets::prefetch();
    try {
        const StationTable table(Servers::read(Servers::defaultPath()));
        TOLMEKfrm form(table);
        form.Load();
        form.centreOnScreen();
        form.show();
        if (shown)
            shown(form);
        return QCoreApplication::exec();
    } catch (const forms::RuntimeError &error) {
        forms::fail(error);
        return forms::Application::ErrorExitStatus;
    }
}

} // namespace player

#include "program.h"
#include "forms/application.h"
#include "stations.h"
#include "tolmekfrm.h"

namespace player {

int run(const std::function<void(TOLMEKfrm &)> &shown) {
    // The skin's images decode on worker threads while the window is built.
    skin::Skin::Prefetch(TOLMEKfrm::SkinFile);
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

#include "aboutfrm.h"
#include "tolmekfrm.h"
#include <QCloseEvent>
#include <QKeyEvent>
#include <cmath>

namespace player {

Aboutfrm::Aboutfrm(TOLMEKfrm &main) : forms::Form(QSize(424, 269)), main_(main) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(main.windowIcon());
    setWindowModality(Qt::ApplicationModal);
    move(370, 377);
}

void Aboutfrm::Show() {
    loaded_ = true;
    forms::guarded([this] { Load(); });
    if (!loaded_)
        return;
    show();
    activateWindow();
    modal_.exec();
}

void Aboutfrm::Load() {
    // Centred over the main window's outer rectangle, from the stored size.
    const QRect outer = main_.outerGeometry();
    const double left = outer.width() / 2.0 - width() / 2.0 + outer.left();
    const double top = outer.height() / 2.0 - height() / 2.0 + outer.top();
    move(int(std::lround(left)), int(std::lround(top)));
    main_.SKN.ApplySkinByName(hWnd(), QStringLiteral("AboutForm"));
}

void Aboutfrm::Unload() {
    if (!loaded_)
        return;
    loaded_ = false;
    hide();
    modal_.exit();
}

void Aboutfrm::keyPressEvent(QKeyEvent *event) {
    // Escape always closes, whatever the skin offers.
    if (event->key() == Qt::Key_Escape)
        Unload();
    else
        forms::Form::keyPressEvent(event);
}

void Aboutfrm::mousePressEvent(QMouseEvent *event) {
    // Only a skin object named exactly "AboutForm" closes the window by its
    // press; without one the window would have no way to close.
    if (main_.SKN.ObjectName(hWnd()) != QLatin1String("AboutForm"))
        Unload();
    else
        forms::Form::mousePressEvent(event);
}

void Aboutfrm::closeEvent(QCloseEvent *event) {
    Unload();
    event->accept();
}

} // namespace player

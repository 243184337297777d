#pragma once
// The About window: borderless, its whole look from the skin object
// "AboutForm"; shown modally over the main window, closed by a press on it.
#include "forms/controls.h"
#include <QEventLoop>

namespace player {

class TOLMEKfrm;

class Aboutfrm : public forms::Form {
    Q_OBJECT
public:
    explicit Aboutfrm(TOLMEKfrm &main);

    // Shows the window modally: returns once it has been unloaded.
    void Show();
    void Load();
    void Unload();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TOLMEKfrm &main_;
    QEventLoop modal_;
    bool loaded_ = false;
};

} // namespace player

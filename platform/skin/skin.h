#pragma once
// The skin engine: loads one skin file and draws the program's windows from it.
// What the program relies on: LoadSkin, ApplySkin, ApplySkinByName,
// StartAnimation and the MouseDown event with its source's GetName.
#include "forms/controls.h"
#include <QColor>
#include <QObject>
#include <QString>
#include <memory>

namespace skin {

enum class SkinMouse { Left, Right };

// One named object of the loaded skin.
class SkinObject {
public:
    virtual ~SkinObject() = default;
    // The name as the skin spells it.
    virtual QString GetName() const = 0;
};

// The control's stored settings.
struct SkinSettings {
    QString author, description, application;
    int hue = 0;
    QColor backColor = Qt::white;
    QColor foreColor = Qt::black;
    QColor panelColor = QColor(235, 233, 237);
    QColor panelTextColor = Qt::black;
    bool applyColors = false;   // do not apply the colour scheme to child controls
    bool skinClientArea = true; // a window skin paints the client area as well as the frame
    QString name, tag;
};

class Engine;

class Skin : public QObject {
    Q_OBJECT
public:
    explicit Skin(const SkinSettings &settings = {}, QObject *parent = nullptr);
    ~Skin() override;

    // Reads and checks the whole skin file; a bare name is looked for in the
    // working directory. Throws forms::RuntimeError when it cannot.
    void LoadSkin(const QString &SkinFile);
    // Starts the slow part of reading a skin file (its images) on worker
    // threads ahead of LoadSkin, which still reads the file and takes that
    // work only for the very same bytes.
    static void Prefetch(const QString &SkinFile);
    // Gives the window and each of its child windows the skin's look for its
    // kind. Never fails.
    void ApplySkin(forms::HWND hWndParent);
    // Applies the skin object of that name (letter case ignored); a name the
    // skin does not hold applies nothing and is no failure.
    void ApplySkinByName(forms::HWND hWnd, const QString &Name);
    // Starts the named animation on the window's skin object. The current
    // animation is left alone; an undefined name changes nothing. Throws when
    // the window is not covered by the skin.
    void StartAnimation(forms::HWND hWnd, const QString &Name);

    // The name of the skin object applied to the window, as the skin spells
    // it; empty when none is.
    QString ObjectName(forms::HWND hWnd) const;

signals:
    void MouseDown(skin::SkinObject *Source, skin::SkinMouse Button, int x, int y);

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace skin

// Placeholder until the engine lands: remembers which windows were skinned.
#include "skin.h"
#include <QFileInfo>
#include <QSet>

namespace skin {

class Engine {
public:
    QSet<QWidget *> covered;
};

Skin::Skin(const SkinSettings &, QObject *parent) : QObject(parent), engine_(new Engine) {}
Skin::~Skin() = default;

void Skin::LoadSkin(const QString &SkinFile) {
    if (!QFileInfo(SkinFile).isFile())
        forms::raise(forms::err::FileNotFound, QStringLiteral("File not found: %1").arg(SkinFile));
}

void Skin::ApplySkin(forms::HWND hWndParent) {
    engine_->covered.insert(hWndParent);
    for (QWidget *w : hWndParent->findChildren<QWidget *>())
        engine_->covered.insert(w);
}

void Skin::ApplySkinByName(forms::HWND hWnd, const QString &) { engine_->covered.insert(hWnd); }

void Skin::StartAnimation(forms::HWND hWnd, const QString &) {
    if (!engine_->covered.contains(hWnd))
        forms::raise(forms::err::AutomationError, QStringLiteral("Window is not skinned"));
}

QString Skin::ObjectName(forms::HWND) const { return {}; }

} // namespace skin

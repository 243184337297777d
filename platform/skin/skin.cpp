// Placeholder until the engine lands: remembers which windows were skinned.
#include "skin.h"
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

namespace skin {

// Each animation that starts, as "start WINDOW NAME"; off unless enabled.
Q_LOGGING_CATEGORY(lcAnimation, "tolmek.skin.animation", QtWarningMsg)

class Engine {
public:
    QSet<QWidget *> covered;
    QHash<QWidget *, QString> current; // kept only while the log is on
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

void Skin::StartAnimation(forms::HWND hWnd, const QString &Name) {
    if (!engine_->covered.contains(hWnd))
        forms::raise(forms::err::AutomationError, QStringLiteral("Window is not skinned"));
    if (lcAnimation().isDebugEnabled()) {
        QString &current = engine_->current[hWnd];
        if (current != Name) {
            current = Name;
            qCDebug(lcAnimation).noquote() << "start" << hWnd->objectName() << Name;
        }
    }
}

QString Skin::ObjectName(forms::HWND) const { return {}; }

} // namespace skin

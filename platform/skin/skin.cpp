/*
 * Forwards each call to the engine the object owns, except prefetching, which goes straight to the
 * reader.
 */
#include "skin.h"
#include "engine.h"
#include "reader.h"

namespace skin {

// The engine receives *this before construction ends, when only the QObject base is ready.
Skin::Skin(const SkinSettings &settings, QObject *parent)
    : QObject(parent), engine_(std::make_unique<Engine>(*this, settings)) {}

// Defaulted here because deleting the engine needs its complete type.
Skin::~Skin() = default;

void Skin::LoadSkin(const QString &SkinFile) { engine_->load(SkinFile); }

// Leaves engine_ untouched, so the current skin stays.
void Skin::Prefetch(const QString &SkinFile) { prefetchSkinFile(SkinFile); }

void Skin::ApplySkin(forms::HWND hWndParent) { engine_->applyAll(hWndParent); }

void Skin::ApplySkinByName(forms::HWND hWnd, const QString &Name) { engine_->applyByName(hWnd, Name); }

void Skin::StartAnimation(forms::HWND hWnd, const QString &Name) { engine_->start(hWnd, Name); }

QString Skin::ObjectName(forms::HWND hWnd) const { return engine_->objectName(hWnd); }

} // namespace skin

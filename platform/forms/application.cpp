#include "application.h"
#include "controls.h"
#include <QDBusConnection>
#include <QFontDatabase>
#include <QMessageBox>
#include <cstdio>
#include <fontconfig/fontconfig.h>

namespace forms {

namespace {
std::function<void(const RuntimeError &)> &reportHook() {
    static std::function<void(const RuntimeError &)> hook;
    return hook;
}
bool reporting = false;
} // namespace

StartupWarmup::StartupWarmup() : readyFuture_(ready_.get_future().share()) {
    fonts_ = std::thread([ready = readyFuture_] {
        // The same configuration the platform's font database loads first;
        // it finds it loaded.
        FcInit();
        if (ready.get())
            QFontDatabase::families();
    });
    bus_ = std::thread([ready = readyFuture_] {
        // Only the X11 platform has the bridge that connects to the bus.
        if (ready.get() && QGuiApplication::platformName() == QLatin1String("xcb"))
            QDBusConnection::sessionBus();
    });
}

StartupWarmup::~StartupWarmup() { finish(); }

void StartupWarmup::applicationReady() { ready_.set_value(true); }

void StartupWarmup::finish() {
    if (!fonts_.joinable())
        return;
    try {
        ready_.set_value(false); // when the application never came
    } catch (const std::future_error &) {
    }
    fonts_.join();
    bus_.join();
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) { applicationReady(); }

Application::~Application() { finish(); }

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const RuntimeError &error) {
        // Later errors raised while the report is up (timers keep ticking
        // under the message box) belong to the same failure.
        fail(error);
        return true;
    }
}

void Application::report(const RuntimeError &error) {
    const QString text = error.report();
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    if (reportHook()) {
        reportHook()(error);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

void Application::setReportHook(std::function<void(const RuntimeError &)> hook) {
    reportHook() = std::move(hook);
}

void fail(const RuntimeError &error) {
    // Later errors raised while the report is up (timers keep ticking under
    // the message box) belong to the same failure.
    if (reporting)
        return;
    reporting = true;
    Application::report(error);
    QCoreApplication::exit(Application::ErrorExitStatus);
}

} // namespace forms

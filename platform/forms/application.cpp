#include "application.h"
#include "controls.h"
#include <QMessageBox>
#include <cstdio>

namespace forms {

namespace {
std::function<void(const RuntimeError &)> &reportHook() {
    static std::function<void(const RuntimeError &)> hook;
    return hook;
}
bool reporting = false;
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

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

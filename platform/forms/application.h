#pragma once
// The application object of the forms run time: dispatches every event on the
// one UI thread and turns an uncaught RuntimeError into the run time's report.
#include "runtime_error.h"
#include <QApplication>
#include <functional>

namespace forms {

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the error in a message box titled with the program's name and
    // writes it to stderr. Tests replace the box with their own hook.
    static void report(const RuntimeError &error);
    static void setReportHook(std::function<void(const RuntimeError &)> hook);
    // Status the program ends with after a reported error.
    static constexpr int ErrorExitStatus = 1;
};

} // namespace forms

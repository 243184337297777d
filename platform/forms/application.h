#pragma once
// The application object of the forms run time: dispatches every event on the
// one UI thread and turns an uncaught RuntimeError into the run time's report.
#include "runtime_error.h"
#include <QApplication>
#include <functional>
#include <future>
#include <thread>

namespace forms {

// Work that every start of a widgets program pays for on its UI thread, done
// ahead on worker threads instead: the font configuration is read while the
// platform starts, and once the application exists the font database is
// filled and the session bus, which the platform's accessibility bridge asks
// for when the first control reports a change, is connected. The UI thread
// later finds them ready, or waits for the rest of the same work.
class StartupWarmup {
protected:
    StartupWarmup();
    ~StartupWarmup();
    // The application exists: the part of the work that needs it may start.
    void applicationReady();
    // Waits for the workers; before the application goes.
    void finish();

private:
    std::promise<bool> ready_;
    std::shared_future<bool> readyFuture_;
    std::thread fonts_, bus_;
};

// The warm-up base comes first, so that its first part overlaps the
// construction of QApplication.
class Application : private StartupWarmup, public QApplication {
public:
    Application(int &argc, char **argv);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the error in a message box titled with the program's name and
    // writes it to stderr. Tests replace the box with their own hook.
    static void report(const RuntimeError &error);
    static void setReportHook(std::function<void(const RuntimeError &)> hook);
    // Status the program ends with after a reported error.
    static constexpr int ErrorExitStatus = 1;
};

} // namespace forms

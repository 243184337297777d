// The yardstick for start-up: a bare Qt window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Bare"));
    w.resize(704, 511);
    w.show();
    return app.exec();
}

#include "forms/application.h"
#include "program.h"
#include <clocale>

int main(int argc, char **argv) {
    forms::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tolmek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLMEK_VERSION));
    std::setlocale(LC_NUMERIC, "C"); // the media engine parses numbers in the C locale
    return player::run();
}

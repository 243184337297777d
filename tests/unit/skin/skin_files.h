#pragma once
// Skin files made on the spot for the tests.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <utility>
#include <vector>

namespace skintest {

using Entries = std::vector<std::pair<QString, QByteArray>>;

QByteArray png(const QImage &image);
QByteArray png(QSize size, QColor color);
// A PNG whose header claims this size; its pixel data is a stub.
QByteArray pngHeaderOnly(int width, int height);
// Writes a ZIP archive of the entries to the path; false on failure.
bool writeZip(const QString &path, const Entries &entries);
QByteArray readFile(const QString &path);

// A small skin with one object of each kind, MainForm with a frame, and
// animations on frame strips: "strip.png" holds three 4x4 frames, red,
// green and blue.
QByteArray testManifest();
Entries testSkin();

} // namespace skintest

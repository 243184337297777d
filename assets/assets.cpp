/*
 * Decodes pictures ahead of use and hands them out by resource path. prefetch() starts one worker
 * per list and files a future for each path; picture() takes that future and waits on it. The
 * mutex guards only the table, so nobody waits for decoding while holding it.
 */
#include "assets.h"
#include <QHash>
#include <QStringList>
#include <future>
#include <mutex>
#include <vector>

namespace assets {

QString labelPath(char group, int index)
{
    return QStringLiteral(":/labels/%1%2.png").arg(QChar(group)).arg(index);
}

namespace {

std::mutex mutex;
QHash<QString, std::shared_future<QImage>> decoded; // filled once by prefetch()

} // namespace

void prefetch() {
    const std::lock_guard lock(mutex);
    if (!decoded.isEmpty())
        return;
    // One worker for each list: the sheet is the largest picture, the
    // labels are many small ones.
    const auto start = [](const QStringList &paths) {
        auto all = std::async(std::launch::async, [paths] {
                       std::vector<QImage> images;
                       for (const QString &p : paths)
                           images.emplace_back(p);
                       return images;
                   }).share();
        // Deferred, so no further thread starts: the first get() runs the lookup in the asking
        // thread, waiting for the whole list. In labels, T1 follows nine R entries and gets i = 9.
        for (qsizetype i = 0; i < paths.size(); ++i)
            decoded.insert(paths[i], std::async(std::launch::deferred, [all, i] {
                                         return all.get()[size_t(i)];
                                     }).share());
    };
    QStringList labels;
    for (auto [group, count] : {std::pair{'R', 9}, std::pair{'T', 15}, std::pair{'D', 7}})
        for (int k = 1; k <= count; ++k)
            labels << labelPath(group, k);
    start({tileSheetPath});
    start(labels);
}

QImage picture(const QString &path) {
    std::shared_future<QImage> found;
    {
        const std::lock_guard lock(mutex);
        found = decoded.value(path);
    }
    return found.valid() ? found.get() : QImage(path);
}

} // namespace assets

// libFuzzer target for the servers file: whatever a deployment writes there.
// Either the file is refused with an error that names it, or every host it
// gives is spliced into the addresses without changing what they mean.
#include "player/stations.h"
#include "forms/runtime_error.h"
#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    player::Servers servers;
    try {
        servers = player::Servers::parse(text, QStringLiteral("servers.conf"));
    } catch (const forms::RuntimeError &e) {
        if (!e.text().startsWith(QLatin1String("Servers file servers.conf")))
            __builtin_trap();
        return 0;
    }
    const player::StationTable table(servers);
    for (auto g : {player::GroupId::Radio, player::GroupId::Television, player::GroupId::Third})
        for (const player::StationEntry &e : table.group(g)) {
            const QUrl url(e.address, QUrl::StrictMode);
            if (!url.isValid() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
                __builtin_trap();
            const QString host = url.host();
            if (host.compare(e.address.section(QLatin1Char('/'), 2, 2).section(QLatin1Char(':'), 0, 0),
                             Qt::CaseInsensitive) != 0)
                __builtin_trap();
        }
    return 0;
}

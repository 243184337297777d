// libFuzzer target for the ASX reader: any bytes a server sends.
#include "media/asx.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)media::asx::sniff(bytes);
    const auto playlist = media::asx::parse(bytes, QUrl(QStringLiteral("http://fuzz.example/a/list.asx")));
    for (const auto &item : playlist.items)
        for (const QUrl &url : item.refs)
            if (!media::asx::isNetworkUrl(url))
                __builtin_trap(); // only network addresses may leave the parser
    return 0;
}

/*
 * Turns the bytes of a ZIP archive into a SkinData, or raises a runtime error that names the file
 * and, for a bad manifest value, its key. Reader checks the archive's directory first, then lets
 * worker threads decode the PNG entries while the calling thread walks the manifest, whose image
 * references wait for the matching result. Objects are read before the kinds that name them, and
 * layers before the animations that drive them. prefetchSkinFile does the opening and starts the
 * decoding ahead of time; readSkinFile takes that work over when path and bytes still match.
 */
#include "reader.h"
#include "libzip.h"
#include "forms/runtime_error.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>

namespace skin {

namespace {

// Only called once open() has found the library loaded.
const Libzip &lz() { return *libzip(); }

const QString ManifestName = QStringLiteral("skin.json");

// discard closes the archive without writing anything back, which fits one that is opened only for
// reading.
struct ZipCloser {
    void operator()(zip_t *z) const { lz().discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *f) const { lz().fclose(f); }
};

// Applied both to the names in the archive and to the names the manifest refers to. Only a whole
// part equal to '..' is refused, so 'a/../b.png' fails while 'a..b.png' passes. Backslash and
// colon are refused anywhere, which rules out Windows forms such as 'C:\x'.
bool safeEntryName(const QString &name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    for (QStringView part : QStringView(name).split(u'/'))
        if (part == u"..")
            return false;
    for (QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

// Words for the "expected ..., found ..." messages. An undefined value, which is what Qt gives for
// an absent key, falls to the default.
QString jsonType(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("true or false");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    default: return QStringLiteral("nothing");
    }
}

// Good for one read: read() moves data_ out at the end. The constructor keeps a reference to the
// bytes, and libzip reads from the same buffer, so the caller's array must outlive the Reader.
class Reader {
public:
    // An image is present only on success. With `unread` set, nothing else is filled in. An
    // invalid size means the bytes are not a PNG; a valid size without an image means that it is
    // over the limits or that decoding failed, and in the second case `error` holds Qt's reason.
    struct Decoded {
        QImage image;
        QSize size;
        QString error;
        bool unread = false; // the entry itself could not be read there
    };
    using Decoding = QHash<QString, std::shared_future<Decoded>>;

    Reader(const QByteArray &bytes, const QString &file) : bytes_(bytes), file_(file) {}

    // open() has to come first, because it fills index_, where startDecoding and entry look names
    // up. Decoding starts before the manifest is parsed so that the workers are busy meanwhile.
    std::shared_ptr<const SkinData> read() {
        open();
        startDecoding();
        const QByteArray manifest = entry(ManifestName, {});
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(manifest, &perr);
        if (perr.error != QJsonParseError::NoError) {
            // Turns the parser's byte offset into a position for the message. For "{\n  x" with
            // offset 4, one newline lies before it, so the line is 2; the column is 4 - (1 + 1) +
            // 1 = 3. On the first line lastIndexOf gives -1, and the sum still works. Columns
            // count bytes, so a non-ASCII character counts more than once.
            const QByteArray before = manifest.left(perr.offset);
            const int line = int(before.count('\n')) + 1;
            const int column = int(before.size() - (before.lastIndexOf('\n') + 1)) + 1;
            fail(QStringLiteral("%1 line %2, column %3: %4")
                     .arg(ManifestName).arg(line).arg(column).arg(perr.errorString()));
        }
        if (!doc.isObject())
            fail(QStringLiteral("%1: the manifest must be a JSON object").arg(ManifestName));
        readManifest(doc.object());
        return std::move(data_);
    }

private:
    // Throws and never returns. The callers count on that: they use a value right after the test
    // that would have failed, without an else or a return.
    [[noreturn]] void fail(const QString &text) const {
        forms::raise(forms::err::BadFileFormat, QStringLiteral("Skin file '%1': %2").arg(file_, text));
    }
    // For errors in the manifest: `key` is the path to the value, such as
    // objects.main.layers[2].place, built up by the methods as they descend.
    [[noreturn]] void bad(const QString &key, const QString &what) const {
        fail(QStringLiteral("%1: %2: %3").arg(ManifestName, key, what));
    }
    QString zipText() const { return QString::fromUtf8(lz().strerror(zip_.get())); }

    // ---- archive ----

public:
    // Checks the whole directory before any entry is inflated: names, duplicates, the number of
    // entries and the sizes they state. Public, with startDecoding, because a prefetch runs these
    // two steps without reading the manifest.
    void open() {
        if (!libzip())
            fail(QStringLiteral("not a readable skin archive (the ZIP library %1 cannot be loaded)")
                     .arg(QLatin1String(TOLMEK_LIBZIP_SONAME)));
        zip_error_t error;
        lz().error_init(&error);
        zip_source_t *source = lz().source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
        // An opened archive owns its source and frees it when it is discarded. Only when opening
        // fails does the source still belong to this method, hence the source_free below.
        if (source)
            zip_.reset(lz().open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (!zip_) {
            // The text belongs to the error, so it is copied into a QString before error_fini
            // releases it.
            const QString why = QString::fromUtf8(lz().error_strerror(&error));
            lz().error_fini(&error);
            if (source)
                lz().source_free(source);
            fail(QStringLiteral("not a readable skin archive (%1)").arg(why));
        }
        lz().error_fini(&error);

        const zip_int64_t count = lz().get_num_entries(zip_.get(), 0);
        if (count < 0 || count > limits::Entries)
            fail(QStringLiteral("the archive holds %1 entries; at most %2 are allowed")
                     .arg(count).arg(limits::Entries));
        qint64 total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            lz().stat_init(&st);
            // libzip marks in `valid` which fields it filled in. Name and size are used below, so
            // an entry that lacks either one is refused.
            if (lz().stat_index(zip_.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
                !(st.valid & ZIP_STAT_SIZE))
                fail(QStringLiteral("entry %1 of the archive cannot be read (%2)").arg(i).arg(zipText()));
            const QString name = QString::fromUtf8(st.name);
            if (!safeEntryName(name))
                fail(QStringLiteral("entry '%1' has a name that leaves the archive; names are relative "
                                    "paths without '..'").arg(name));
            if (index_.contains(name))
                fail(QStringLiteral("entry '%1' appears twice").arg(name));
            // Compared as unsigned, before the cast to qint64 below: a huge stated size would turn
            // negative there and slip under the total.
            if (st.size > zip_uint64_t(limits::EntrySize))
                fail(QStringLiteral("entry '%1' is %2 bytes uncompressed; at most %3 are allowed")
                         .arg(name).arg(st.size).arg(limits::EntrySize));
            // Tested after each entry, not once at the end. As every size added is within the
            // entry limit, the sum stops soon after it passes the total and cannot overflow.
            total += qint64(st.size);
            if (total > limits::TotalSize)
                fail(QStringLiteral("the entries hold more than %1 bytes uncompressed").arg(limits::TotalSize));
            index_.insert(name, {zip_uint64_t(i), qint64(st.size)});
        }
    }

private:
    // Inflates one entry on the calling thread. `key` is the manifest key that asked for it and
    // only serves the messages; it is empty for the manifest itself.
    QByteArray entry(const QString &name, const QString &key) {
        const QString where = key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key);
        const auto it = index_.constFind(name);
        if (it == index_.constEnd())
            fail(QStringLiteral("no entry '%1' in the archive%2").arg(name, where));
        // The manifest has a limit of its own, besides the one that open() applies to each entry.
        if (name == ManifestName && it->size > limits::ManifestSize)
            fail(QStringLiteral("entry '%1' is %2 bytes; at most %3 are allowed")
                     .arg(name).arg(it->size).arg(limits::ManifestSize));
        std::unique_ptr<zip_file_t, ZipFileCloser> f(lz().fopen_index(zip_.get(), it->index, 0));
        if (!f)
            fail(QStringLiteral("entry '%1'%2 cannot be opened (%3)").arg(name, where, zipText()));
        QByteArray out(it->size, Qt::Uninitialized);
        qint64 got = 0;
        while (got < it->size) {
            const zip_int64_t n = lz().fread(f.get(), out.data() + got, zip_uint64_t(it->size - got));
            if (n <= 0)
                break;
            got += n;
        }
        // One more read reaches the end, where the checksum is tested, and
        // catches data longer than the size the archive states.
        char extra;
        // After a short read there is no point in reading on; -1 then leads to libzip's own error
        // text instead of the message about surplus data.
        const zip_int64_t more = got == it->size ? lz().fread(f.get(), &extra, 1) : -1;
        if (got != it->size || more != 0)
            fail(QStringLiteral("entry '%1'%2 is damaged (%3)")
                     .arg(name, where, more > 0 ? QStringLiteral("more data than stated")
                                                : QString::fromUtf8(lz().file_strerror(f.get()))));
        return out;
    }

public:
    // Every PNG of the archive is inflated and decoded at once on worker
    // threads, while the manifest is read; its references then take the results.
    // A few workers share the images, largest first: a thread for each
    // image costs more in starting threads than the small ones take.
    Decoding startDecoding() {
        struct Job {
            QString name;
            zip_uint64_t index;
            qint64 size;
        };
        std::vector<Job> jobs;
        // Results taken over from a prefetch are already in decoding_ and are not decoded again.
        // An image whose name does not end in .png gets no job; image() reads it itself when the
        // manifest refers to it.
        for (auto it = index_.constBegin(); it != index_.constEnd(); ++it)
            if (it.key().endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && !decoding_.contains(it.key()))
                jobs.push_back({it.key(), it->index, it->size});
        if (jobs.empty())
            return decoding_;
        // A large image begun last would keep one worker busy after the others had run out of
        // work.
        std::stable_sort(jobs.begin(), jobs.end(), [](const Job &a, const Job &b) { return a.size > b.size; });

        // Owned by the results: the last of them to go joins the workers.
        struct Pool {
            std::vector<std::promise<Decoded>> done;
            std::atomic<size_t> next{0};
            std::vector<std::future<void>> workers;
            ~Pool() { workers.clear(); } // before the promises they fulfil
        };
        // The promises are made in full before the first worker starts, so the vector does not
        // move while the threads write to it.
        auto pool = std::make_shared<Pool>();
        pool->done.resize(jobs.size());
        // Each result is a deferred future wrapped round a promise's future. Asking for it runs
        // the lambda on the asking thread, which waits there for the worker. The wrapper is there
        // for its capture: it ties the pool's life to the results, including those of images that
        // the manifest never mentions.
        for (size_t k = 0; k < jobs.size(); ++k)
            decoding_.insert(jobs[k].name,
                             std::async(std::launch::deferred, [pool, result = pool->done[k].get_future().share()] {
                                 return result.get();
                             }).share());
        // The workers get a plain pointer. A shared one could make a worker the last owner of the
        // pool, whose destructor would then wait for the very thread it runs on. The pointer stays
        // valid because that destructor joins the workers before the pool's memory goes.
        Pool *p = pool.get();
        // Two images get two workers, ten get four.
        const size_t count = std::min<size_t>(jobs.size(), 4);
        for (size_t w = 0; w < count; ++w)
            p->workers.push_back(std::async(std::launch::async, [p, jobs, archive = bytes_] {
                // fetch_add hands out each index exactly once, so no promise is fulfilled twice
                // and no lock is needed. A worker ends when the index passes the last job. The
                // captured copy of the archive keeps the bytes alive when the Reader goes before
                // the decoding is done, as it does after a prefetch.
                for (size_t k; (k = p->next.fetch_add(1)) < jobs.size();) {
                    try {
                        p->done[k].set_value(decodeEntry(archive, jobs[k].index, jobs[k].size));
                    } catch (...) {
                        // Without this the thread asking for the image would get a broken promise
                        // instead of the real cause; stored here, the exception is thrown again
                        // from get().
                        p->done[k].set_exception(std::current_exception());
                    }
                }
            }));
        return decoding_;
    }
    // Must be called before read(), whose startDecoding then skips the names it finds here. The
    // results have to come from the same bytes; readSkinFile compares them first.
    void takeDecoding(const Decoding &decoding) { decoding_ = decoding; }

private:
    // On a worker: a handle on the archive of its own, since one is not to be
    // shared between threads. The sizes were checked when the archive was opened.
    static Decoded decodeEntry(QByteArray archive, zip_uint64_t index, qint64 size) {
        // The answer for every failure to read the entry. A worker does not know which manifest
        // key wants the image, so it reports nothing itself; image() reads the entry again and
        // raises the error with the key.
        Decoded unread;
        unread.unread = true;
        zip_error_t error;
        lz().error_init(&error);
        zip_source_t *source = lz().source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
        // Opened without ZIP_CHECKCONS, since open() has already run that check on the same bytes.
        // As there, the source is freed by hand only when no archive took it over.
        std::unique_ptr<zip_t, ZipCloser> zip(source ? lz().open_from_source(source, ZIP_RDONLY, &error) : nullptr);
        lz().error_fini(&error);
        if (!zip) {
            if (source)
                lz().source_free(source);
            return unread;
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> f(lz().fopen_index(zip.get(), index, 0));
        if (!f)
            return unread;
        QByteArray bytes(size, Qt::Uninitialized);
        qint64 got = 0;
        while (got < size) {
            const zip_int64_t n = lz().fread(f.get(), bytes.data() + got, zip_uint64_t(size - got));
            if (n <= 0)
                break;
            got += n;
        }
        char extra;
        // The extra read must return 0, the end of the data: this is where libzip tests the
        // checksum, and a longer entry would return 1.
        if (got != size || lz().fread(f.get(), &extra, 1) != 0)
            return unread;
        return decodePng(std::move(bytes));
    }

    // Used by the workers and, for entries they did not supply, by image(). It touches no member,
    // so it can run on several threads at once.
    static Decoded decodePng(QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        // Together with the "png" format given above, this keeps Qt from trying its other image
        // readers on the data.
        reader.setDecideFormatFromContent(false);
        // The limit is in megabytes, counted at four bytes a pixel. The division rounds down, so
        // one is added, which also keeps the value off 0, Qt's setting for no limit. It is a
        // static setting in Qt and holds for every QImageReader of the process.
        reader.setAllocationLimit(int(limits::ImagePixels * 4 / (1 << 20)) + 1);
        Decoded d;
        d.size = reader.canRead() ? reader.size() : QSize();
        // Judged from the header, before memory for the pixels is taken. The product is formed in
        // 64 bits so that two large sides cannot overflow it. image() repeats these tests to
        // choose its message, so the two places must stay in step.
        if (!d.size.isValid() || d.size.isEmpty() || d.size.width() > limits::ImageSide ||
            d.size.height() > limits::ImageSide || qint64(d.size.width()) * d.size.height() > limits::ImagePixels)
            return d; // never decoded: the size alone is reported
        const QImage img = reader.read();
        // A decoded size that differs from the header's is refused too, since the limits were
        // tested on the header's.
        if (img.isNull() || img.size() != d.size)
            d.error = reader.errorString();
        else
            d.image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return d;
    }

    // Gives the decoded image for a manifest reference, waiting for its worker if need be. Each
    // name is resolved once and kept in images_, so objects that share an entry share its pixels.
    // The reference points into that hash and may go stale at the next insertion; paint() copies
    // the QImage at once.
    const QImage &image(const QString &name, const QString &key) {
        if (const auto it = images_.constFind(name); it != images_.constEnd())
            return *it;
        if (!safeEntryName(name))
            bad(key, QStringLiteral("'%1' is not a name inside the archive").arg(name));
        const auto pending = decoding_.constFind(name);
        // A name without a job, including one that is not in the archive, is treated as unread;
        // entry() below then either reads it or reports it missing.
        Decoded d = pending != decoding_.constEnd() ? pending->get() : Decoded{{}, {}, {}, true};
        if (d.unread) // read here, where a damaged entry is reported with its key
            d = decodePng(entry(name, key));
        const QString where = QStringLiteral("entry '%1' (%2)").arg(name, key);
        if (!d.size.isValid() || d.size.isEmpty())
            fail(QStringLiteral("%1 is not a PNG image").arg(where));
        if (d.size.width() > limits::ImageSide || d.size.height() > limits::ImageSide ||
            qint64(d.size.width()) * d.size.height() > limits::ImagePixels)
            fail(QStringLiteral("%1: the image is %2x%3 pixels; at most %4 pixels a side and %5 in all "
                                "are allowed")
                     .arg(where).arg(d.size.width()).arg(d.size.height()).arg(limits::ImageSide)
                     .arg(limits::ImagePixels));
        if (d.image.isNull())
            fail(QStringLiteral("%1 cannot be decoded (%2)").arg(where, d.error));
        return *images_.insert(name, d.image);
    }

    // ---- manifest values ----

    void keys(const QJsonObject &o, const QString &key, std::initializer_list<const char *> allowed) const {
        // Refuses keys outside the allowed list, so a misspelt optional key is reported instead of
        // silently ignored. A key that a method newly reads must therefore be added to its list as
        // well.
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char *a : allowed)
                known = known || it.key() == QLatin1String(a);
            if (!known)
                bad(key, QStringLiteral("unknown key '%1'").arg(it.key()));
        }
    }
    QJsonObject object(const QJsonValue &v, const QString &key) const {
        if (!v.isObject())
            bad(key, QStringLiteral("expected an object, found %1").arg(jsonType(v)));
        return v.toObject();
    }
    QJsonArray list(const QJsonValue &v, const QString &key) const {
        if (!v.isArray())
            bad(key, QStringLiteral("expected a list, found %1").arg(jsonType(v)));
        return v.toArray();
    }
    QString string(const QJsonValue &v, const QString &key) const {
        if (!v.isString())
            bad(key, QStringLiteral("expected a string, found %1").arg(jsonType(v)));
        return v.toString();
    }
    // Both bounds are allowed values. The test for finite numbers is separate because NaN would
    // pass both comparisons.
    double number(const QJsonValue &v, const QString &key, double lo, double hi) const {
        if (!v.isDouble())
            bad(key, QStringLiteral("expected a number, found %1").arg(jsonType(v)));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < lo || d > hi)
            bad(key, QStringLiteral("%1 is outside %2 to %3").arg(d).arg(lo).arg(hi));
        return d;
    }
    // 2.0 is accepted and 2.5 is not. The range is tested first, with bounds that are ints
    // themselves, so the final cast cannot overflow.
    int integer(const QJsonValue &v, const QString &key, int lo, int hi) const {
        const double d = number(v, key, lo, hi);
        if (d != std::floor(d))
            bad(key, QStringLiteral("expected a whole number, found %1").arg(d));
        return int(d);
    }
    bool boolean(const QJsonValue &v, const QString &key) const {
        if (!v.isBool())
            bad(key, QStringLiteral("expected true or false, found %1").arg(jsonType(v)));
        return v.toBool();
    }
    // Alpha comes last and is 255 when left out: #ff800080 gives red 255, green 128, blue 0, alpha
    // 128. The digits are tested one by one because toInt would also accept a sign or a space
    // within a pair.
    QColor color(const QJsonValue &v, const QString &key) const {
        const QString s = string(v, key);
        static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
        bool ok = (s.size() == 7 || s.size() == 9) && s.startsWith(u'#');
        for (qsizetype i = 1; ok && i < s.size(); ++i)
            ok = hex.contains(s[i]);
        if (!ok)
            bad(key, QStringLiteral("'%1' is not a colour; write #rrggbb or #rrggbbaa").arg(s));
        const auto byte = [&](int at) { return s.mid(at, 2).toInt(nullptr, 16); };
        return QColor(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
    }
    QMargins margins(const QJsonValue &v, const QString &key, int hi) const {
        const QJsonArray a = list(v, key);
        if (a.size() != 4)
            bad(key, QStringLiteral("expected 4 whole numbers: left, top, right, bottom"));
        int m[4];
        // The index goes into the key, so a bad third number is reported as key[2].
        for (int i = 0; i < 4; ++i)
            m[i] = integer(a[i], QStringLiteral("%1[%2]").arg(key).arg(i), 0, hi);
        return QMargins(m[0], m[1], m[2], m[3]);
    }

    // Reads the fill keys (color, image, slices) of an object; `frames`
    // divides the image into a strip for the slices' check.
    Paint paint(const QJsonObject &o, const QString &key, bool required, int frames = 1) {
        // An image in the result is never null when the key was given, because image() raises an
        // error otherwise. The caller has already checked the key list, which is how layers are
        // kept from having a color: their list lacks it.
        Paint p;
        if (o.contains(u"color"))
            p.color = color(o[u"color"], key + QStringLiteral(".color"));
        if (o.contains(u"image"))
            p.image = image(string(o[u"image"], key + QStringLiteral(".image")), key + QStringLiteral(".image"));
        if (o.contains(u"slices")) {
            const QString sk = key + QStringLiteral(".slices");
            if (p.image.isNull())
                bad(sk, QStringLiteral("slices need an image"));
            p.slices = margins(o[u"slices"], sk, limits::ImageSide);
            // Slices apply to one frame, not to the strip: an image 120 wide with 4 frames allows
            // left and right slices of 30 together. A sum equal to the size passes and leaves an
            // empty centre.
            const int w = p.image.width() / frames, h = p.image.height();
            if (p.slices->left() + p.slices->right() > w || p.slices->top() + p.slices->bottom() > h)
                bad(sk, QStringLiteral("the slices are larger than the %1x%2 image").arg(w).arg(h));
        }
        if (required && p.isNull())
            bad(key, QStringLiteral("needs a color or an image"));
        return p;
    }
    // Reads a fill that sits under a key of its own. A missing optional one comes back null, which
    // is how a button's hover, pressed and disabled states ask for the normal look. One that is
    // present must hold a color or an image, so an empty object is an error.
    Paint paintObject(const QJsonObject &parent, const char *name, const QString &key, bool required) {
        const QString k = key + u'.' + QLatin1String(name);
        if (!parent.contains(QLatin1String(name))) {
            if (required)
                bad(k, QStringLiteral("missing"));
            return {};
        }
        const QJsonObject o = object(parent[QLatin1String(name)], k);
        keys(o, k, {"color", "image", "slices"});
        return paint(o, k, true);
    }

    // `needsSize` is for places with no image to take a size from. Edges may be negative and so
    // lie outside the surface; sizes may not.
    Place place(const QJsonValue &v, const QString &key, bool needsSize) const {
        const QJsonObject o = object(v, key);
        keys(o, key, {"left", "top", "right", "bottom", "width", "height"});
        Place p;
        const auto field = [&](const char *name, int lo) -> std::optional<int> {
            if (!o.contains(QLatin1String(name)))
                return std::nullopt;
            return integer(o[QLatin1String(name)], key + u'.' + QLatin1String(name), lo, limits::Coordinate);
        };
        p.left = field("left", -limits::Coordinate);
        p.top = field("top", -limits::Coordinate);
        p.right = field("right", -limits::Coordinate);
        p.bottom = field("bottom", -limits::Coordinate);
        p.width = field("width", 0);
        p.height = field("height", 0);
        // Two of the three settle the axis, and a third could contradict them: left 10, right 10
        // and width 50 fit only a surface 70 wide. Fewer than two are fine here, as Place::resolve
        // has defaults.
        if (p.left && p.right && p.width)
            bad(key, QStringLiteral("give at most two of left, right and width"));
        if (p.top && p.bottom && p.height)
            bad(key, QStringLiteral("give at most two of top, bottom and height"));
        if (needsSize && !(p.width || (p.left && p.right)))
            bad(key, QStringLiteral("needs a width, or both left and right"));
        if (needsSize && !(p.height || (p.top && p.bottom)))
            bad(key, QStringLiteral("needs a height, or both top and bottom"));
        return p;
    }

    // Fields left out keep the defaults that stand for the widget's own font. A pixelSize of 0 has
    // that meaning, so the manifest may only give 1 or more.
    Font font(const QJsonValue &v, const QString &key) const {
        const QJsonObject o = object(v, key);
        keys(o, key, {"family", "pixelSize", "bold"});
        Font f;
        if (o.contains(u"family"))
            f.family = string(o[u"family"], key + QStringLiteral(".family"));
        if (o.contains(u"pixelSize"))
            f.pixelSize = integer(o[u"pixelSize"], key + QStringLiteral(".pixelSize"), 1, 256);
        if (o.contains(u"bold"))
            f.bold = boolean(o[u"bold"], key + QStringLiteral(".bold"));
        return f;
    }

    // ---- manifest structure ----

    void readManifest(const QJsonObject &root) {
        // Checks the format number before anything that depends on it. Name and author are only
        // tested for being strings and are not kept.
        keys(root, QStringLiteral("(top)"), {"format", "name", "author", "kinds", "objects"});
        if (!root.contains(u"format"))
            bad(QStringLiteral("format"), QStringLiteral("missing"));
        // The range is wider than the one accepted value, so that a manifest of format 2 gets the
        // message about the format and not one about a range.
        if (integer(root[u"format"], QStringLiteral("format"), 0, 1000) != 1)
            bad(QStringLiteral("format"), QStringLiteral("this program reads format 1"));
        if (root.contains(u"name"))
            string(root[u"name"], QStringLiteral("name"));
        if (root.contains(u"author"))
            string(root[u"author"], QStringLiteral("author"));
        if (!root.contains(u"objects"))
            bad(QStringLiteral("objects"), QStringLiteral("missing"));
        const QJsonObject objects = object(root[u"objects"], QStringLiteral("objects"));
        if (objects.size() > limits::Objects)
            bad(QStringLiteral("objects"), QStringLiteral("%1 objects; at most %2 are allowed")
                                               .arg(objects.size()).arg(limits::Objects));
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            const QString key = QStringLiteral("objects.") + it.key();
            if (it.key().isEmpty())
                bad(QStringLiteral("objects"), QStringLiteral("an object has an empty name"));
            // Lookups ignore letter case, so "Main" and "main" would claim the same slot in
            // byFoldedName.
            if (data_->byFoldedName.contains(it.key().toCaseFolded()))
                bad(key, QStringLiteral("another object has this name (letter case is ignored)"));
            auto obj = std::make_unique<Object>();
            obj->name = it.key();
            readObject(*obj, object(it.value(), key), key);
            // The hash holds a plain pointer. It stays valid after the move on the next line,
            // because moving a unique_ptr leaves the Object where it is.
            data_->byFoldedName.insert(obj->name.toCaseFolded(), obj.get());
            data_->objects.push_back(std::move(obj));
        }
        // Has to follow the objects, since each kind is resolved to one of them. Kinds left out
        // stay nullptr in data_->kinds.
        if (root.contains(u"kinds")) {
            const QJsonObject kinds = object(root[u"kinds"], QStringLiteral("kinds"));
            keys(kinds, QStringLiteral("kinds"), {"window", "button", "frame", "picturebox"});
            for (auto it = kinds.begin(); it != kinds.end(); ++it) {
                const QString key = QStringLiteral("kinds.") + it.key();
                const QString name = string(it.value(), key);
                const Object *obj = nullptr;
                // Compared exactly, letter case included, unlike SkinData::find.
                for (const auto &o : data_->objects)
                    if (o->name == name)
                        obj = o.get();
                if (!obj)
                    bad(key, QStringLiteral("no object named '%1'").arg(name));
                // The key list above has already limited the key to the four type names, so this
                // lookup succeeds. An object of another type is refused, because each type fills
                // different fields of Object.
                const Type want = typeNamed(it.key(), key);
                if (obj->type != want)
                    bad(key, QStringLiteral("object '%1' is not of type '%2'").arg(name, it.key()));
                data_->kinds[size_t(want)] = obj;
            }
        }
    }

    // No return is needed at the end, as bad() does not return. The names here must match the key
    // list for the kinds in readManifest.
    Type typeNamed(const QString &s, const QString &key) const {
        if (s == u"window") return Type::Window;
        if (s == u"button") return Type::Button;
        if (s == u"frame") return Type::Frame;
        if (s == u"picturebox") return Type::PictureBox;
        bad(key, QStringLiteral("'%1' is not a type; use window, button, frame or picturebox").arg(s));
    }

    // The type is read first because it decides which other keys are allowed. Each case checks the
    // full list for its type, including layers and animations, which are then read in common
    // below.
    void readObject(Object &obj, const QJsonObject &o, const QString &key) {
        if (!o.contains(u"type"))
            bad(key + QStringLiteral(".type"), QStringLiteral("missing"));
        obj.type = typeNamed(string(o[u"type"], key + QStringLiteral(".type")), key + QStringLiteral(".type"));
        switch (obj.type) {
        case Type::Window:
            keys(o, key, {"type", "frame", "client", "layers", "animations"});
            if (o.contains(u"frame"))
                obj.frame = windowFrame(object(o[u"frame"], key + QStringLiteral(".frame")), key + QStringLiteral(".frame"));
            obj.client = paintObject(o, "client", key, false);
            break;
        case Type::Button:
            keys(o, key, {"type", "normal", "hover", "pressed", "disabled", "text", "layers", "animations"});
            obj.normal = paintObject(o, "normal", key, true);
            obj.hover = paintObject(o, "hover", key, false);
            obj.pressed = paintObject(o, "pressed", key, false);
            obj.disabled = paintObject(o, "disabled", key, false);
            if (o.contains(u"text")) {
                const QString tk = key + QStringLiteral(".text");
                const QJsonObject t = object(o[u"text"], tk);
                keys(t, tk, {"color", "font"});
                if (t.contains(u"color"))
                    obj.textColor = color(t[u"color"], tk + QStringLiteral(".color"));
                if (t.contains(u"font"))
                    obj.font = font(t[u"font"], tk + QStringLiteral(".font"));
            }
            break;
        case Type::Frame:
            keys(o, key, {"type", "background", "layers", "animations"});
            obj.background = paintObject(o, "background", key, false);
            break;
        case Type::PictureBox:
            // A picture box shows its own pictures: the skin draws nothing on it.
            keys(o, key, {"type"});
            break;
        }
        // Layers go before animations: a track names its layer, and track() looks that name up in
        // obj.layers.
        if (o.contains(u"layers"))
            layers(obj, list(o[u"layers"], key + QStringLiteral(".layers")), key + QStringLiteral(".layers"));
        if (o.contains(u"animations"))
            animations(obj, object(o[u"animations"], key + QStringLiteral(".animations")),
                       key + QStringLiteral(".animations"));
    }

    WindowFrame windowFrame(const QJsonObject &o, const QString &key) {
        keys(o, key, {"margins", "color", "image", "slices", "mask", "caption", "icon", "close"});
        WindowFrame f;
        if (!o.contains(u"margins"))
            bad(key + QStringLiteral(".margins"), QStringLiteral("missing"));
        f.margins = margins(o[u"margins"], key + QStringLiteral(".margins"), 512);
        // A frame with any margin has an area to fill and needs a color or an image. With all four
        // margins 0 the fill may be left out.
        f.paint = paint(o, key, !f.margins.isNull());
        if (o.contains(u"mask"))
            f.mask = boolean(o[u"mask"], key + QStringLiteral(".mask"));
        // The window's shape is taken from the image's alpha, which a plain color cannot supply.
        if (f.mask && f.paint.image.isNull())
            bad(key + QStringLiteral(".mask"), QStringLiteral("a mask needs the frame's image"));
        if (o.contains(u"caption")) {
            const QString ck = key + QStringLiteral(".caption");
            const QJsonObject c = object(o[u"caption"], ck);
            keys(c, ck, {"place", "color", "font", "align"});
            Caption cap;
            if (!c.contains(u"place"))
                bad(ck + QStringLiteral(".place"), QStringLiteral("missing"));
            // Text has no natural size to fall back on, so the place must settle both width and
            // height. The same goes for the icon below.
            cap.place = place(c[u"place"], ck + QStringLiteral(".place"), true);
            cap.color = c.contains(u"color") ? color(c[u"color"], ck + QStringLiteral(".color")) : QColor(Qt::black);
            if (c.contains(u"font"))
                cap.font = font(c[u"font"], ck + QStringLiteral(".font"));
            if (c.contains(u"align")) {
                const QString a = string(c[u"align"], ck + QStringLiteral(".align"));
                if (a == u"left")
                    cap.align = Qt::AlignLeft | Qt::AlignVCenter;
                else if (a == u"center")
                    cap.align = Qt::AlignHCenter | Qt::AlignVCenter;
                else if (a == u"right")
                    cap.align = Qt::AlignRight | Qt::AlignVCenter;
                else
                    bad(ck + QStringLiteral(".align"), QStringLiteral("'%1' is not left, center or right").arg(a));
            }
            f.caption = cap;
        }
        if (o.contains(u"icon")) {
            const QString ik = key + QStringLiteral(".icon");
            const QJsonObject i = object(o[u"icon"], ik);
            keys(i, ik, {"place"});
            if (!i.contains(u"place"))
                bad(ik + QStringLiteral(".place"), QStringLiteral("missing"));
            f.icon = place(i[u"place"], ik + QStringLiteral(".place"), true);
        }
        if (o.contains(u"close")) {
            const QString ck = key + QStringLiteral(".close");
            const QJsonObject c = object(o[u"close"], ck);
            keys(c, ck, {"place", "normal", "hover", "pressed"});
            CloseBox box;
            box.normal = paintObject(c, "normal", ck, true);
            box.hover = paintObject(c, "hover", ck, false);
            box.pressed = paintObject(c, "pressed", ck, false);
            if (!c.contains(u"place"))
                bad(ck + QStringLiteral(".place"), QStringLiteral("missing"));
            // Depends on the normal paint, which is therefore read first: its image can supply the
            // size of the box, while a plain color cannot. The hover and pressed images do not
            // count for this.
            box.place = place(c[u"place"], ck + QStringLiteral(".place"), box.normal.image.isNull());
            f.close = box;
        }
        return f;
    }

    // Appends in manifest order, which is also the drawing order, so later layers cover earlier
    // ones. The position in the list is the number that tracks refer to.
    void layers(Object &obj, const QJsonArray &a, const QString &key) {
        if (obj.type == Type::PictureBox)
            bad(key, QStringLiteral("a picture box has no layers"));
        if (a.size() > limits::Layers)
            bad(key, QStringLiteral("%1 layers; at most %2 are allowed").arg(a.size()).arg(limits::Layers));
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString lk = QStringLiteral("%1[%2]").arg(key).arg(i);
            const QJsonObject o = object(a[i], lk);
            keys(o, lk, {"name", "surface", "image", "slices", "frames", "place", "opacity", "dx", "dy",
                         "reveal", "frame"});
            Layer l;
            if (!o.contains(u"name"))
                bad(lk + QStringLiteral(".name"), QStringLiteral("missing"));
            l.name = string(o[u"name"], lk + QStringLiteral(".name"));
            // Tracks find their layer by name, so a second layer with the same name would make the
            // reference ambiguous.
            for (const Layer &other : obj.layers)
                if (other.name == l.name)
                    bad(lk + QStringLiteral(".name"), QStringLiteral("another layer is named '%1'").arg(l.name));
            if (o.contains(u"surface")) {
                const QString sk = lk + QStringLiteral(".surface");
                if (obj.type != Type::Window)
                    bad(sk, QStringLiteral("only a window's layers choose a surface"));
                const QString s = string(o[u"surface"], sk);
                if (s != u"client" && s != u"frame")
                    bad(sk, QStringLiteral("'%1' is not client or frame").arg(s));
                l.onClient = s == u"client";
            }
            if (!o.contains(u"image"))
                bad(lk + QStringLiteral(".image"), QStringLiteral("missing"));
            // Read before the paint and the initial values, since both use the number of frames:
            // the first for checking the slices, the second for the highest frame number.
            if (o.contains(u"frames")) {
                l.frames = integer(o[u"frames"], lk + QStringLiteral(".frames"), 1, 256);
            }
            l.paint = paint(o, lk, true, l.frames);
            // Frames must be equally wide: 120 pixels make 4 frames of 30, while 122 are refused.
            // This can only be tested once paint() has loaded the image.
            if (l.paint.image.width() % l.frames != 0)
                bad(lk + QStringLiteral(".frames"), QStringLiteral("the image's width %1 does not divide into %2 frames")
                                                         .arg(l.paint.image.width()).arg(l.frames));
            // Without a place the layer sits at the top left in the size of one frame.
            if (o.contains(u"place"))
                l.place = place(o[u"place"], lk + QStringLiteral(".place"), false);
            // Properties left out keep Layer's defaults: fully opaque, not shifted, fully
            // revealed, frame 0.
            for (int p = 0; p < PropCount; ++p) {
                const char *name = propName(Prop(p));
                if (o.contains(QLatin1String(name)))
                    l.initial[size_t(p)] = propValue(o[QLatin1String(name)], lk + u'.' + QLatin1String(name), Prop(p), l);
            }
            obj.layers.push_back(std::move(l));
        }
    }

    // In the order of the enum Prop, which is used as the index. These are the manifest's keys as
    // well, so a new property also needs its name in the key lists of layers() and track().
    static const char *propName(Prop p) {
        static const char *const names[PropCount] = {"opacity", "dx", "dy", "reveal", "frame"};
        return names[p];
    }
    // One range for a property, whether it is an initial value or a track's start or end. Opacity
    // and reveal go from 0 to 1; offsets may be negative. Frame numbers must be whole and count
    // from 0, so 4 frames allow 0 to 3.
    float propValue(const QJsonValue &v, const QString &key, Prop p, const Layer &l) const {
        switch (p) {
        case Opacity:
        case Reveal:
            return float(number(v, key, 0, 1));
        case Dx:
        case Dy:
            return float(number(v, key, -limits::Coordinate, limits::Coordinate));
        default:
            return float(integer(v, key, 0, l.frames - 1));
        }
    }

    // Gives the object its animations and counts its channels. Channel names are local to the
    // object and replaced by numbers, so nothing has to compare them later.
    void animations(Object &obj, const QJsonObject &o, const QString &key) {
        if (obj.type == Type::PictureBox)
            bad(key, QStringLiteral("a picture box has no animations"));
        if (o.size() > limits::Animations)
            bad(key, QStringLiteral("%1 animations; at most %2 are allowed").arg(o.size()).arg(limits::Animations));
        QStringList channels;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString ak = key + u'.' + it.key();
            if (it.key().isEmpty())
                bad(key, QStringLiteral("an animation has an empty name"));
            const QJsonObject a = object(it.value(), ak);
            keys(a, ak, {"channel", "tracks"});
            Animation anim;
            anim.name = it.key();
            const QString channel = a.contains(u"channel") ? string(a[u"channel"], ak + QStringLiteral(".channel")) : QString();
            // Numbers follow the first appearance of each name. Channels "x", "y", "x" become 0,
            // 1, 0, and obj.channels ends up as 2. Animations that give no channel share one.
            anim.channel = int(channels.indexOf(channel));
            if (anim.channel < 0) {
                anim.channel = int(channels.size());
                channels.append(channel);
            }
            if (!a.contains(u"tracks"))
                bad(ak + QStringLiteral(".tracks"), QStringLiteral("missing"));
            const QJsonArray tracks = list(a[u"tracks"], ak + QStringLiteral(".tracks"));
            if (tracks.isEmpty() || tracks.size() > limits::Tracks)
                bad(ak + QStringLiteral(".tracks"), QStringLiteral("give 1 to %1 tracks").arg(limits::Tracks));
            for (qsizetype i = 0; i < tracks.size(); ++i) {
                const QString tk = QStringLiteral("%1.tracks[%2]").arg(ak).arg(i);
                Track t = track(obj, object(tracks[i], tk), tk);
                // Two tracks of one animation on the same property would compete for a single
                // value. Other animations of the object may drive the same property.
                for (const Track &other : anim.tracks)
                    if (other.layer == t.layer && other.prop == t.prop)
                        bad(tk, QStringLiteral("another track of this animation drives %1 of this layer")
                                    .arg(QLatin1String(propName(t.prop))));
                // The end of the latest track: one with delay 100 and duration 200 and another
                // with delay 0 and duration 250 give 300.
                anim.length = std::max(anim.length, t.delay + t.duration);
                anim.tracks.push_back(t);
            }
            // The size before the push below is the position the animation is about to get, so
            // these two lines must keep their order. The name goes in with its letter case as
            // written.
            obj.animationIndex.insert(anim.name, int(obj.animations.size()));
            obj.animations.push_back(std::move(anim));
        }
        obj.channels = int(channels.size());
    }

    Track track(const Object &obj, const QJsonObject &o, const QString &key) const {
        keys(o, key, {"layer", "opacity", "dx", "dy", "reveal", "frame", "delay", "duration", "easing"});
        Track t;
        if (!o.contains(u"layer"))
            bad(key + QStringLiteral(".layer"), QStringLiteral("missing"));
        const QString layer = string(o[u"layer"], key + QStringLiteral(".layer"));
        // -1 stands for not found; 0 is a real layer.
        t.layer = -1;
        for (size_t i = 0; i < obj.layers.size(); ++i)
            if (obj.layers[i].name == layer)
                t.layer = int(i);
        if (t.layer < 0)
            bad(key + QStringLiteral(".layer"), QStringLiteral("the object has no layer '%1'").arg(layer));
        const Layer &l = obj.layers[size_t(t.layer)];
        // The loop keeps the last property it meets and counts them all. The test after it refuses
        // none as well as several, so the track that is returned has just the one.
        int props = 0;
        for (int p = 0; p < PropCount; ++p) {
            const QLatin1String name(propName(Prop(p)));
            if (!o.contains(name))
                continue;
            ++props;
            t.prop = Prop(p);
            const QString pk = key + u'.' + name;
            // [0, 1] sets both ends. A plain 1 sets only `to` and leaves `from` empty, so the
            // animation sets out from the value the layer has at that moment.
            if (o[name].isArray()) {
                const QJsonArray a = o[name].toArray();
                if (a.size() != 2)
                    bad(pk, QStringLiteral("expected a value to reach, or a list of two: from and to"));
                t.from = propValue(a[0], pk + QStringLiteral("[0]"), Prop(p), l);
                t.to = propValue(a[1], pk + QStringLiteral("[1]"), Prop(p), l);
            } else {
                t.to = propValue(o[name], pk, Prop(p), l);
            }
        }
        if (props != 1)
            bad(key, QStringLiteral("a track drives exactly one of opacity, dx, dy, reveal and frame"));
        if (o.contains(u"delay"))
            t.delay = integer(o[u"delay"], key + QStringLiteral(".delay"), 0, limits::Duration);
        if (o.contains(u"duration"))
            t.duration = integer(o[u"duration"], key + QStringLiteral(".duration"), 0, limits::Duration);
        if (o.contains(u"easing")) {
            const QString e = string(o[u"easing"], key + QStringLiteral(".easing"));
            if (e == u"linear") t.easing = Easing::Linear;
            else if (e == u"in") t.easing = Easing::In;
            else if (e == u"out") t.easing = Easing::Out;
            else if (e == u"inOut") t.easing = Easing::InOut;
            else bad(key + QStringLiteral(".easing"), QStringLiteral("'%1' is not linear, in, out or inOut").arg(e));
        }
        return t;
    }

    // What open() learned of an entry. The index lets a worker open the entry through its own
    // handle without searching for the name, and the size tells how much to allocate.
    struct Entry {
        zip_uint64_t index;
        qint64 size;
    };
    const QByteArray &bytes_;
    QString file_;
    // Reads straight from bytes_ and is used only by the thread that runs this Reader; each worker
    // opens an archive handle of its own for every image.
    std::unique_ptr<zip_t, ZipCloser> zip_;
    QHash<QString, Entry> index_;
    QHash<QString, QImage> images_;
    // When a read fails, letting go of these results waits for their workers, unless another copy
    // of them is still held.
    QHash<QString, std::shared_future<Decoded>> decoding_;
    std::shared_ptr<SkinData> data_ = std::make_shared<SkinData>();
};

} // namespace

// For bytes already in memory. It uses no prefetched work and leaves any that is waiting
// untouched.
std::shared_ptr<const SkinData> readSkin(const QByteArray &bytes, const QString &file) {
    return Reader(bytes, file).read();
}

namespace {

// Reads the whole file or raises an error that fits the cause: not found, not a plain file, too
// large, or not readable. The size is tested before reading, so an oversized file is not loaded
// first.
QByteArray fileBytes(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        forms::raise(forms::err::FileNotFound,
                     QStringLiteral("File not found: skin file '%1' (looked for %2)").arg(path, info.absoluteFilePath()));
    if (!info.isFile())
        forms::raise(forms::err::PathFileAccess, QStringLiteral("Skin file '%1' is not a file").arg(path));
    if (info.size() > limits::FileSize)
        forms::raise(forms::err::BadFileFormat, QStringLiteral("Skin file '%1' is %2 bytes; at most %3 are allowed")
                                                     .arg(path).arg(info.size()).arg(limits::FileSize));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        forms::raise(forms::err::PathFileAccess,
                     QStringLiteral("Skin file '%1' cannot be opened: %2").arg(path, f.errorString()));
    // Read one byte past the limit: the file may have grown since it was measured.
    const QByteArray bytes = f.read(limits::FileSize + 1);
    if (bytes.size() > limits::FileSize)
        forms::raise(forms::err::BadFileFormat,
                     QStringLiteral("Skin file '%1' is larger than %2 bytes").arg(path).arg(limits::FileSize));
    // read() returns what it got without saying whether it failed, so a shortened array is
    // recognised only by the file's error state.
    if (f.error() != QFileDevice::NoError)
        forms::raise(forms::err::PathFileAccess,
                     QStringLiteral("Skin file '%1' cannot be read: %2").arg(path, f.errorString()));
    return bytes;
}

// An empty path marks a prefetch that failed; it never equals the absolute path that readSkinFile
// compares it with. The bytes are kept to show later whether the file has changed.
struct Prefetched {
    QString path;
    QByteArray bytes;
    Reader::Decoding decoding;
};
std::future<Prefetched> prefetched; // set and taken on the UI thread
QString prefetching;                // the file it reads

} // namespace

// Starts reading, opening and decoding on another thread and returns. The path is made absolute at
// once, so a later change of the working directory does not turn it into another file.
void prefetchSkinFile(const QString &path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // valid() turns false once readSkinFile has taken the result, so the same path can be
    // prefetched again after that.
    if (prefetching == absolute && prefetched.valid())
        return; // already under way
    prefetching = absolute;
    // Assigning over an earlier prefetch waits for it to end, as futures from std::async do when
    // they let go. Within the job, the bytes are declared before the Reader that refers to them
    // and so outlive it. The job ends once decoding has started; the images are finished by the
    // workers.
    prefetched = std::async(std::launch::async, [absolute] {
        try {
            const QByteArray bytes = fileBytes(absolute);
            Reader reader(bytes, absolute);
            reader.open();
            return Prefetched{absolute, bytes, reader.startDecoding()};
        } catch (const forms::RuntimeError &) {
            return Prefetched{}; // LoadSkin reports it
        }
    });
}

// Always reads the file itself, even after a prefetch, so the skin comes from the present contents
// and errors carry the path as the caller wrote it.
std::shared_ptr<const SkinData> readSkinFile(const QString &path) {
    const QByteArray bytes = fileBytes(path);
    Reader reader(bytes, path);
    if (prefetched.valid()) {
        // Waits if the prefetch is still reading or opening the file. get() empties the future, so
        // a prefetch serves one load at most, whether or not it matches.
        const Prefetched earlier = prefetched.get();
        // The path alone would not do, since the file may have been rewritten in between. On a
        // mismatch the earlier results are dropped, which waits for their workers, and read()
        // decodes afresh.
        if (earlier.path == QFileInfo(path).absoluteFilePath() && earlier.bytes == bytes)
            reader.takeDecoding(earlier.decoding);
    }
    return reader.read();
}

} // namespace skin

/*
 * Recognises and reads playlists in two stages. parse() decodes the bytes, and normalise()
 * rewrites them as tidy XML with lower-case names and double-quoted attributes; readXml() then
 * reads the result strictly. If that fails, scan() picks the known tags out of the same normalised
 * text, so it depends on that tidy form as well. Both readers hand their addresses to a Builder,
 * which applies the limits and the scheme filter in one place. sniff() works separately, on the
 * first bytes of a body, and shares only the decoding.
 */
#include "asx.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <optional>

namespace media::asx {

namespace {

// These are the four characters XML counts as white space; QChar::isSpace would accept others,
// such as the no-break space.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool isNameStart(QChar c) { return c.isLetter() || c == u'_' || c == u':'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'-' || c == u'.'; }

// UTF-16 is assumed only with a byte-order mark; everything else is read as UTF-8, and an encoding
// named in an XML declaration is not consulted. Malformed UTF-8 becomes replacement characters
// instead of an error.
QString decode(QByteArrayView data) {
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString s = d.decode(data);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    return QString::fromUtf8(data);
}

// An '&' that starts one of XML's own references stays; any other is text.
bool isReference(const QString &s, qsizetype at) {
    // The match is pinned to the given offset, so a reference further on does not count: in
    // "&b=1&amp;" the first '&' is text and the second starts a reference.
    static const QRegularExpression ref(
        QStringLiteral("\\G&(amp|lt|gt|quot|apos|#[0-9]{1,7}|#x[0-9A-Fa-f]{1,6});"));
    return ref.match(s, at, QRegularExpression::NormalMatch,
                     QRegularExpression::AnchorAtOffsetMatchOption).hasMatch();
}

// Turns "a&b&amp;c" into "a&amp;b&amp;c", without escaping the existing reference twice. Quotes
// need escaping only in attributes, which normalise() always writes between double quotes.
void appendEscaped(QString &out, const QString &text, bool attribute) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&' && !isReference(text, i))
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (attribute && c == u'"')
            out += QLatin1String("&quot;");
        else if (c.isNull() || (c.unicode() < 0x20 && !isSpace(c)))
            out += u' '; // not allowed in XML at all
        else
            out += c;
    }
}

// Rewrites the text into XML that QXmlStreamReader accepts wherever the
// intent is clear: names in lower case, every attribute quoted, bare '&' and
// '<' escaped, comments, declarations and processing instructions dropped.
QString normalise(const QString &s) {
    QString out;
    out.reserve(s.size() + s.size() / 8);
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Without the end mark, the rest of the text is skipped, so the main loop still finishes.
    auto skipPast = [&](QLatin1String end) {
        const qsizetype at = s.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    while (i < n) {
        const QChar c = s[i];
        if (c != u'<') {
            const qsizetype next = s.indexOf(u'<', i);
            const qsizetype stop = next < 0 ? n : next;
            appendEscaped(out, s.mid(i, stop - i), false);
            i = stop;
            continue;
        }
        // Comments and CDATA are tested before the general "<!" case below, which stops at the
        // first '>' and would cut them short at a '>' in their contents.
        if (s.mid(i, 4) == QLatin1String("<!--")) {
            i += 4;
            skipPast(QLatin1String("-->"));
            continue;
        }
        if (s.mid(i, 9) == QLatin1String("<![CDATA[")) {
            const qsizetype start = i + 9;
            i = start;
            skipPast(QLatin1String("]]>"));
            appendEscaped(out, s.mid(start, std::max<qsizetype>(0, i - 3 - start)), false);
            continue;
        }
        if (i + 1 < n && (s[i + 1] == u'?' || s[i + 1] == u'!')) {
            skipPast(QLatin1String(">"));
            continue;
        }
        const bool closing = i + 1 < n && s[i + 1] == u'/';
        qsizetype j = i + (closing ? 2 : 1);
        // A '<' that no name follows is text: "a < b" becomes "a &lt; b". Only this one character
        // is consumed, and the rest is read as usual.
        if (j >= n || !isNameStart(s[j])) {
            out += QLatin1String("&lt;");
            ++i;
            continue;
        }
        const qsizetype nameStart = j;
        while (j < n && isNameChar(s[j]))
            ++j;
        // Marks where the tag begins in the output, so that a tag cut off by the end of the text
        // can be taken back whole.
        const qsizetype tagStart = out.size();
        out += u'<';
        if (closing)
            out += u'/';
        // XML compares names by case, so <Entry> closed by </ENTRY> would be an error without
        // this.
        out += s.mid(nameStart, j - nameStart).toLower();

        // Attributes up to the end of the tag.
        QStringList seen;
        bool selfClosing = false;
        while (j < n && s[j] != u'>') {
            if (isSpace(s[j])) {
                ++j;
                continue;
            }
            if (s[j] == u'/') {
                selfClosing = true;
                ++j;
                continue;
            }
            if (s[j] == u'<') // a tag left open: end it here
                break;
            // A '/' closes the tag only if no attribute follows it, so each attribute clears the
            // flag again.
            selfClosing = false;
            const qsizetype an = j;
            while (j < n && !isSpace(s[j]) && s[j] != u'=' && s[j] != u'>' && s[j] != u'/' && s[j] != u'<')
                ++j;
            QString name = s.mid(an, j - an).toLower();
            if (name.isEmpty()) { // a stray '=' or quote
                // The character must be stepped over, or the loop would stay at the same place for
                // ever.
                ++j;
                continue;
            }
            while (j < n && isSpace(s[j]))
                ++j;
            QString value;
            if (j < n && s[j] == u'=') {
                ++j;
                while (j < n && isSpace(s[j]))
                    ++j;
                if (j < n && (s[j] == u'"' || s[j] == u'\'')) {
                    const QChar q = s[j++];
                    const qsizetype end = s.indexOf(q, j);
                    // A quote that is never closed takes the rest of the text; j then reaches n
                    // and the whole tag is dropped below.
                    const qsizetype stop = end < 0 ? n : end;
                    value = s.mid(j, stop - j);
                    j = end < 0 ? n : end + 1;
                } else {
                    const qsizetype vs = j;
                    // Only white space or '>' ends an unquoted value, so the slashes of an address
                    // stay in it.
                    while (j < n && !isSpace(s[j]) && s[j] != u'>')
                        ++j;
                    value = s.mid(vs, j - vs);
                }
            }
            // The name is not empty here, so its first character exists. An attribute without '='
            // passes too and gets an empty value.
            bool valid = isNameStart(name[0]);
            for (QChar ch : name)
                valid = valid && isNameChar(ch);
            // The value has been read past already, so skipping the attribute leaves j at the next
            // one. Of repeated attributes the first one counts.
            if (closing || !valid || seen.contains(name))
                continue; // end tags carry none; XML forbids repeats
            seen << name;
            out += u' ' + name + QLatin1String("=\"");
            appendEscaped(out, value, true);
            out += u'"';
        }
        if (j >= n) { // cut off: its last attribute may be cut too
            out.truncate(tagStart);
            break;
        }
        if (selfClosing && !closing)
            out += u'/';
        out += u'>';
        // A tag ended by the next '<' leaves i on that character, which then starts a tag of its
        // own.
        i = s[j] == u'>' ? j + 1 : j;
    }
    return out;
}

// Collects the items for either reader. It holds base by reference, so the address must outlive
// it.
struct Builder {
    const QUrl &base;
    Playlist playlist;

    // An address that is empty, malformed, of another scheme or beyond kMaxRefs is passed over
    // silently, and the item keeps those it has.
    void addRef(Item &item, const QString &href) {
        if (item.refs.size() >= kMaxRefs)
            return;
        QUrl url(href.trimmed(), QUrl::TolerantMode);
        if (!url.isValid())
            return;
        if (url.isRelative())
            url = base.resolved(url);
        if (isNetworkUrl(url))
            item.refs << url;
    }
    // Items without an address are dropped here, and do not count towards kMaxItems.
    void add(Item item) {
        if (!item.refs.isEmpty() && playlist.items.size() < kMaxItems)
            playlist.items << std::move(item);
    }
    void addEntryRef(const QString &href) {
        Item item;
        item.entryRef = true;
        addRef(item, href);
        add(std::move(item));
    }
};

// The regular path: the normalised text read as XML.
bool readXml(const QString &text, Builder &b) {
    // Returns false for another root element or for XML that is not well formed. Items may already
    // have been added by then, so the caller must discard the Builder.
    QXmlStreamReader xml(text);
    bool rootSeen = false;
    int depth = 0;
    std::optional<Item> entry;
    int entryDepth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const auto name = xml.name();
            if (depth == 1) {
                if (name != QLatin1String("asx"))
                    return false;
                rootSeen = true;
            } else if (name == QLatin1String("entry") && !entry) {
                // An entry inside an open entry is not started; its refs go to the outer one. The
                // depth is kept so that only the matching end tag closes the entry.
                entry.emplace();
                entryDepth = depth;
            } else if (name == QLatin1String("ref") && entry) {
                b.addRef(*entry, xml.attributes().value(QLatin1String("href")).toString());
            } else if (name == QLatin1String("entryref") && !entry) {
                b.addEntryRef(xml.attributes().value(QLatin1String("href")).toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // depth is lowered only after this test, so at an entry's end tag it still has the
            // value noted at its start tag.
            if (entry && depth == entryDepth) {
                b.add(std::move(*entry));
                entry.reset();
            }
            --depth;
            break;
        default:
            break;
        }
    }
    return rootSeen && !xml.hasError();
}

// Attribute values after normalise() hold only XML's own references.
QString unescape(const QString &v) {
    // Needed by scan(), which takes values from the raw text, while QXmlStreamReader resolves
    // references itself. One pass is made, so "&amp;lt;" becomes "&lt;" and not '<'.
    static const QRegularExpression ref(QStringLiteral("&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = ref.globalMatch(v); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(v).mid(last, m.capturedStart() - last);
        const QString r = m.captured(1);
        if (r.startsWith(u'#')) {
            const bool hex = r.startsWith(QLatin1String("#x"));
            const uint code = r.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
            // Zero and numbers beyond Unicode's range add nothing; a number too large for toUInt
            // comes back as 0 and is dropped as well.
            if (code > 0 && code <= 0x10FFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            out += r == QLatin1String("amp") ? u'&' : r == QLatin1String("lt") ? u'<' : r == QLatin1String("gt") ? u'>'
                 : r == QLatin1String("quot") ? u'"' : u'\'';
        }
        last = m.capturedEnd();
    }
    out += QStringView(v).mid(last);
    return out;
}

// The fallback when even the normalised text is not well formed (tags left
// open or closed out of order): the entry, ref and entryref tags in order.
void scan(const QString &text, Builder &b) {
    // The word boundary keeps "entry" from matching the start of "entryref".
    static const QRegularExpression tag(QStringLiteral("<(/?)(entry|ref|entryref)\\b([^>]*)>"));
    static const QRegularExpression href(QStringLiteral("\\shref=\"([^\"]*)\""));
    std::optional<Item> entry;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2);
        const bool closing = !m.captured(1).isEmpty();
        // A tag without href gives an empty address, which addRef() turns away.
        auto value = [&] { return unescape(href.match(m.captured(3)).captured(1)); };
        if (name == QLatin1String("entry")) {
            // A start tag also finishes the entry before it, so a missing </entry> loses nothing.
            if (entry)
                b.add(std::move(*entry));
            entry.reset();
            if (!closing && !m.captured(3).endsWith(u'/'))
                entry.emplace();
        } else if (closing) {
            continue;
        } else if (name == QLatin1String("ref")) {
            // A ref outside an entry opens one, and the refs that follow join it until an entry or
            // entryref tag comes.
            if (!entry)
                entry.emplace();
            b.addRef(*entry, value());
        } else {
            if (entry)
                b.add(std::move(*entry));
            entry.reset();
            b.addEntryRef(value());
        }
    }
    // The last entry may have had no end tag.
    if (entry)
        b.add(std::move(*entry));
}

} // namespace

bool isNetworkUrl(const QUrl &url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"),
                                     QStringLiteral("mmsh"), QStringLiteral("mmst"), QStringLiteral("rtsp")};
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

Sniff sniff(QByteArrayView head) {
    // Decoding a partial head may cut a character; only ASCII matters here.
    const QString s = decode(head);
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (isSpace(s[i]) || s[i] == QChar(0xFEFF)))
            ++i;
        const QStringView rest = QStringView(s).mid(i);
        // An empty head, or one of white space alone, decides nothing yet.
        if (rest.isEmpty())
            return Sniff::NeedMore;
        if (rest[0] != u'<')
            return Sniff::No;
        // A comment, declaration or processing instruction before the root.
        QLatin1String close;
        if (rest.startsWith(QLatin1String("<!--")))
            close = QLatin1String("-->");
        else if (rest.startsWith(QLatin1String("<?")))
            close = QLatin1String("?>");
        if (close.size()) {
            // A comment or declaration whose end has not arrived may still be followed by the
            // root.
            const qsizetype end = s.indexOf(close, i + 2);
            if (end < 0)
                return Sniff::NeedMore;
            i = end + close.size();
            continue;
        }
        // The test below needs five characters, "<asx" and the one after it. With fewer, "<As" may
        // still become the tag and asks for more, while "<ht" is already refused.
        if (rest.size() < 5)
            return QStringView(u"<!--").startsWith(rest) || QStringView(u"<asx").startsWith(rest, Qt::CaseInsensitive)
                       ? Sniff::NeedMore
                       : Sniff::No;
        // The character after the name rules out longer names such as "<asxfoo>".
        const QChar after = rest[4];
        return rest.startsWith(QLatin1String("<asx"), Qt::CaseInsensitive) &&
                       (isSpace(after) || after == u'>' || after == u'/')
                   ? Sniff::Yes
                   : Sniff::No;
    }
}

Playlist parse(QByteArrayView data, const QUrl &base) {
    // The cut may fall inside a tag; normalise() drops such a tag, and the entries before it can
    // still be read.
    if (data.size() > kMaxSize)
        data = data.first(kMaxSize);
    const QString text = normalise(decode(data));
    Builder xml{base, {}};
    if (readXml(text, xml))
        return std::move(xml.playlist);
    // A fresh Builder, because readXml() may have added entries before it failed and scan() would
    // add them again.
    Builder scanned{base, {}};
    scan(text, scanned);
    return std::move(scanned.playlist);
}

} // namespace media::asx

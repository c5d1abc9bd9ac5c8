// Title derivation, lower-casing and the arena on arbitrary bytes: a title is never longer than
// the path and never holds a separator; bytes are UTF-8 exactly when the toolkit's decoder finds
// no fault in them; and a title in UTF-8 comes back from the arena exactly, beside its lower-cased
// form by the toolkit's rule.
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/title_arena.h"
#include "library/titles.h"
#include "store/title_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString path = QString::fromUtf8(bytes.data(), qsizetype(size));
    const QString title = tonnelix::title_from_path(path);
    if (title.size() > path.size()) std::abort();
    if (title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\'))) std::abort();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')) &&
        title.isEmpty()) {
        std::abort();  // only a name that is nothing at all gives the empty title
    }
    const QString lowered = tonnelix::lower_case(title);
    (void)lowered.contains(tonnelix::lower_case(path.left(3)));

    // The toolkit's own decoder, a leading byte-order mark kept as the character it is, and a
    // sequence cut short at the end a fault (not a start waiting for more).
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                      QStringConverter::Flag::Stateless);
    const QString text = decode(QByteArrayView(bytes.data(), qsizetype(size)));
    if (tonnelix::is_utf8(bytes) == decode.hasError()) std::abort();
    if (decode.hasError()) return 0;
    tonnelix::TitleBatch batch;
    batch.add(bytes);
    tonnelix::TitleArena arena;
    arena.append(batch);
    if (arena.title(0) != bytes) std::abort();
    // A leading byte-order mark is dropped wherever the program makes a QString of UTF-8 (the
    // toolkit's fromUtf8), so a lowered form made through it may lack one.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return 0;
    const QByteArray folded = tonnelix::lower_case(text).toUtf8();
    if (arena.folded(0) != std::string_view(folded.constData(), std::size_t(folded.size())))
        std::abort();
    return 0;
}

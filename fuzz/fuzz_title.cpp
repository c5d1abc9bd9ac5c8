// Title derivation and lower-casing on arbitrary UTF-8 paths: a title is never longer than the
// path, never holds a separator, and lower-casing never crashes.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "library/titles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString title = tonnelix::title_from_path(path);
    if (title.size() > path.size()) std::abort();
    if (title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\'))) std::abort();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')) &&
        title.isEmpty()) {
        std::abort();  // only a name that is nothing at all gives the empty title
    }
    const QString lowered = tonnelix::lower_case(title);
    (void)lowered.contains(tonnelix::lower_case(path.left(3)));
    return 0;
}

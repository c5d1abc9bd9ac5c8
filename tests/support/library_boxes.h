#pragma once

#include <QString>

namespace tonnelix::test_support {

// How the boxes that say the library could not be read or saved begin; the cause follows.
inline const QString kNotRead = QStringLiteral("La bibliothèque n'a pas pu être lue : ");
inline const QString kNotSaved = QStringLiteral("La bibliothèque n'a pas pu être enregistrée : ");

}  // namespace tonnelix::test_support

/*
 * Builds the run time's error, words its report and throws it.
 */
#include "runtime_error.h"

namespace forms {

RuntimeError::RuntimeError(int number, const QString &text)
    : std::runtime_error(text.toStdString()), number_(number), text_(text) {}

QString RuntimeError::report() const {
    // The text is inserted last, so a '%1' inside it is not taken for a placeholder.
    return QStringLiteral("Run-time error '%1':\n\n%2").arg(number_).arg(text_);
}

void raise(int number, const QString &text) { throw RuntimeError(number, text); }

} // namespace forms

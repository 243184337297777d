#pragma once
// The forms run time's error: every platform call that fails throws this.
// Nothing in the program catches it; the application's event dispatch
// reports it and ends the program.
#include <QString>
#include <stdexcept>

namespace forms {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString &text);
    int number() const { return number_; }
    const QString &text() const { return text_; }
    // "Run-time error 'N':\n\ntext", as the report shows it.
    QString report() const;

private:
    int number_;
    QString text_;
};

[[noreturn]] void raise(int number, const QString &text);

// Well-known numbers, kept from the run time the program was written for.
namespace err {
constexpr int FileNotFound = 53;
constexpr int PathFileAccess = 75;
constexpr int BadFileFormat = 321;
constexpr int ControlArrayElement = 340;
constexpr int InvalidProperty = 380;
constexpr int DllLoad = 48;
constexpr int AutomationError = 440;
}

} // namespace forms

#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A failure raised by a run-time operation. The number follows the classic run-time error
// numbers, so a trap can tell an invalid argument from a file or printer fault; the description
// is what the user is shown, in Japanese.
class Failure : public std::runtime_error {
public:
    enum Number : int {
        InvalidArgument = 5,
        FileNotFound = 53,
        PathAccess = 75,
        Printer = 482,
        Launch = 76,
    };

    Failure(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number),
          description_(description) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

} // namespace platform

#pragma once
// The base of every failure the engine raises: the text shown to the user, unchanged, and beside it the kind of
// failure, so that a caller chooses what to do (an exit status, a message prefix) without reading the text.

#include <QString>

#include <stdexcept>

namespace zcore {

enum class ErrorKind {
    Engine,  // a fault of the engine's use or set-up: an unknown name, a bad setting, a value that cannot travel
    Database,  // the database or its driver refused or failed
    IO,  // a file could not be read or written
    Layout,  // a report layout is malformed or names what does not exist
    Malformed,  // data read from outside (an answer, a value) does not have the form it must have
    SoapFault,  // a service answered with a SOAP fault
    Transport,  // the exchange with a service failed: HTTP status, refused connection, time-out, lost connection
    Limit,  // a size, depth or memory limit was reached, and the work was refused rather than let grow
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
    {}

    ErrorKind kind() const noexcept { return m_kind; }
    // The same text as what(), without a round trip through UTF-8.
    QString message() const { return m_message; }

private:
    ErrorKind m_kind;
    QString m_message;
};

}  // namespace zcore

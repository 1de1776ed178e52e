#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace korva {

// The one exception type of the tool. Whatever goes wrong below the window
// (a text that does not convert, a port that cannot be opened, a file that
// cannot be written) is raised as an Error; the window shows its message in
// the application's error box and carries on.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace korva

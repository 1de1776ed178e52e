#include "tcp_address.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace korva {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("korva::TcpAddress", text); }

const QLatin1String kScheme("tcp://");

// A host name: dot-separated labels of letters, digits and inner hyphens.
bool isHostName(const QString &host)
{
    // A label has at most 63 characters (1 + 61 + 1). An empty one does not match, so "a..b" and a
    // name with a trailing dot are refused.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

// An IPv6 address, with or without a scope ("fe80::1%eth0"), blanks around
// it allowed.
bool isIpv6Address(const QString &text)
{
    QString address = text.trimmed();
    // The scope is cut off before QUrl sees the address: "fe80::1%eth0" is checked as "fe80::1",
    // while the caller's host keeps its scope.
    if (const qsizetype scope = address.indexOf(QLatin1Char('%')); scope >= 0) {
        if (address.indexOf(QLatin1Char('%'), scope + 1) >= 0)
            return false;
        address.truncate(scope);
    }
    QUrl url;
    url.setHost(QLatin1Char('[') + address + QLatin1Char(']'), QUrl::StrictMode);
    // A bracketed host that is no IPv6 address (an IPvFuture "v1.x") has no colon.
    return url.isValid() && url.host().contains(QLatin1Char(':'));
}

// What is wrong with host, or nothing. Digits and dots only must make an IPv4
// address (no "10.0.0.300" taken as a name).
QString hostProblem(const QString &host, bool bracketed)
{
    if (host.isEmpty())
        return tr("no host is given");
    if (bracketed) {
        return isIpv6Address(host) ? QString() : tr("'%1' is not an IPv6 address").arg(host);
    }
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(host).hasMatch()) {
        static const QRegularExpression dotted(QStringLiteral(
            "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
        return dotted.match(host).hasMatch() ? QString() : tr("'%1' is not an IPv4 address").arg(host);
    }
    return isHostName(host) ? QString() : tr("'%1' is not a host name").arg(host);
}

} // namespace

QString TcpAddress::text() const
{
    // A colon marks an IPv6 host, as parsing accepts none in a host name or IPv4 address.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(port);
}

bool isTcpPortName(const QString &name)
{
    return name.startsWith(kScheme, Qt::CaseInsensitive);
}

TcpAddress parseTcpAddress(const QString &name, QString *problem)
{
    const auto refuse = [&](const QString &why) {
        if (problem)
            *problem = tr("%1 is not a device server's address (tcp://HOST:PORT): %2").arg(name, why);
        return TcpAddress{};
    };
    if (!isTcpPortName(name))
        return refuse(tr("it does not start with tcp://"));
    const QString rest = name.mid(kScheme.size());
    QString host;
    QString portText;
    bool bracketed = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(tr("the '[' before the IPv6 address is not closed"));
        // For "[::1]:4001" the bracket closes at index 4, so the host is the 3 characters from
        // index 1, "::1", and the port starts at index 6.
        host = rest.mid(1, close - 1);
        bracketed = true;
        if (!rest.mid(close + 1).startsWith(QLatin1Char(':')))
            return refuse(tr("no port is given after the host"));
        portText = rest.mid(close + 2);
    } else {
        // The last colon is taken, so an unbracketed "::1:4001" yields the host "::1", which
        // hostProblem then refuses as a host name.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return refuse(tr("no port is given after the host"));
        host = rest.left(colon);
        portText = rest.mid(colon + 1);
    }
    if (const QString why = hostProblem(host, bracketed); !why.isEmpty())
        return refuse(why);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // toUInt() gives 0 for text it cannot convert, which the range check refuses. The pattern
    // admits only one to five digits, and "70000" passes it but fails the range.
    const uint port = portText.toUInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535)
        return refuse(portText.isEmpty() ? tr("no port is given after the host")
                                         : tr("the port '%1' is not a number from 1 to 65535").arg(portText));
    if (problem)
        problem->clear();
    return TcpAddress{host, static_cast<quint16>(port)};
}

} // namespace korva

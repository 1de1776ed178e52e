#pragma once

#include "messages.h"

#include <QString>
#include <QtTest/qtestcase.h>

// One message box the window showed, as captured through the message seam.
struct Shown {
    MessageKind kind;
    QString text;
    bool operator==(const Shown &) const = default;
};

inline char *toString(const Shown &s)
{
    return qstrdup(QStringLiteral("%1 \"%2\"").arg(s.kind == MessageKind::Error ? "error" : "message", s.text).toUtf8().constData());
}

#pragma once

#include <QString>
#include <QtGlobal>

namespace korva {

// The tool's own messages to the user, blanks included, exactly as shown.
inline QString msgComPortNotConnect() { return QStringLiteral(" Com Port Not Connect "); }
inline QString msgSendOk() { return QStringLiteral(" Send OK "); }
inline QString msgLoadOk() { return QStringLiteral(" Load OK "); }
inline QString msgNotReady() { return QStringLiteral(" Not Ready "); }

// A load-all answer too short to fill the settings image: nothing was taken.
inline QString msgIncompleteAnswer(qsizetype received, qsizetype expected)
{
    return QStringLiteral(" Incomplete answer from the module: %1 of %2 bytes. Nothing was changed. ")
        .arg(received)
        .arg(expected);
}

} // namespace korva

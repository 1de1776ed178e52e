/*
 * Turns the rows of kButtonKeys into a window's shortcuts, tooltips and help text, so the three
 * agree. The buttons must already exist under their object names when installButtonKeys runs. It
 * should run once per window: a second set of the same keys would be ambiguous, and Qt then emits
 * no activated signal.
 */
#include "shortcuts.h"

#include "messages.h"
#include "named_widgets.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace {

QString shownKeys(const char *keys)
{
    return QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText);
}

} // namespace

QString keysHelpText()
{
    QStringList lines{QStringLiteral("Keys of the window:")};
    for (const ButtonKey &key : kButtonKeys)
        lines << QStringLiteral("%1\t%2").arg(shownKeys(key.keys), QString::fromUtf8(key.action));
    lines << QStringLiteral("%1\tThis list").arg(shownKeys(kHelpKey));
    lines << QStringLiteral("Tab and Shift+Tab move between the fields; the fields keep their own editing keys.");
    return lines.join(QLatin1Char('\n'));
}

void installButtonKeys(QWidget *window)
{
    const NamedWidgets buttons(*window);
    for (const ButtonKey &key : kButtonKeys) {
        auto *button = buttons.find<QAbstractButton>(QLatin1String(key.button));
        // A row without a matching button is skipped; later rows still get their keys.
        if (!button)
            continue;
        // The window owns the shortcut and bounds it: the key works only while that window is
        // active.
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key.keys)), window);
        shortcut->setObjectName(QStringLiteral("Key_%1").arg(QLatin1String(key.button)));
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
        const QString keys = shownKeys(key.keys);
        // Replaces any earlier tooltip; the F2 row gives "Connect (F2)".
        button->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(key.action), keys));
        button->setAccessibleName(QString::fromUtf8(key.action));
        button->setAccessibleDescription(QStringLiteral("Key: %1").arg(keys));
    }
    auto *help = new QShortcut(QKeySequence(QString::fromLatin1(kHelpKey)), window);
    help->setObjectName(QStringLiteral("Key_Help"));
    QObject::connect(help, &QShortcut::activated, window, [] { ShowMessage(keysHelpText()); });
}

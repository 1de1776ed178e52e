#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QWidget;

// The main window's title: its caption, the port's name and state, then where
// the values shown came from and whether a setting has been changed since:
//
//   Quelmar Vibration Monitoring — /dev/ttyUSB0: open — module, 09:01
//   Quelmar Vibration Monitoring — /dev/ttyUSB0: closed — pump3.dat, edited
//
// The start-up values say nothing until a setting changes ("defaults,
// edited"). A load of the settings from the module, an opened file and a
// saved file each name the new source and drop the edited mark; a change of
// any setting control by the user (typing, a pick, a tick, a paste) sets it.
// The title is the window's accessible name too.
class WindowTitle : public QObject
{
    Q_OBJECT
public:
    WindowTitle(QWidget *window, const QString &caption);

    void setPortState(const QString &portState);
    void loadedFromModule(const QDateTime &when);
    void openedFile(const QString &path);
    void savedFile(const QString &path);
    void edited();

    // "module, 09:01", "pump3.dat", "defaults"; with ", edited" when changed.
    QString provenance() const;
    QString title() const;

private:
    void watchEdits();
    void show();

    QWidget *m_window;
    QString m_caption;
    QString m_portState;
    QString m_source; // empty: the start-up values
    bool m_edited = false;
};

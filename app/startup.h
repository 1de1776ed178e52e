#pragma once

#include <QApplication>
#include <QIcon>

#include <functional>
#include <memory>

class QWidget;

// The application object: an error that escapes an event handler is shown in
// the error box and the program goes on.
class KorvaApplication : public QApplication
{
public:
    KorvaApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *event) override;
};

// The program's icon at every size the installation puts in the icon theme,
// built into the program.
QIcon applicationIcon();

// The Fusion style's light palette for the whole application, whatever the
// desktop's colour scheme. Where the desktop's palette has those colours
// already it is left as it is (and shared by the widgets).
void useLightPalette();

// Start-up: creates the main window with createForm, shows it (in a scroll
// area when the screen is smaller than the window, see fitToScreen) and runs
// the message loop until it closes. An error that escapes any of it (the window's
// construction included) is shown in the error box, and the program ends
// without showing the window. Returns the program's exit code, always 0.
int runApplication(const std::function<std::unique_ptr<QWidget>()> &createForm);

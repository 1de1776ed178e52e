#pragma once

#include <QApplication>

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
};

// Start-up: creates the main window with createForm, shows it and runs the
// message loop until it closes. An error that escapes any of it (the window's
// construction included) is shown in the error box, and the program ends
// without showing the window. Returns the program's exit code, always 0.
int runApplication(const std::function<std::unique_ptr<QWidget>()> &createForm);

#include "startup.h"

#include "guarded.h"

#include <QWidget>

KorvaApplication::KorvaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("korva410"));
}

bool KorvaApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int runApplication(const std::function<std::unique_ptr<QWidget>()> &createForm)
{
    guarded([&] {
        const std::unique_ptr<QWidget> form = createForm();
        form->show();
        QApplication::exec();
    });
    return 0;
}

#include "startup.h"

#include "guarded.h"

#include <QStyleFactory>
#include <QWidget>

KorvaApplication::KorvaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("korva410"));
    // The window's fonts, colours and frames are laid out for the Fusion look;
    // a desktop theme's own style would change metrics and colours.
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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

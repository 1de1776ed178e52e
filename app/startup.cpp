#include "startup.h"

#include "guarded.h"
#include "screen_fit.h"

#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

QIcon applicationIcon()
{
    // Every size the build put in; the installed icon theme is not looked up.
    // Read by Qt's own PNG reader: left to find a reader, the image reader
    // would load every image plugin the system has to ask each one.
    QIcon icon;
    for (const QFileInfo &file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        QImageReader reader(file.filePath(), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

KorvaApplication::KorvaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("korva410"));
    // Remembered settings live in ~/.config/korva410/korva410.conf.
    setOrganizationName(QStringLiteral("korva410"));
    setApplicationVersion(QStringLiteral(KORVA_VERSION));
    setDesktopFileName(QStringLiteral("com.quelmar.korva410"));
    setWindowIcon(applicationIcon());
    // The window's fonts, colours and frames are laid out for the Fusion look;
    // a desktop theme's own style would change metrics and colours.
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useLightPalette();
}

void useLightPalette()
{
    // The window's colours were chosen on a light face; a dark desktop palette
    // would put dark text on dark ground.
    QPalette light = QApplication::style()->standardPalette();
    if (light.color(QPalette::Window).lightness() < 128 || light.color(QPalette::WindowText).lightness() > 128) {
        light = QPalette(QColor(239, 239, 239));
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
    }
    QApplication::setPalette(light);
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
        std::unique_ptr<QWidget> form = createForm();
        const QScreen *screen = QGuiApplication::primaryScreen();
        const std::unique_ptr<QWidget> window = fitToScreen(std::move(form), screen ? screen->availableGeometry() : QRect());
        window->show();
        QApplication::exec();
    });
    return 0;
}

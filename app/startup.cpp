#include "startup.h"

#include "guarded.h"
#include "screen_fit.h"

#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace {

// The widget classes a desktop theme may give palettes of their own; setting
// the application's palette drops them.
constexpr const char *kThemedClasses[] = {
    "QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
    "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu", "QMenuBar", "QTextEdit", "QTextControl",
    "QLineEdit"};

// Every widget shows palette's colours already.
bool inForce(const QPalette &palette)
{
    return QApplication::palette() == palette
        && std::all_of(std::begin(kThemedClasses), std::end(kThemedClasses),
                       [&palette](const char *name) { return QApplication::palette(name) == palette; });
}

} // namespace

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
    // Set only where it changes a colour: every widget takes a copy of its
    // own of a palette set here (even one with the desktop's colours), and the
    // style, which keeps what it has drawn by size, state and palette, then
    // draws each selector and button afresh instead of once for all alike.
    if (!inForce(light))
        QApplication::setPalette(light);
}

bool KorvaApplication::event(QEvent *event)
{
    // A desktop that turns dark while the program runs gets the light
    // palette back.
    if (event->type() == QEvent::ApplicationPaletteChange)
        useLightPalette();
    return QApplication::event(event);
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

// A bare Qt 6 window of the main window's size (1001 x 697): the yardstick
// bench_startup runs beside the tool.
#include "first_paint_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstPaintProbe probe;
    application.installEventFilter(&probe);
    QWidget window;
    window.resize(1001, 697);
    window.show();
    return QApplication::exec();
}

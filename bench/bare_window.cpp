// A bare Qt 6 window of the main window's size (1001 x 697): the yardstick
// bench_startup runs beside the tool. With --label it shows one line of text
// in the tool's face, so that what any window with text pays (the font and
// text-shaping libraries, a glyph cache) is on both sides.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1001, 697);
    if (argc > 1 && QByteArray(argv[1]) == "--label") {
        auto *label = new QLabel(QStringLiteral("Point Name"), &window);
        QFont font = label->font();
        font.setFamilies({QStringLiteral("DejaVu Sans")});
        font.setPixelSize(13);
        label->setFont(font);
        label->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}

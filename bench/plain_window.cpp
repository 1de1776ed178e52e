// The tool's window as stock Qt builds it: the yardstick for what the window's
// own widget set costs at start-up in the toolkit itself, set beside the tool
// by `bench_startup --compare plain=bench_plain_window`.
//
// It is the same form (app/form1.ui, compiled by uic for this program) with
// every control of the window's own classes replaced by the stock class it
// derives from (bench/plain_widgets/), in the Fusion style and light palette
// the tool starts with, and the form's fonts and text colours. None of the
// window's logic runs: no port, no session, no timers, no settings, no
// accessibility roles, no window icon. Nor does any of what the window's
// classes add to stock Qt: the edits' validator and length limit, the
// selectors' own edit and completer, labels fitted to their text, the group
// boxes' and panels' own painting (the version panel shows no caption). The
// form's own properties (autoSelect, GroupIndex, caption, Tag) are dynamic
// ones, which the stock widgets merely hold.
#include "ui_form1.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

// A control's font and text colour as the form gives them (fontFamilies,
// fontPixelSize, fontBold, fontColor), or as it inherits them.
struct Look {
    QString families;
    int pixelSize = -1;
    bool bold = false;
    QColor colour; // invalid: the palette's

    bool sameFont(const Look &other) const
    {
        return families == other.families && pixelSize == other.pixelSize && bold == other.bold;
    }
};

Look formLook(const QWidget &widget, Look look)
{
    if (const QVariant size = widget.property("fontPixelSize"); size.isValid()) {
        look.families = widget.property("fontFamilies").toString();
        look.pixelSize = size.toInt();
        look.bold = widget.property("fontBold").toBool();
    }
    if (const QVariant colour = widget.property("fontColor"); colour.isValid())
        look.colour = colour.value<QColor>();
    return look;
}

// Gives widget and its children the form's look with plain setFont() and
// setPalette(), each only where it differs from what the parent gives, and
// children before their parent, so that no control gets a font only to have
// it replaced.
void giveLook(QWidget *widget, const Look &inherited)
{
    const Look own = formLook(*widget, inherited);
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            giveLook(static_cast<QWidget *>(child), own);
    }
    if (own.pixelSize > 0 && !own.sameFont(inherited)) {
        QFont font = widget->font();
        font.setFamilies(own.families.split(u','));
        font.setPixelSize(own.pixelSize);
        font.setBold(own.bold);
        widget->setFont(font);
    }
    if (own.colour.isValid() && own.colour != inherited.colour) {
        QPalette palette = widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, own.colour);
        }
        widget->setPalette(palette);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QPalette light = QApplication::style()->standardPalette();
    if (QApplication::palette() != light)
        QApplication::setPalette(light);

    QWidget window;
    Ui::TForm1 form;
    form.setupUi(&window);
    giveLook(&window, {});
    window.show();
    return QApplication::exec();
}

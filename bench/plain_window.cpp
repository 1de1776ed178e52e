// The tool's window as stock Qt builds it: the yardstick for what the window's
// own widget set costs at start-up in the toolkit itself, set beside the tool
// by `bench_startup --compare plain=bench_plain_window`.
//
// It is the same form (app/form1.ui, compiled by uic for this program) with
// every control of the window's own classes replaced by the stock class it
// derives from (bench/plain_widgets/), in the Fusion style and light palette
// the tool starts with, and with the form's fonts and text colours (FormLook).
// None of the window's logic runs: no port, no session, no timers, no
// settings, no accessibility roles, no window icon, no fontconfig warm-up on a
// thread of its own. Nor does any of what the window's classes add to stock
// Qt: the edits' validator and length limit, the selectors' own edit and
// completer, labels fitted to their text, the group boxes' and panels' own
// painting (the version panel shows no caption). The form's own properties
// (autoSelect, GroupIndex, caption, Tag) are dynamic ones, which the stock
// widgets merely hold.
#include "ui_form1.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFont>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

// The form names each control's font and text colour in dynamic properties
// (fontFamilies, fontPixelSize, fontBold, fontColor; a form has no pixel
// sizes), which stock widgets merely hold. While the form is built, each
// control is given them with plain setFont() and setPalette() the moment they
// are set, as uic gives a form's own font: as the control is made, before its
// text and its children. A font the control inherits already is not set again.
class FormLook : public QObject
{
public:
    FormLook() { QCoreApplication::instance()->installEventFilter(this); }
    ~FormLook() override { QCoreApplication::instance()->removeEventFilter(this); }

    FormLook(const FormLook &) = delete;
    FormLook &operator=(const FormLook &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
            if (name == "fontPixelSize" || name == "fontBold")
                giveFont(widget);
            else if (name == "fontColor")
                giveColour(widget);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void giveFont(QWidget *widget)
    {
        const QStringList families = widget->property("fontFamilies").toString().split(u',');
        const int pixelSize = widget->property("fontPixelSize").toInt();
        const bool bold = widget->property("fontBold").toBool();
        QFont font = widget->font();
        if (pixelSize <= 0 || (font.families() == families && font.pixelSize() == pixelSize && font.bold() == bold))
            return;
        font.setFamilies(families);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        widget->setFont(font);
    }

    static void giveColour(QWidget *widget)
    {
        const QColor colour = widget->property("fontColor").value<QColor>();
        QPalette palette = widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, colour);
        }
        widget->setPalette(palette);
    }
};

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
    {
        const FormLook look;
        form.setupUi(&window);
    }
    window.show();
    return QApplication::exec();
}

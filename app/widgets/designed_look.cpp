#include "designed_look.h"

#include "font_color.h"

#include <QColor>
#include <QFont>
#include <QVariant>
#include <QWidget>

namespace {

void applyTo(QWidget *widget)
{
    const QVariant pixelSize = widget->property("fontPixelSize");
    if (pixelSize.isValid()) {
        QFont font = widget->font();
        font.setFamilies(widget->property("fontFamilies").toString().split(u','));
        font.setPixelSize(pixelSize.toInt());
        font.setBold(widget->property("fontBold").toBool());
        widget->setFont(font);
    }
    const QVariant colour = widget->property("fontColor");
    if (colour.isValid())
        korva::setFontColor(widget, colour.value<QColor>());
}

} // namespace

void applyDesignedLook(QWidget *root)
{
    applyTo(root);
    for (QWidget *widget : root->findChildren<QWidget *>())
        applyTo(widget);
}

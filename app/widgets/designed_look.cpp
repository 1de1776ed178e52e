#include "designed_look.h"

#include "font_color.h"

#include <QColor>
#include <QFont>
#include <QVariant>
#include <QWidget>

namespace {

// A widget's designed font and colour, as its properties give them or as it
// inherits them.
struct Look {
    QString families;
    int pixelSize = -1;
    bool bold = false;
    QColor colour; // invalid: the system's

    bool sameFont(const Look &other) const
    {
        return families == other.families && pixelSize == other.pixelSize && bold == other.bold;
    }
};

Look designedLook(const QWidget *widget, const Look &inherited)
{
    Look look = inherited;
    const QVariant pixelSize = widget->property("fontPixelSize");
    if (pixelSize.isValid()) {
        look.families = widget->property("fontFamilies").toString();
        look.pixelSize = pixelSize.toInt();
        look.bold = widget->property("fontBold").toBool();
    }
    const QVariant colour = widget->property("fontColor");
    if (colour.isValid())
        look.colour = colour.value<QColor>();
    return look;
}

// Children first, so that a parent's change finds them already set and
// passes them by; a child set like its parent is left to inherit.
void applyBelow(QWidget *widget, const Look &look)
{
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        const Look own = designedLook(child, look);
        applyBelow(child, own);
        if (!own.sameFont(look)) {
            QFont font = child->font();
            font.setFamilies(own.families.split(u','));
            font.setPixelSize(own.pixelSize);
            font.setBold(own.bold);
            child->setFont(font);
        }
        if (own.colour.isValid() && own.colour != look.colour)
            korva::setFontColor(child, own.colour);
    }
}

} // namespace

void applyDesignedLook(QWidget *root)
{
    const Look look = designedLook(root, Look{});
    applyBelow(root, look);
    if (look.pixelSize > 0) {
        QFont font = root->font();
        font.setFamilies(look.families.split(u','));
        font.setPixelSize(look.pixelSize);
        font.setBold(look.bold);
        root->setFont(font);
    }
    if (look.colour.isValid())
        korva::setFontColor(root, look.colour);
}

#include "designed_look.h"

#include "font_color.h"

#include <QColor>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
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

Look inheritedLook(const QWidget *widget);

Look designedLook(const QWidget *widget)
{
    Look look = inheritedLook(widget);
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

Look inheritedLook(const QWidget *widget)
{
    return widget->isWindow() || !widget->parentWidget() ? Look{} : designedLook(widget->parentWidget());
}

// A widget set like its parent is left to inherit.
void applyOwnLook(QWidget *widget)
{
    const Look own = designedLook(widget);
    const Look inherited = inheritedLook(widget);
    if (own.pixelSize > 0 && !own.sameFont(inherited)) {
        QFont font = widget->font();
        font.setFamilies(own.families.split(u','));
        font.setPixelSize(own.pixelSize);
        font.setBold(own.bold);
        widget->setFont(font);
    } else if (widget->testAttribute(Qt::WA_SetFont)) {
        widget->setFont(QFont());
    }
    if (own.colour.isValid() && own.colour != inherited.colour)
        korva::setFontColor(widget, own.colour);
}

bool isLookProperty(const QByteArray &name)
{
    return name == "fontFamilies" || name == "fontPixelSize" || name == "fontBold" || name == "fontColor";
}

} // namespace

DesignedLook::DesignedLook() { QCoreApplication::instance()->installEventFilter(this); }

DesignedLook::~DesignedLook() { QCoreApplication::instance()->removeEventFilter(this); }

bool DesignedLook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange && watched->isWidgetType()
        && isLookProperty(static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName()))
        applyOwnLook(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

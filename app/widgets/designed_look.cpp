#include "designed_look.h"

#include "font_color.h"

#include <QColor>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFont>
#include <QVariant>
#include <QWidget>

// The look a widget's own properties give over the one it inherits.
DesignedLook::Look DesignedLook::ownLook(const QWidget *widget, Look look)
{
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

DesignedLook::DesignedLook() { QCoreApplication::instance()->installEventFilter(this); }

DesignedLook::~DesignedLook() { QCoreApplication::instance()->removeEventFilter(this); }

bool DesignedLook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::DynamicPropertyChange || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
    if (name == "fontColor")
        applyColour(static_cast<QWidget *>(watched));
    else if (name == "fontFamilies" || name == "fontPixelSize" || name == "fontBold")
        applyFont(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

// Widgets are built parents first, so a parent's look is known by the time
// its children's properties are set.
DesignedLook::Look DesignedLook::inheritedLook(const QWidget *widget) const
{
    for (const QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget(); parent;
         parent = parent->isWindow() ? nullptr : parent->parentWidget()) {
        if (const auto known = m_looks.constFind(parent); known != m_looks.cend())
            return *known;
    }
    return {};
}

// A widget set like its parent is left to inherit.
void DesignedLook::applyFont(QWidget *widget)
{
    const Look inherited = inheritedLook(widget);
    const Look own = ownLook(widget, inherited);
    m_looks.insert(widget, own);
    if (own.pixelSize > 0 && !own.sameFont(inherited)) {
        QFont font = widget->font();
        font.setFamilies(own.families.split(u','));
        font.setPixelSize(own.pixelSize);
        font.setBold(own.bold);
        widget->setFont(font);
    } else if (widget->testAttribute(Qt::WA_SetFont)) {
        widget->setFont(QFont());
    }
}

void DesignedLook::applyColour(QWidget *widget)
{
    const Look inherited = inheritedLook(widget);
    const Look own = ownLook(widget, inherited);
    m_looks.insert(widget, own);
    if (own.colour.isValid() && own.colour != inherited.colour)
        korva::setFontColor(widget, own.colour);
}

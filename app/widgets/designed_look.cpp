/*
 * An event filter on the whole application notices when a dynamic property is set on a widget and
 * stores the value in m_given. The widget's look is then worked out afresh from its stored values
 * and the nearest ancestor recorded in m_looks, recorded there in turn, and applied as font or
 * text colour. Since this happens per property, a look may be provisional until the last one has
 * arrived.
 */
#include "designed_look.h"

#include "font_color.h"

#include <QColor>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFont>
#include <QVariant>
#include <QWidget>

// The look a widget's own properties give over the one it inherits.
DesignedLook::Look DesignedLook::ownLook(const Given &given, Look look)
{
    // The pixel size decides: without it families and bold have no effect yet, and with it they
    // replace the inherited ones together. A child given just size 11 under a bold parent is
    // regular, not bold.
    if (given.pixelSize) {
        look.families = given.families.value_or(QString());
        look.pixelSize = *given.pixelSize;
        look.bold = given.bold.value_or(false);
    }
    if (given.colour)
        look.colour = *given.colour;
    return look;
}

namespace {

// The property's value when it holds one.
template <typename T>
std::optional<T> givenValue(const QVariant &value)
{
    // A property that has been removed reads as an invalid value and counts as not given.
    if (!value.isValid())
        return std::nullopt;
    return value.value<T>();
}

} // namespace

// Needs an existing application object, which then passes the events of its thread's objects
// through eventFilter().
DesignedLook::DesignedLook() { QCoreApplication::instance()->installEventFilter(this); }

DesignedLook::~DesignedLook() { QCoreApplication::instance()->removeEventFilter(this); }

bool DesignedLook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::DynamicPropertyChange || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
    auto *widget = static_cast<QWidget *>(watched);
    Given &given = m_given[widget];
    if (name == "fontColor") {
        given.colour = givenValue<QColor>(widget->property(name.constData()));
        applyColour(widget);
    } else if (name == "fontFamilies") {
        given.families = givenValue<QString>(widget->property(name.constData()));
        applyFont(widget);
    } else if (name == "fontPixelSize") {
        given.pixelSize = givenValue<int>(widget->property(name.constData()));
        applyFont(widget);
    } else if (name == "fontBold") {
        given.bold = givenValue<bool>(widget->property(name.constData()));
        applyFont(widget);
    }
    // The event is observed, not consumed; the widget still receives it.
    return QObject::eventFilter(watched, event);
}

// Widgets are built parents first, so a parent's look is known by the time
// its children's properties are set.
DesignedLook::Look DesignedLook::inheritedLook(const QWidget *widget) const
{
    // The search ends at a window, because Qt does not by default carry fonts and palettes from
    // one window into another.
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
    // Compared with the parent's look, so that a font is set just where the two differ.
    const Look inherited = inheritedLook(widget);
    const Look own = ownLook(m_given.value(widget), inherited);
    m_looks.insert(widget, own);
    if (own.pixelSize > 0 && !own.sameFont(inherited)) {
        QFont font = widget->font();
        font.setFamilies(own.families.split(u','));
        font.setPixelSize(own.pixelSize);
        font.setBold(own.bold);
        widget->setFont(font);
    } else if (widget->testAttribute(Qt::WA_SetFont)) {
        // Undoes a font set from incomplete properties. Under a bold 11-pixel parent with the same
        // families, size 11 arriving first gives a regular font; when bold follows, the looks
        // match, and an empty QFont restores inheritance.
        widget->setFont(QFont());
    }
}

void DesignedLook::applyColour(QWidget *widget)
{
    const Look inherited = inheritedLook(widget);
    const Look own = ownLook(m_given.value(widget), inherited);
    m_looks.insert(widget, own);
    // An invalid colour means none was designed, and the system's stays.
    if (own.colour.isValid() && own.colour != inherited.colour)
        korva::setFontColor(widget, own.colour);
}

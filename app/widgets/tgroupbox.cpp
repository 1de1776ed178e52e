/*
 * Paints the group box in place of the style's drawing: two offset outlines first, then the
 * caption on a filled patch that interrupts their top edge. The patch and the text share the
 * rectangle from captionRect(), so measuring and painting agree.
 */
#include "tgroupbox.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The outline of r, one pixel wide, inside r (as the Windows FrameRect).
void frameRect(QPainter &painter, const QColor &color, const QRect &r)
{
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect() covers one pixel more than the given width and height, hence
    // the -1: a width of 10 is passed as 9 and covers 10 pixels.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

QRect TGroupBox::captionRect() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics(font());
    const int width = std::max(metrics.horizontalAdvance(title()), metrics.boundingRect(title()).right() + 1);
    return {8, 0, width, metrics.height()};
}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    // With a text height of 16 the shadow's top edge lies at 7 and the highlight's at 8.
    const int top = textHeight / 2 - 1;
    const int w = width();
    const int h = height();
    const QPalette &pal = palette();

    // Etched frame: a highlight outline one pixel right and down, under a
    // shadow outline.
    frameRect(painter, pal.color(QPalette::Light), QRect(1, top + 1, w - 1, h - top - 1));
    frameRect(painter, pal.color(QPalette::Dark), QRect(0, top, w - 1, h - top - 1));

    const QRect caption = captionRect();
    if (caption.isEmpty())
        return;
    painter.fillRect(caption, pal.color(QPalette::Button));
    style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, pal, isEnabled(),
                          title(), QPalette::WindowText);
}

#include "moc_tgroupbox.cpp"

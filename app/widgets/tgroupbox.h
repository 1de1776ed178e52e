#pragma once

#include <QGroupBox>

// The window's group box: an etched frame whose top edge runs
// through the middle of the caption line, with the caption (title, shown
// exactly as written, blanks included) at the top left, 8 pixels in, on the
// button face colour, in the group box's font and colour. Children are placed
// by absolute position.
class TGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent = nullptr);

    // The caption's rectangle: left 8, top 0, the title's width and the font's
    // text height (empty without a title).
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <QObject>

// The window's form gives each control its font and text colour as dynamic
// properties, since a Designer form cannot express pixel font sizes:
//   fontFamilies  "DejaVu Sans,Verdana"  the faces, first choice first
//   fontPixelSize 11                     the character height in pixels
//   fontBold      true                   bold (absent: regular)
//   fontColor     #ff0000                the text colour (absent: inherited)
// While a DesignedLook lives, every widget takes its look the moment the form
// sets these properties on it. The form sets a widget's properties before it
// creates the widget's children, so a font or colour is set while there is
// no subtree yet to carry it down. Children without their own take their
// parent's, as fonts and colours always propagate. A disabled control keeps
// the system's greyed text.
class DesignedLook : public QObject
{
public:
    DesignedLook();
    ~DesignedLook() override;

    DesignedLook(const DesignedLook &) = delete;
    DesignedLook &operator=(const DesignedLook &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

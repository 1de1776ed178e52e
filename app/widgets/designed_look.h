#pragma once

class QWidget;

// The window's form gives each control its font and text colour as dynamic
// properties, since a Designer form cannot express pixel font sizes:
//   fontFamilies  "DejaVu Sans,Verdana"  the faces, first choice first
//   fontPixelSize 11                     the character height in pixels
//   fontBold      true                   bold (absent: regular)
//   fontColor     #ff0000                the text colour (absent: inherited)
// This applies them to root and every widget below it. Children without
// their own take their parent's, as fonts and colours always propagate. A
// disabled control keeps the system's greyed text.
void applyDesignedLook(QWidget *root);

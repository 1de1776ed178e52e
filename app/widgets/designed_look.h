#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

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
// the system's greyed text. It lives for the building of one form.
class DesignedLook : public QObject
{
public:
    DesignedLook();
    ~DesignedLook() override;

    DesignedLook(const DesignedLook &) = delete;
    DesignedLook &operator=(const DesignedLook &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A widget's designed font and colour, as its properties give them or as
    // it inherits them.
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

    // The properties a widget has been given so far, each read once as it is
    // set rather than all of them again at every one.
    struct Given {
        std::optional<QString> families;
        std::optional<int> pixelSize;
        std::optional<bool> bold;
        std::optional<QColor> colour;
    };

    static Look ownLook(const Given &given, Look look);
    Look inheritedLook(const QWidget *widget) const;
    void applyFont(QWidget *widget);
    void applyColour(QWidget *widget);

    // What each widget built so far has been given.
    QHash<const QWidget *, Given> m_given;
    // The looks of the widgets built so far that have properties of their own.
    QHash<const QWidget *, Look> m_looks;
};

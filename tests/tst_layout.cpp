// The main window's layout and its controls' defaults.
//
// The expected tables below are written out by hand, not taken from
// app/form1.ui: every control's parent, position, size, tab order, font and
// colour; every group box caption; the default of every control. The setting
// controls are named, captioned and given their start-up values by the
// settings tables of model/, so the window is checked against them too.
// Static labels, which have no names of their own, are found by their parent,
// caption and position.

#include "fake_panel.h"
#include "network_fields.h"
#include "row_walk.h"
#include "settings_fields.h"
#include "settings_file_layout.h"
#include "value_panel.h"
#include "font_color.h"
#include "line_settings.h"
#include "tcombobox.h"
#include "tedit.h"
#include "tform1.h"
#include "tgroupbox.h"
#include "tlabel.h"
#include "tpanel.h"
#include "tspeedbutton.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>

#include <memory>
#include <optional>
#include <span>

namespace {

// ---- fonts and colours ----------------------------------------------------------

// The faces the window is laid out for: DejaVu Sans in place of Verdana,
// Liberation Sans in place of MS Sans Serif (the window's own font).
const QString verdana = QStringLiteral("DejaVu Sans");
// The one face outside the DejaVu set. window() expects it as the first family of the form's font,
// and W11 passes it on to the controls that keep that font.
const QString msSansSerif = QStringLiteral("Liberation Sans");

// Sizes are pixels, not points, so that the expected text widths don't change with the screen's
// resolution setting. fontAndColour() compares the three fields with the widget's font, then asks
// QFontInfo whether that face was really found.
struct Font {
    QString face;
    int px;
    bool bold;
};
const Font W11{msSansSerif, 11, false};
const Font V11{verdana, 11, false};
const Font V13{verdana, 13, false};
const Font V15{verdana, 15, false};
const Font V15B{verdana, 15, true};
const Font V16B{verdana, 16, true};

// WindowText is looked up when a test runs, while the others are fixed values. Black is therefore
// kept apart from it: a control listed as Black must be exactly 0,0,0 whatever the window text
// colour is.
enum Colour { WindowText, Red, Lime, Blue, Fuchsia, Black };

// WindowText leaves the switch and reaches the return at the end. There is no default case, so a
// compiler that warns about unhandled enumerators can point out a colour added to the enum but not
// here.
QColor colourValue(Colour c)
{
    switch (c) {
    case Red: return QColor(255, 0, 0);
    case Lime: return QColor(0, 255, 0);
    case Blue: return QColor(0, 0, 255);
    case Fuchsia: return QColor(255, 0, 255);
    case Black: return QColor(0, 0, 0);
    case WindowText: break;
    }
    return korva::windowTextColor();
}

// The enumerators double as indexes into kindNames, so both lists must be changed together and in
// the same order. Speed and Push are separate kinds although a TSpeedButton is also a QPushButton,
// because only the plain push button can take the focus.
enum Kind { Panel, Group, Label, Edit, Combo, Check, Speed, Push };
// Indexed by Kind; placement() uses it to word the message for a control it can't find.
const char *const kindNames[] = {"panel", "group box", "label", "text field", "selector", "check box", "speed button",
                                 "push button"};

// Stands in for a width. placement() then requires autoSize() and compares the width with the
// label's own textWidth(), so no label width has to be written down here.
constexpr int Auto = -1;  // labels size themselves to their text
// Stands in for a tab number. placement() then requires Qt::NoFocus, and the expected focus orders
// leave the entry out.
constexpr int NoTab = -1; // speed buttons, labels and panels take no focus

// One visible control. A label's `name` is its caption.
struct Place {
    QString name;
    Kind kind;
    QString parent;
    // Pixels, with left and top counted from the parent's corner and not the window's.
    // Edit_Speed_L2 and its group, for example, each have small offsets inside the next box out.
    int left, top, width, height;
    // The rank among the children of the same parent, starting again at 0 in each parent. Group
    // boxes have one too: it decides when the focus enters the group, though the box itself never
    // takes the focus.
    int tab;
    Font font;
    Colour colour;
};

// Where a setting control sits; its name comes from the settings tables.
struct At {
    // The same fields as Place without the name, which placeSettings() adds. The kind is still
    // written by hand, so a settings row paired with the wrong spot shows up as a control of the
    // wrong class or position.
    Kind kind;
    QString parent;
    int left, top, width, height;
    int tab;
    Font font;
    Colour colour;
};

// The settings among the rows, in table order, placed at the given spots.
void placeSettings(QList<Place> &t, std::span<const korva::FieldDesc> rows, const QList<At> &at,
                   const QString &suffix = {})
{
    // Counts places used, not rows seen. With rows setting, non-setting, setting, the third row
    // gets place 1, not place 2.
    qsizetype k = 0;
    for (const korva::FieldDesc &row : rows) {
        if (!korva::holdsSetting(row))
            continue;
        // Checked before at(k++), which must not be asked for an index past the end. qFatal ends
        // the whole program: with the tables out of step, every later name would be tied to the
        // wrong spot and the test results would mean nothing.
        if (k >= at.size())
            qFatal("more settings than places");
        // Position in the list is the only link between a row and its spot, so inserting or moving
        // a row in the settings table means doing the same in the lists passed in here.
        const At &a = at.at(k++);
        // The suffix is the channel number for the channel columns and empty elsewhere. The first
        // channel row with suffix "1" gives Edit_Name_Ch1, the name the window's control is found
        // by.
        t << Place{QLatin1String(row.control) + suffix, a.kind, a.parent, a.left, a.top, a.width, a.height, a.tab, a.font,
                   a.colour};
    }
    // The opposite mismatch: a row was taken out of the settings table, or stopped holding a
    // setting, while its place stayed in the list.
    if (k != at.size())
        qFatal("fewer settings than places");
}

// A channel row's label shows the setting's caption without the column's own
// mark ("1Step Alarm Danger (D1)").
QString rowLabel(int kind)
{
    // The caption is stored as UTF-8. For "1Step Alarm Danger (D1)" the search finds " (" at index
    // 18 and left(18) drops the mark. "Sensor Sensitivity(v/g)" has no space before its bracket,
    // so nothing is found and it stays whole.
    const QString caption = QString::fromUtf8(korva::kChannelKinds[std::size_t(kind)].caption);
    const qsizetype mark = caption.indexOf(QLatin1String(" ("));
    return mark < 0 ? caption : caption.left(mark);
}

// Builds the table of every expected control except the "Check" group, which checkGroupPlaces()
// adds. The order of the entries sets the order of the test rows but not the focus order, which
// comes from the tab numbers. Those must differ among the children of one parent, or their
// expected order is undefined.
QList<Place> places()
{
    // Filled from two sources: literal entries for boxes, labels and buttons, and placeSettings()
    // for the controls whose names come from the settings tables.
    QList<Place> t;
    const QString window = QStringLiteral("TForm1");
    t << Place{"Panel1", Panel, window, 0, 0, 1001, 697, NoTab, W11, WindowText};

    // Group boxes.
    t << Place{"GroupBox8", Group, "Panel1", 8, 12, 161, 677, 0, W11, WindowText}
      << Place{"GroupBox1", Group, "Panel1", 176, 12, 105, 677, 1, V11, WindowText}
      << Place{"GroupBox2", Group, "Panel1", 288, 12, 105, 677, 2, V11, WindowText}
      << Place{"GroupBox3", Group, "Panel1", 400, 12, 105, 677, 3, V11, WindowText}
      << Place{"GroupBox4", Group, "Panel1", 512, 12, 105, 677, 4, V11, WindowText}
      << Place{"GroupBox6", Group, "Panel1", 776, 488, 217, 113, 5, V13, WindowText}
      << Place{"GroupBox7", Group, "Panel1", 776, 257, 105, 104, 6, V13, WindowText}
      << Place{"GroupBox11", Group, "Panel1", 888, 257, 105, 104, 7, V13, WindowText}
      << Place{"GroupBox13", Group, "Panel1", 624, 12, 145, 429, 8, V11, WindowText}
      << Place{"GroupBox14", Group, "Panel1", 624, 440, 145, 249, 9, V11, WindowText}
      << Place{"GroupBox12", Group, "Panel1", 776, 608, 217, 81, 10, V13, WindowText}
      << Place{"GroupBox15", Group, "Panel1", 776, 10, 217, 103, 11, V13, WindowText}
      << Place{"GroupBox16", Group, "Panel1", 776, 120, 217, 121, 12, V13, WindowText}
      << Place{"GroupBox9", Group, "GroupBox13", 8, 16, 129, 97, 1, V11, WindowText}
      << Place{"GroupBox10", Group, "GroupBox13", 8, 114, 129, 247, 0, V11, WindowText}
      << Place{"GroupBox5", Group, "GroupBox14", 8, 21, 129, 148, 0, V13, WindowText};

    // Label column: one label per field kind.
    const struct {
        // An index into kChannelKinds, read by rowLabel(), and not the rank down the column. Kind
        // 19 stands at 474, above kind 18 at 498, which is why those two are listed in swapped
        // order.
        int kind;
        // Measured inside GroupBox8. The channel boxes share that box's top of 12, so these
        // numbers can be compared directly with the tops of the fields in the columns below.
        int top;
        // Matches the font colour of most fields in the row, but not of all: the label of kind 13
        // is Black, while its selectors use WindowText.
        Colour colour;
    } rows[] = {
        {0, 18, Blue},
        {1, 46, WindowText},
        {2, 67, Black},
        {3, 89, Blue},
        {4, 107, Fuchsia},
        {5, 128, WindowText},
        {6, 152, WindowText},
        {7, 180, Red},
        {8, 204, Lime},
        {9, 228, Red},
        {10, 252, Lime},
        {11, 276, Red},
        {12, 300, Lime},
        {13, 330, Black},
        {14, 362, Blue},
        {15, 386, Black},
        {16, 418, Blue},
        {17, 442, Black},
        {19, 474, WindowText},
        {18, 498, Fuchsia},
        {20, 530, Fuchsia},
        {21, 554, WindowText},
        {22, 586, Fuchsia},
        {23, 610, WindowText},
    };
    // Stops the build when a field kind is added to or removed from the model without a matching
    // label row here.
    static_assert(sizeof rows / sizeof rows[0] == korva::kChannelKindCount);
    for (const auto &row : rows)
        t << Place{rowLabel(row.kind), Label, "GroupBox8", 4, row.top, Auto, 16, NoTab, V13, row.colour};
    // Its top of 635 is two pixels below the 633 of the channels' send buttons.
    // rowLabelsFaceTheirRows() checks the same distance on the window.
    t << Place{"Panel2", Panel, "GroupBox8", 16, 635, 129, 32, NoTab, V16B, WindowText};

    // Channel columns, the setting controls in field-kind order.
    for (int n = 1; n <= 4; ++n) {
        // Used twice: to name the parent group box and as the suffix that turns a settings row
        // into this channel's control.
        const QString N = QString::number(n);
        const QString g = "GroupBox" + N;
        // The first danger and alert fields stand one pixel higher in channel 1 than in the other
        // three. Their D1 and A1 labels are placed from the same two values further down, so they
        // move along with them.
        const int d1 = n == 1 ? 179 : 180;
        const int a1 = n == 1 ? 203 : 204;
        // The list follows the settings table, while the tab numbers follow neither it nor the
        // screen. Each column uses 0 to 23 once. Channel 2 swaps 16 and 17, and in channels 3 and
        // 4 the name field starts one pixel further left. The two entries at 496 and 472 look
        // reversed because kind 18 is drawn below kind 19.
        placeSettings(t, korva::kChannelKinds,
                      {{Edit, g, n >= 3 ? 7 : 8, 16, 89, 21, 0, V11, Blue},
                       {Combo, g, 8, 42, 89, 21, 14, V11, WindowText},
                       {Combo, g, 8, 66, 89, 21, 18, V11, WindowText},
                       {Check, g, 8, 91, 89, 17, 15, V11, Blue},
                       {Check, g, 8, 108, 89, 17, 19, V11, Fuchsia},
                       {Combo, g, 8, 128, 89, 21, 2, V11, WindowText},
                       {Combo, g, 8, 152, 89, 21, 13, V11, WindowText},
                       {Edit, g, 32, d1, 65, 21, 1, V11, Red},
                       {Edit, g, 32, a1, 65, 21, 3, V11, Lime},
                       {Edit, g, 32, 227, 65, 21, 20, V11, Red},
                       {Edit, g, 32, 251, 65, 21, 21, V11, Lime},
                       {Edit, g, 32, 275, 65, 21, 22, V11, Red},
                       {Edit, g, 32, 299, 65, 21, 23, V11, Lime},
                       {Combo, g, 8, 328, 89, 21, 8, V11, WindowText},
                       {Combo, g, 8, 360, 89, 21, 7, V11, Blue},
                       {Edit, g, 8, 384, 89, 21, 9, V11, WindowText},
                       {Combo, g, 8, 416, 89, 21, n == 2 ? 16 : 17, V11, Blue},
                       {Edit, g, 8, 440, 89, 21, n == 2 ? 17 : 16, V11, WindowText},
                       {Edit, g, 8, 496, 89, 21, 4, V11, Fuchsia},
                       {Edit, g, 8, 472, 89, 21, 10, V11, WindowText},
                       {Edit, g, 8, 528, 89, 21, 6, V11, Fuchsia},
                       {Edit, g, 8, 552, 89, 21, 5, V11, WindowText},
                       {Edit, g, 8, 584, 89, 21, 11, V11, Fuchsia},
                       {Edit, g, 8, 608, 89, 21, 12, V11, WindowText}},
                      N);
        // Each label sits two pixels below the top of its field, so D2 is at 229 beside the field
        // at 227. The same captions come back in all four columns, and label() tells them apart by
        // their parent.
        t << Place{"D1", Label, g, 8, d1 + 2, Auto, 16, NoTab, V13, Red}
          << Place{"A1", Label, g, 8, a1 + 2, Auto, 16, NoTab, V13, Lime}
          << Place{"D2", Label, g, 8, 229, Auto, 16, NoTab, V13, Red}
          << Place{"A2", Label, g, 8, 253, Auto, 16, NoTab, V13, Lime}
          << Place{"D3", Label, g, 8, 277, Auto, 16, NoTab, V13, Red}
          << Place{"A3", Label, g, 8, 301, Auto, 16, NoTab, V13, Lime}
          << Place{"Button_Send" + N, Speed, g, 8, 633, 89, 32, NoTab, V11, WindowText};
    }

    // AUX.
    placeSettings(t, korva::kAuxRecordRows,
                  {{Combo, "GroupBox9", 16, 21, 97, 21, 0, V11, WindowText},
                   {Check, "GroupBox9", 16, 47, 86, 17, 1, V11, WindowText},
                   {Edit, "GroupBox9", 50, 68, 65, 21, 2, V11, Red},
                   {Combo, "GroupBox10", 16, 22, 97, 21, 2, V11, WindowText},
                   {Combo, "GroupBox10", 16, 48, 97, 21, 3, V11, WindowText},
                   {Check, "GroupBox10", 8, 73, 113, 17, 4, V11, WindowText},
                   {Edit, "GroupBox10", 40, 96, 73, 21, 0, V11, Red},
                   {Edit, "GroupBox10", 40, 120, 73, 21, 1, V11, Lime},
                   {Edit, "GroupBox10", 40, 144, 73, 21, 5, V11, Red},
                   {Edit, "GroupBox10", 40, 168, 73, 21, 6, V11, Lime},
                   {Edit, "GroupBox10", 40, 192, 73, 21, 7, V11, Red},
                   {Edit, "GroupBox10", 40, 216, 73, 21, 8, V11, Lime},
                   {Combo, "GroupBox13", 64, 368, 73, 21, 2, V11, Black}});
    // The same two-pixel step as in the channel columns: "Alert" at 70 goes with the field at 68,
    // "H1" at 98 with the one at 96, and "Ev.Cnt" at 370 with the selector at 368.
    t << Place{"Alert", Label, "GroupBox9", 8, 70, Auto, 16, NoTab, V13, Red}
      << Place{"H1", Label, "GroupBox10", 16, 98, Auto, 16, NoTab, V13, Red}
      << Place{"L1", Label, "GroupBox10", 16, 122, Auto, 16, NoTab, V13, Lime}
      << Place{"H2", Label, "GroupBox10", 16, 146, Auto, 16, NoTab, V13, Red}
      << Place{"L2", Label, "GroupBox10", 16, 170, Auto, 16, NoTab, V13, Lime}
      << Place{"H3", Label, "GroupBox10", 16, 194, Auto, 16, NoTab, V13, Red}
      << Place{"L3", Label, "GroupBox10", 16, 218, Auto, 16, NoTab, V13, Lime}
      << Place{"Ev.Cnt", Label, "GroupBox13", 13, 370, Auto, 16, NoTab, V13, WindowText}
      << Place{"Button_Send5", Speed, "GroupBox13", 8, 390, 129, 32, NoTab, V13, WindowText};

    // SYSTEM.
    placeSettings(t, korva::kSystemRecordRows,
                  {{Edit, "GroupBox5", 72, 22, 49, 24, 4, V13, WindowText},
                   {Combo, "GroupBox5", 48, 48, 73, 24, 0, V13, WindowText},
                   {Combo, "GroupBox5", 48, 72, 73, 24, 1, V13, WindowText},
                   {Combo, "GroupBox5", 48, 96, 73, 24, 2, V13, WindowText},
                   {Combo, "GroupBox5", 48, 120, 73, 21, 3, V11, Black},
                   {Edit, "GroupBox14", 40, 175, 97, 24, 1, V13, WindowText}});
    // "SN:" is found here by caption and position like the other labels, but it also has the
    // object name Label6. everyControlListed() checks that both ways lead to the same widget.
    t << Place{"Slave No.", Label, "GroupBox5", 6, 24, Auto, 16, NoTab, V13, WindowText}
      << Place{"Baud", Label, "GroupBox5", 7, 51, Auto, 16, NoTab, V13, WindowText}
      << Place{"Data", Label, "GroupBox5", 7, 75, Auto, 16, NoTab, V13, WindowText}
      << Place{"Stop", Label, "GroupBox5", 7, 99, Auto, 16, NoTab, V13, WindowText}
      << Place{"Parity", Label, "GroupBox5", 7, 122, Auto, 16, NoTab, V13, WindowText}
      << Place{"SN:", Label, "GroupBox14", 8, 178, Auto, 16, NoTab, V13, WindowText}
      << Place{"Button_Send6", Speed, "GroupBox14", 8, 205, 129, 32, NoTab, V13, WindowText};

    // Right-hand column.
    t << Place{"IP :", Label, "GroupBox15", 16, 33, Auto, 16, NoTab, V13, WindowText};
    // Built in a loop because the four address fields differ only in left edge and tab number.
    QList<At> ip;
    for (const int left : {57, 97, 137, 177})
        ip << At{Edit, "GroupBox15", left, 30, 33, 24, int(ip.size()), V13, WindowText};
    // No suffix is passed, since these rows hold complete control names. The row count must be
    // four, or placeSettings() ends the run.
    placeSettings(t, korva::ipEditRows(), ip);
    t << Place{"Button_NSetClick", Speed, "GroupBox15", 8, 64, 89, 32, NoTab, V13, WindowText}
      << Place{"Button_NLoadClick", Speed, "GroupBox15", 120, 64, 89, 32, NoTab, V13, WindowText};
    // Each label starts six pixels to the right of its field's left edge: 15 over 9, 47 over 41,
    // and so on to 183 over 177.
    const int macLabelLeft[] = {15, 47, 79, 119, 151, 183};
    // Captions run from A1 to A6. "A1" is also a caption in the channel columns, so the parent is
    // needed to tell them apart.
    for (int k = 0; k < 6; ++k)
        t << Place{QStringLiteral("A%1").arg(k + 1), Label, "GroupBox16", macLabelLeft[k], 25, Auto, 16, NoTab, V13,
                   WindowText};
    // The tab number is the list's size before the append, so the fields get 0 to 5 from left to
    // right. The fields are 32 wide and 32 apart, touching each other, except for a step of 40
    // between the third and the fourth.
    QList<At> mac;
    for (const int left : {9, 41, 73, 113, 145, 177})
        mac << At{Edit, "GroupBox16", left, 46, 32, 24, int(mac.size()), V13, WindowText};
    placeSettings(t, korva::macEditRows(), mac);
    // Button1 is the only Push entry, and so the only button here with a tab number. The speed
    // buttons around it are left out of the focus order.
    t << Place{"Button_M_SetClick", Speed, "GroupBox16", 8, 80, 89, 32, NoTab, V13, WindowText}
      << Place{"Button_M_Load", Speed, "GroupBox16", 120, 80, 89, 32, NoTab, V13, WindowText}
      << Place{"Button1", Push, "GroupBox7", 8, 32, 89, 49, 0, V15B, Red}
      << Place{"Button_All_Send", Speed, "GroupBox11", 8, 23, 89, 32, NoTab, V15B, Red}
      << Place{"Button_All_Load", Speed, "GroupBox11", 8, 63, 89, 32, NoTab, V15B, Red}
      << Place{"Button_Connect", Speed, "GroupBox6", 8, 24, 97, 32, NoTab, V15, WindowText}
      << Place{"Button_DisCon", Speed, "GroupBox6", 8, 64, 97, 32, NoTab, V15, WindowText}
      << Place{"Button_SetCon", Speed, "GroupBox6", 112, 64, 97, 32, NoTab, V15, WindowText}
      << Place{"SpeedButton2", Speed, "GroupBox12", 8, 32, 89, 33, NoTab, V15B, Blue}
      << Place{"SpeedButton3", Speed, "GroupBox12", 120, 32, 89, 32, NoTab, V15B, Blue};
    return t;
}

// The "Check" group, added to the window in the empty band of the right-hand
// column between "Time"/"All" and "Com Port"; its controls come after all
// the others in the focus order.
QList<Place> checkGroupPlaces()
{
    // Kept apart from places() so that tests can look at the window with and without this group.
    // Tab 13 follows the 12 of GroupBox16, the last group of the other table, which puts the check
    // box at the very end of the focus order.
    return {
        Place{"GroupBox_Check", Group, "Panel1", 776, 366, 217, 117, 13, V13, WindowText},
        Place{"Button_Compare", Speed, "GroupBox_Check", 8, 24, 97, 32, NoTab, V13, WindowText},
        Place{"Button_Trace", Speed, "GroupBox_Check", 112, 24, 97, 32, NoTab, V13, WindowText},
        Place{"CheckBox_Verify_Send", Check, "GroupBox_Check", 8, 72, 201, 21, 0, V13, WindowText},
    };
}

// For checks that cover the whole window. Tests about the order or position of the other controls
// use places() alone.
QList<Place> allPlaces() { return places() + checkGroupPlaces(); }

// Gives test rows and failure messages a distinct name. A caption isn't enough for a label, since
// "A1" occurs in five groups, so the result reads: label "A1" in GroupBox1 at 8,205.
QString placeTag(const Place &p)
{
    return p.kind == Label ? QStringLiteral("label \"%1\" in %2 at %3,%4").arg(p.name, p.parent).arg(p.left).arg(p.top)
                           : p.name;
}

// ---- defaults --------------------------------------------------------------------

struct Default {
    // An object name, for labels too, because controlDefault() looks the control up by it. This
    // differs from Place, where a label's name is its caption.
    QString name;
    Kind kind;
    QString text;      // text field, caption, or a selector's shown text
    QStringList items; // selectors
    bool enabled;
};

// Joins the settings tables' start-up values with a handwritten list for buttons, the version
// panel and the one named label. Group box captions are kept in groupCaptions instead.
QList<Default> defaults()
{
    QList<Default> t;
    // The setting controls start as the settings tables say; a check box
    // shows the setting's caption.
    const korva::ValuePanel start;
    // A freshly made ValuePanel holds the start-up values, and the line's id selects the matching
    // control in it. Changing a default in the model therefore changes what the window is expected
    // to show.
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        const korva::ValuePanel::Control &c = start.at(line.id);
        switch (c.kind) {
        case korva::ValuePanel::Control::Edit: t << Default{line.control, Edit, c.text, {}, c.enabled}; break;
        case korva::ValuePanel::Control::Selector: t << Default{line.control, Combo, c.text, c.items, c.enabled}; break;
        case korva::ValuePanel::Control::Check:
            // The text comes from the row's caption and not from the panel control. The checked
            // state isn't carried along: controlDefault() expects every check box to start
            // unchecked.
            t << Default{line.control, Check, QString::fromUtf8(line.row->caption), {}, c.enabled};
            break;
        }
    }
    // Captures the list by reference, so each call appends to the result. Every button added this
    // way is expected to be enabled at start.
    auto speed = [&t](const QString &name, const QString &caption) { t << Default{name, Speed, caption, {}, true}; };
    for (int n = 1; n <= 4; ++n)
        speed("Button_Send" + QString::number(n), "Send Set Ch" + QString::number(n));
    speed("Button_Send5", "Send Set Aux");
    // The only label in this list, because it is the one that can be looked up by object name.
    t << Default{"Label6", Label, "SN:", {}, true};
    speed("Button_Send6", "Send Set Data");
    speed("Button_NSetClick", "Set");
    speed("Button_NLoadClick", "Load");
    speed("Button_M_SetClick", "Set");
    speed("Button_M_Load", "Load");
    t << Default{"Button1", Push, "Time Syn", {}, true};
    speed("Button_All_Send", "Send");
    speed("Button_All_Load", "Load");
    speed("Button_Connect", "Connect");
    speed("Button_DisCon", "Dis Con");
    speed("Button_SetCon", "Setup");
    speed("SpeedButton2", "Save");
    speed("SpeedButton3", "Open");
    t << Default{"Panel2", Panel, "Ver 1.0", {}, true};
    return t;
}

// Captions are compared exactly, so the leading spaces count. The empty caption of GroupBox8 is a
// real expectation too: that box must show no title.
const QList<QPair<QString, QString>> groupCaptions{
    {"GroupBox8", ""},
    {"GroupBox1", " CH1"},
    {"GroupBox2", " CH2"},
    {"GroupBox3", " CH3"},
    {"GroupBox4", " CH4"},
    {"GroupBox6", "Com Port"},
    {"GroupBox7", "Time"},
    {"GroupBox11", "All"},
    {"GroupBox13", " AUX"},
    {"GroupBox14", " SYSTEM"},
    {"GroupBox12", "File"},
    {"GroupBox15", " Net Config"},
    {"GroupBox16", " MAC Address  (HEX) "},
    {"GroupBox9", "Temperature"},
    {"GroupBox10", "Speed"},
    {"GroupBox5", "ModBus"},
    {"GroupBox_Check", "Check"},
};

// A group box is left out although it has a tab number, since it passes the focus on to its
// contents. Speed buttons, labels and panels are never tab stops.
bool takesFocus(Kind kind) { return kind == Edit || kind == Combo || kind == Check || kind == Push; }

// The window's focus order: each parent's children in their tab
// order, a group box's own controls in its place, depth first.
QStringList expectedFocusOrder(const QList<Place> &table, const QString &parent)
{
    // Direct children only; deeper levels are reached through the recursion below. A parent that
    // isn't in the table gives an empty list.
    QList<Place> children;
    for (const Place &p : table) {
        if (p.parent == parent && p.tab != NoTab)
            children << p;
    }
    // std::sort doesn't keep the order of equal elements, so this relies on tab numbers being
    // unique within a parent.
    std::sort(children.begin(), children.end(), [](const Place &a, const Place &b) { return a.tab < b.tab; });
    QStringList order;
    for (const Place &p : children) {
        // The group's own name is not added, only what it contains. For GroupBox13 the result is
        // the nine controls of GroupBox10 (tab 0), then the three of GroupBox9 (tab 1), then its
        // own selector (tab 2).
        if (p.kind == Group)
            order << expectedFocusOrder(table, p.name);
        else if (takesFocus(p.kind))
            order << p.name;
    }
    return order;
}

} // namespace

// Needed before either type can be a QTest data column, which stores its values through Qt's
// metatype system. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace that holds the types.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Default)

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before everything else and skips all tests if it fails. The other slots
    // run in the order they are declared and share one window, so a test that changes a control
    // has to put it back.
    void initTestCase();
    void cleanupTestCase();

    void window();
    void placement_data();
    void placement();
    void fontAndColour_data();
    void fontAndColour();
    void nothingClipped_data();
    void nothingClipped();
    void groupCaption_data();
    void groupCaption();
    void controlDefault_data();
    void controlDefault();
    void defaultsMatchFakePanel();
    void everyControlListed();
    void tags();
    void tabOrderWithinEachParent();
    void focusChain();
    void tabKeyWalksTheChain();
    void autoSelect();
    void coloursAreDrawn();
    void disabledFieldShowsGreyedText();
    void connectCaptionTurnsLime();
    void speedButtonsTakeNoFocus();
    void connectPairLatches();
    void serialNumberLabelClicks();
    void rowLabelsFaceTheirRows();
    void checkGroupInTheFreeBand();
    void checkGroupLastInFocusOrder();

private:
    // Searches the whole tree below the window by object name. The result is null if the name is
    // missing or the widget isn't a T, so callers verify it before use.
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    // The window isn't among its own children, so findChild() can't return it; its table name is
    // translated to the window itself.
    QWidget *parentOf(const QString &name) const
    {
        return name == QLatin1String("TForm1") ? m_window.get() : control(name);
    }
    // Finds a nameless label by parent, caption and position, and gives null if no label matches
    // all three.
    TLabel *label(const Place &p) const;

    // Created once in initTestCase() and used by all tests. It owns every widget the lookups
    // return, so those pointers last until cleanupTestCase().
    std::unique_ptr<TForm1> m_window;
};

void TestLayout::initTestCase()
{
    m_window = std::make_unique<TForm1>();
    m_window->show();
    // Later tests need a window that is really on the screen: isVisible() is false for children of
    // a hidden window, and the keyboard tests must be able to activate it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Destroys the window while the QApplication made by QTEST_MAIN still exists, as Qt requires of
// widgets.
void TestLayout::cleanupTestCase() { m_window.reset(); }

TLabel *TestLayout::label(const Place &p) const
{
    QWidget *parent = parentOf(p.parent);
    if (!parent)
        return nullptr;
    // Direct children only, because positions are relative to the parent. GroupBox13, for example,
    // also holds the labels of the two boxes nested in it, and their coordinates count from other
    // corners.
    for (TLabel *l : parent->findChildren<TLabel *>(Qt::FindDirectChildrenOnly)) {
        // Both conditions are needed: the caption alone doesn't say whether the label stands where
        // it belongs, and the position alone doesn't say which label it is.
        if (l->text() == p.name && l->pos() == QPoint(p.left, p.top))
            return l;
    }
    return nullptr;
}

// Checks the form itself and the panel that covers it. These come first because every other
// position in the tables is counted from them.
void TestLayout::window()
{
    QWidget *w = m_window.get();
    // The caption, then the port's name and state.
    QCOMPARE(m_window->caption(), QStringLiteral("Quelmar Vibration Monitoring"));
    // The port's name depends on the platform, so it is taken from the program and not written
    // out. "closed" holds only as long as no earlier test opens the port.
    QCOMPARE(w->windowTitle(), QStringLiteral("Quelmar Vibration Monitoring — %1: closed").arg(korva::defaultPortName()));
    QCOMPARE(w->size(), QSize(1001, 697));
    // Minimum and maximum equal to the current size mean that the user can't resize the window,
    // which the fixed positions in the tables depend on.
    QCOMPARE(w->minimumSize(), QSize(1001, 697));
    QCOMPARE(w->maximumSize(), QSize(1001, 697));
    QCOMPARE(w->font().pixelSize(), 11);
    QCOMPARE(w->font().families().value(0), msSansSerif);
    // The form is painted in the application's button colour and not in its usual window
    // background.
    QCOMPARE(w->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));

    auto *panel1 = control<TPanel>("Panel1");
    QVERIFY(panel1);
    QCOMPARE(panel1->parentWidget(), w);
    // The panel covers the form completely from 0,0, so a position inside Panel1 is also a
    // position inside the window.
    QCOMPARE(panel1->geometry(), QRect(0, 0, 1001, 697));
    QCOMPARE(panel1->caption(), QString());
    QCOMPARE(panel1->frameShape(), QFrame::Panel);
    QCOMPARE(panel1->frameShadow(), QFrame::Raised);
    QCOMPARE(panel1->backgroundRole(), QPalette::Button);
}

namespace {

// One row per place of the tables, those of the given kind left out.
void addPlaceRows(std::optional<Kind> leftOut = std::nullopt)
{
    // The column name must be the name the tests pass to QFETCH, and its type must be Place.
    QTest::addColumn<Place>("place");
    for (const Place &p : allPlaces()) {
        // An empty optional is unequal to every kind, so without an argument no row is dropped.
        if (p.kind != leftOut)
            QTest::newRow(qPrintable(placeTag(p))) << p;
    }
}

} // namespace

void TestLayout::placement_data() { addPlaceRows(); }

// Runs once per table entry and checks class, parent, geometry and focus policy. For a group box
// with a tab number the policy isn't looked at here, because that number only orders its contents;
// speedButtonsTakeNoFocus() covers it.
void TestLayout::placement()
{
    QFETCH(Place, place);
    // Labels can't be looked up by name, so they take the other route. For them the position is
    // already part of the search, and a misplaced label is reported as missing.
    QWidget *w = place.kind == Label ? label(place) : control(place.name);
    QVERIFY2(w, qPrintable(QStringLiteral("no %1 %2").arg(kindNames[place.kind], placeTag(place))));
    // True only if all its parents are visible too.
    QVERIFY(w->isVisible());

    // Kind.
    switch (place.kind) {
    case Panel: QVERIFY(qobject_cast<TPanel *>(w)); break;
    case Group: QVERIFY(qobject_cast<TGroupBox *>(w)); break;
    case Label: QVERIFY(qobject_cast<TLabel *>(w)); break;
    case Edit: QVERIFY(qobject_cast<TEdit *>(w)); break;
    case Combo: QVERIFY(qobject_cast<TComboBox *>(w)); break;
    case Check: QVERIFY(qobject_cast<QCheckBox *>(w)); break;
    case Speed: QVERIFY(qobject_cast<TSpeedButton *>(w)); break;
    case Push:
        // A TSpeedButton would pass this first check, being a QPushButton as well, so the next one
        // rules it out.
        QVERIFY(qobject_cast<QPushButton *>(w));
        QVERIFY(!qobject_cast<TSpeedButton *>(w));
        break;
    }

    // Parent, position, size.
    QVERIFY(w->parentWidget());
    // control() searches at any depth, so finding the widget doesn't prove that it sits directly
    // in the expected parent.
    QCOMPARE(w->parentWidget(), parentOf(place.parent));
    QCOMPARE(w->pos(), QPoint(place.left, place.top));
    QCOMPARE(w->height(), place.height);
    if (place.width == Auto) {
        auto *l = qobject_cast<TLabel *>(w);
        // The kind check above has already proved the cast for labels, the only entries with an
        // Auto width.
        QVERIFY(l->autoSize());
        QCOMPARE(w->width(), l->textWidth());
    } else {
        QCOMPARE(w->width(), place.width);
    }

    // Focus.
    if (place.tab == NoTab)
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    else if (place.kind != Group)
        QVERIFY(w->focusPolicy() & Qt::TabFocus);
}

void TestLayout::fontAndColour_data() { addPlaceRows(); }

void TestLayout::fontAndColour()
{
    QFETCH(Place, place);
    QWidget *w = place.kind == Label ? label(place) : control(place.name);
    QVERIFY(w);
    // The font in effect for the widget, with whatever it inherits from its parents already merged
    // in.
    const QFont font = w->font();
    QCOMPARE(font.pixelSize(), place.font.px);
    QCOMPARE(font.bold(), place.font.bold);
    // The first family is the one asked for. What the system really uses is checked separately
    // through QFontInfo, since a missing font is replaced without any error.
    QCOMPARE(font.families().value(0), place.font.face);
    QCOMPARE(font.italic(), false);
    // The face is installed: no substitute was taken.
    QCOMPARE(QFontInfo(font).family(), place.font.face);
    QCOMPARE(QFontInfo(font).pixelSize(), place.font.px);
    QCOMPARE(korva::fontColor(w), colourValue(place.colour));
    // Colouring the text of a field must leave its background alone, so Base has to equal the
    // application's own.
    if (place.kind == Edit || place.kind == Combo)
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base),
                 QApplication::palette().color(QPalette::Active, QPalette::Base));
}

// Selectors are left out because the switch in nothingClipped() has nothing to measure for them.
void TestLayout::nothingClipped_data() { addPlaceRows(Combo); }

// Every caption and default text fits in its control, and every label stays
// inside its parent's frame and clear of its neighbours.
void TestLayout::nothingClipped()
{
    QFETCH(Place, place);
    QWidget *w = place.kind == Label ? label(place) : control(place.name);
    QVERIFY(w);
    // Taken from the widget's own font, so the same caption is measured at 11, 13, 15 or 16 pixels
    // as the control demands.
    const QFontMetrics metrics(w->font());
    // The advance can be smaller than the drawn text, when the last glyph leans past its cell.
    // QRect::right() is the last pixel inside, so 1 is added to get a width: a box from 1 to 30
    // needs 31. The larger of the two counts.
    auto needed = [&metrics](const QString &text) {
        return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
    };

    switch (place.kind) {
    case Label: {
        auto *l = qobject_cast<TLabel *>(w);
        QVERIFY(l->width() >= needed(l->text()));
        QVERIFY(metrics.height() <= l->height());
        // In a box 161 wide the last column is 160, so the label may end at 158 at most, leaving
        // two columns for the frame.
        QVERIFY2(l->geometry().right() <= l->parentWidget()->width() - 3, "runs into the group's frame");
        for (QWidget *sibling : l->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Siblings share one coordinate system, so their geometries can be compared directly.
            // The label itself is skipped, as it would overlap with itself.
            if (sibling != l && sibling->isVisible())
                QVERIFY2(!sibling->geometry().intersects(l->geometry()),
                         qPrintable(QStringLiteral("overlaps %1").arg(sibling->objectName())));
        }
        break;
    }
    case Group: {
        auto *g = qobject_cast<TGroupBox *>(w);
        // GroupBox8 has no title, so there is no caption to measure.
        if (!g->title().isEmpty()) {
            QVERIFY(g->captionRect().width() >= needed(g->title()));
            QVERIFY(g->captionRect().right() < g->width() - 2);
            QVERIFY(g->captionRect().height() >= metrics.height());
        }
        break;
    }
    case Panel: {
        auto *p = qobject_cast<TPanel *>(w);
        // contentsRect() leaves out the frame. Panel1 passes trivially, as an empty caption needs
        // no width.
        QVERIFY(p->contentsRect().width() >= needed(p->caption()));
        QVERIFY(p->contentsRect().height() >= metrics.height());
        break;
    }
    case Speed:
    case Push: {
        auto *b = qobject_cast<QPushButton *>(w);
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        // Asks the style how much room is left for the text inside the button's frame. The answer
        // depends on the style in use, so it can't be worked out from the button's size alone.
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        QVERIFY2(contents.width() >= needed(b->text()),
                 qPrintable(QStringLiteral("%1 < %2").arg(contents.width()).arg(needed(b->text()))));
        QVERIFY(contents.height() >= metrics.height());
        break;
    }
    case Check: {
        auto *c = qobject_cast<QCheckBox *>(w);
        QStyleOptionButton option;
        option.initFrom(c);
        option.text = c->text();
        const QRect contents = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c);
        // The contents are what lies beside the tick box. The area must hold the caption and also
        // end inside the widget, because a style may report one that reaches past the edge.
        QVERIFY2(contents.right() < c->width() && contents.width() >= needed(c->text()),
                 qPrintable(QStringLiteral("%1 < %2").arg(contents.width()).arg(needed(c->text()))));
        QVERIFY(c->height() >= metrics.height());
        break;
    }
    case Edit: {
        auto *e = qobject_cast<QLineEdit *>(w);
        QStyleOptionFrame option;
        option.initFrom(e);
        // initFrom() doesn't fill in the frame width, and the style needs it to work out the area
        // inside the frame.
        option.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e);
        const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
        // Asks for two pixels more than the text itself needs.
        QVERIFY2(contents.width() >= needed(e->text()) + 2,
                 qPrintable(QStringLiteral("%1 < %2").arg(contents.width()).arg(needed(e->text()) + 2)));
        QVERIFY(contents.height() >= metrics.height());
        break;
    }
    // Never reached, since the data function drops these rows; it keeps the switch complete.
    case Combo: break;
    }
}

void TestLayout::groupCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    for (const auto &[name, caption] : groupCaptions)
        QTest::newRow(qPrintable(name)) << name << caption;
}

void TestLayout::groupCaption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // Looked up through the Qt base class, which is enough for the title and the flags.
    // placement() checks that the box is a TGroupBox.
    auto *box = control<QGroupBox>(name);
    QVERIFY(box);
    QCOMPARE(box->title(), caption);
    QVERIFY(!box->isCheckable());
    QVERIFY(!box->isFlat());
}

void TestLayout::controlDefault_data()
{
    QTest::addColumn<Default>("control");
    for (const Default &d : defaults())
        QTest::newRow(qPrintable(d.name)) << d;
}

void TestLayout::controlDefault()
{
    QFETCH(Default, control);
    // The variable made by QFETCH is also called control and hides the member function, hence the
    // explicit this.
    QWidget *w = this->control(control.name);
    QVERIFY(w);
    QCOMPARE(w->isEnabled(), control.enabled);
    QVERIFY(w->isVisible());
    switch (control.kind) {
    case Edit: {
        auto *e = qobject_cast<TEdit *>(w);
        QVERIFY(e);
        QCOMPARE(e->text(), control.text);
        // A plain QLineEdit stops at 32767 characters, so this fails unless the field raises that
        // limit.
        QVERIFY(e->maxLength() >= 1000000); // no limit of its own
        QVERIFY(!e->isReadOnly());
        QCOMPARE(e->echoMode(), QLineEdit::Normal);
        break;
    }
    case Combo: {
        auto *c = qobject_cast<TComboBox *>(w);
        QVERIFY(c);
        QVERIFY(c->isEditable());
        // Collected into a list so that one comparison covers the number, the wording and the
        // order of the items.
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        QCOMPARE(items, control.items);
        QCOMPARE(c->currentIndex(), 0);
        QCOMPARE(c->currentText(), control.text);
        // An editable selector has its own text field, whose text can differ from the chosen item,
        // so it is checked as well.
        QCOMPARE(c->lineEdit()->text(), control.text);
        break;
    }
    case Check: {
        auto *c = qobject_cast<QCheckBox *>(w);
        QVERIFY(c);
        QCOMPARE(c->text(), control.text);
        QCOMPARE(c->checkState(), Qt::Unchecked);
        QVERIFY(!c->isTristate());
        break;
    }
    case Speed:
    case Push: {
        auto *b = qobject_cast<QPushButton *>(w);
        QVERIFY(b);
        QCOMPARE(b->text(), control.text);
        // Exactly one of the buttons listed starts pressed: the window opens in the disconnected
        // state. A button that isn't checkable reports false, so the same line serves all the
        // others.
        QCOMPARE(b->isChecked(), control.name == QLatin1String("Button_DisCon"));
        break;
    }
    case Label: {
        auto *l = qobject_cast<TLabel *>(w);
        QVERIFY(l);
        QCOMPARE(l->text(), control.text);
        break;
    }
    case Panel: {
        auto *p = qobject_cast<TPanel *>(w);
        QVERIFY(p);
        QCOMPARE(p->caption(), control.text);
        break;
    }
    // No row has this kind; groupCaption() checks the boxes.
    case Group: break;
    }
}

// The settings model's fake window (tests/support) holds the same defaults.
void TestLayout::defaultsMatchFakePanel()
{
    // Tests of the settings model use this object in place of the window, so any difference
    // between the two would let them pass on values the window never shows.
    const FakePanel fake;
    // 24 settings in each of 4 channels make 96; 13 for AUX, 6 for SYSTEM, 4 address fields and 6
    // MAC fields bring it to 125.
    QCOMPARE(fake.controls.size(), 125); // every setting control
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        const QString &name = line.control;
        const FakePanel::Control &expected = fake.at(line.id);
        QWidget *w = control(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->isEnabled(), expected.enabled);
        switch (expected.kind) {
        case FakePanel::Control::Edit:
            QVERIFY2(qobject_cast<TEdit *>(w), qPrintable(name));
            QCOMPARE(qobject_cast<TEdit *>(w)->text(), expected.text);
            break;
        case FakePanel::Control::Selector: {
            auto *c = qobject_cast<TComboBox *>(w);
            QVERIFY2(c, qPrintable(name));
            QCOMPARE(c->currentIndex(), expected.index);
            QCOMPARE(c->currentText(), expected.text);
            // Compared before the loop, so that items.at(i) can't run past the end of the shorter
            // list.
            QCOMPARE(c->count(), expected.items.size());
            for (int i = 0; i < c->count(); ++i)
                QCOMPARE(c->itemText(i), expected.items.at(i));
            break;
        }
        case FakePanel::Control::Check:
            QVERIFY2(qobject_cast<QCheckBox *>(w), qPrintable(name));
            QCOMPARE(qobject_cast<QCheckBox *>(w)->isChecked(), expected.checked);
            break;
        }
    }
}

// The window holds the controls of the tables and no other.
void TestLayout::everyControlListed()
{
    // Labels are left out because most of them have no object name; they are counted further down.
    QSet<QString> named;
    for (const Place &p : allPlaces()) {
        if (p.kind != Label)
            named << p.name;
    }
    QSet<QString> found;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        if (w->window() != m_window.get()) // the trace window is one of its own
            continue;
        // TEdit and not QLineEdit, because each editable selector contains a line edit of its own
        // that no table lists.
        if (qobject_cast<TEdit *>(w) || qobject_cast<TComboBox *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QPushButton *>(w) || qobject_cast<QGroupBox *>(w) || qobject_cast<TPanel *>(w)) {
            // Catches a control the tables don't know. The opposite case, a listed control missing
            // from the window, comes out in the comparison of the two sets after the loop.
            QVERIFY2(named.contains(w->objectName()), qPrintable(w->objectName()));
            found << w->objectName();
        }
    }
    QCOMPARE(found, named);

    // Every label of the tables, and no other.
    int labels = 0;
    for (const Place &p : allPlaces()) {
        if (p.kind == Label) {
            QVERIFY2(label(p), qPrintable(placeTag(p)));
            ++labels;
        }
    }
    // Every listed label was found above, so an equal total means that there is no further one.
    QCOMPARE(m_window->findChildren<TLabel *>().size(), labels);
    QCOMPARE(control<TLabel>("Label6"), label(Place{"SN:", Label, "GroupBox14", 8, 178, Auto, 16, NoTab, V13, WindowText}));
}

// The tag tells which channel a control belongs to. It is stored as a dynamic property, counted
// from 0 although the names count from 1: Button_Send3 has tag 2.
void TestLayout::tags()
{
    QHash<QString, int> tagged;
    for (int c = 0; c < 4; ++c) {
        const QString N = QString::number(c + 1);
        tagged.insert("Button_Send" + N, c);
        tagged.insert("ComboBox_Unit_Ch" + N, c);
        tagged.insert("ComboBox_Inp_Type" + N, c);
    }
    int seen = 0;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        const QVariant tag = w->property("Tag");
        if (tagged.contains(w->objectName())) {
            // Channel 1's tag is 0, the same value an absent property converts to, so its presence
            // has to be checked separately.
            QVERIFY2(tag.isValid(), qPrintable(w->objectName()));
            QCOMPARE(tag.metaType().id(), QMetaType::Int);
            QCOMPARE(tag.toInt(), tagged.value(w->objectName()));
            ++seen;
        } else {
            // Send buttons 5 and 6 end up here as well: they belong to no channel and may have no
            // tag or a tag of 0.
            QVERIFY2(!tag.isValid() || tag.toInt() == 0, qPrintable(w->objectName()));
        }
    }
    // Three controls in each of four channels. The count shows that none of the twelve names was
    // missing from the window.
    QCOMPARE(seen, 12);
}

void TestLayout::tabOrderWithinEachParent()
{
    const QList<Place> table = allPlaces();
    // The focus chain's order, by name.
    QHash<QString, int> chainPosition;
    int position = 0;
    // The focus chain is a ring that begins and ends at the window. It also holds widgets that
    // can't take the focus and inner ones without a name, so the nameless are passed over and a
    // name seen twice keeps its first position.
    for (QWidget *w = m_window->nextInFocusChain(); w != m_window.get(); w = w->nextInFocusChain()) {
        if (!w->objectName().isEmpty() && !chainPosition.contains(w->objectName()))
            chainPosition.insert(w->objectName(), position++);
    }
    QSet<QString> parents;
    for (const Place &p : table)
        parents << p.parent;
    for (const QString &parent : parents) {
        QList<Place> focusable;
        for (const Place &p : table) {
            // Group boxes drop out here, so this compares only controls that sit directly in the
            // same parent. The order across groups is left to focusChain().
            if (p.parent == parent && p.tab != NoTab && takesFocus(p.kind))
                focusable << p;
        }
        std::sort(focusable.begin(), focusable.end(), [](const Place &a, const Place &b) { return a.tab < b.tab; });
        // Comparing neighbours is enough: if each comes before the next, the whole list is in
        // order.
        for (int i = 1; i < focusable.size(); ++i) {
            const Place &a = focusable.at(i - 1);
            const Place &b = focusable.at(i);
            QVERIFY2(chainPosition.value(a.name, -1) < chainPosition.value(b.name, -1),
                     qPrintable(QStringLiteral("%1: %2 (tab %3) should come before %4 (tab %5)")
                                    .arg(parent, a.name)
                                    .arg(a.tab)
                                    .arg(b.name)
                                    .arg(b.tab)));
        }
    }
}

void TestLayout::focusChain()
{
    // Without the "Check" group, whose place at the end has a test of its own.
    const QList<Place> table = places();
    const QStringList expected = expectedFocusOrder(table, QStringLiteral("Panel1"));
    // The 125 setting controls and Button1. The first is in GroupBox1 although GroupBox8 has tab
    // 0, because that box holds nothing but labels and a panel. The last is in GroupBox16, the
    // highest tab number in this table.
    QCOMPARE(expected.size(), 126);
    QCOMPARE(expected.first(), QStringLiteral("Edit_Name_Ch1"));
    QCOMPARE(expected.last(), QStringLiteral("Edit_Mac6"));

    // Used as a filter, so that other widgets in the chain don't disturb the comparison.
    const QSet<QString> focusable(expected.cbegin(), expected.cend());
    QStringList chain;
    for (QWidget *w = m_window->nextInFocusChain(); w != m_window.get(); w = w->nextInFocusChain()) {
        if (focusable.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    }
    QCOMPARE(chain, expected);
}

void TestLayout::tabKeyWalksTheChain()
{
    // The "Check" group's controls come last, so the walk wraps after them.
    QStringList expected = expectedFocusOrder(allPlaces(), QStringLiteral("Panel1"));
    // Tab skips disabled widgets, though they keep their place in the focus chain. That is why
    // this walk is one control shorter than the order that checkGroupLastInFocusOrder() expects.
    expected.removeAll(QStringLiteral("Edit_Serial_Nu_Ch1")); // disabled at start
    // Key focus is only given inside the active window; without this focusWidget() could be null.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    control("Edit_Name_Ch1")->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control("Edit_Name_Ch1"));
    QStringList walked{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // Sent to whatever has the focus now, so each step starts where the last one really ended
        // and one wrong step shows in the rest of the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, expected);
    // Round the end, back to the start.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // One more Tab from the last control must lead to the first, and Shift+Tab from there back to
    // the last.
    QCOMPARE(QApplication::focusWidget()->objectName(), expected.first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected.last());
}

void TestLayout::autoSelect()
{
    for (TEdit *e : m_window->findChildren<TEdit *>()) {
        // These two name fields are the only ones that don't select their text when the focus
        // arrives.
        const bool keeps = e->objectName() == QLatin1String("Edit_Name_Ch1") || e->objectName() == QLatin1String("Edit_Name_Ch2");
        QCOMPARE(e->autoSelect(), !keeps);
    }
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Each column's name field is reached by Tab from the last field (tab
    // order 23) of the column before it.
    auto *last2 = control<TEdit>("Edit_Alert2_Ch2");
    auto *name3 = control<TEdit>("Edit_Name_Ch3");
    last2->setFocus();
    QTest::keyClick(last2, Qt::Key_Tab);
    QVERIFY(name3->hasFocus());
    QCOMPARE(name3->selectedText(), QStringLiteral("Test ch3"));
    auto *last1 = control<TEdit>("Edit_Alert2_Ch1");
    auto *name2 = control<TEdit>("Edit_Name_Ch2");
    last1->setFocus();
    QTest::keyClick(last1, Qt::Key_Tab);
    QVERIFY(name2->hasFocus());
    QVERIFY(!name2->hasSelectedText());
}

namespace {

// How many pixels of the widget's picture are close to the colour.
int pixelsNear(QWidget *w, const QColor &colour)
{
    // grab() paints the widget into an image with its children, so this sees what the style really
    // draws.
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds up the differences of the three channels, so slightly blended edge pixels still
            // count. Against lime, 10,240,10 differs by 35 and counts, while 20,235,20 differs by
            // 60 and doesn't.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

// The caption and text colours show on the screen, not only in the palette.
void TestLayout::coloursAreDrawn()
{
    const struct {
        const char *name;
        Colour colour;
    } samples[] = {
        {"Edit_Name_Ch1", Blue},        {"Edit_Damger_Ch2", Red},         {"Edit_Alert_Ch3", Lime},
        {"Edit_Max_Ch4", Fuchsia},      {"ComboBox_Atype_Ch1", Blue},     {"CheckBox_ST_Ch2", Fuchsia},
        {"Button1", Red},               {"Button_All_Send", Red},         {"SpeedButton3", Blue},
        {"Edit_Speed_L2", Lime},        {"Edit_Temp_H", Red},
    };
    for (const auto &sample : samples) {
        QWidget *w = control(sample.name);
        QVERIFY(w);
        // Three pixels are enough to prove that text was drawn, whatever the shape of the glyphs.
        // The sampled controls need visible text at start for this to work.
        QVERIFY2(pixelsNear(w, colourValue(sample.colour)) >= 3, sample.name);
    }
    // Written out again because label() needs the exact position. "A1" is at 205 here since
    // channel 1's field stands at 203; in the other channels the label is at 206.
    const Place labels[] = {
        {"Point Name", Label, "GroupBox8", 4, 18, Auto, 16, NoTab, V13, Blue},
        {"Temp Sync", Label, "GroupBox8", 4, 107, Auto, 16, NoTab, V13, Fuchsia},
        {"1Step Alarm Danger", Label, "GroupBox8", 4, 180, Auto, 16, NoTab, V13, Red},
        {"3Step Alarm Alert", Label, "GroupBox8", 4, 300, Auto, 16, NoTab, V13, Lime},
        {"A1", Label, "GroupBox1", 8, 205, Auto, 16, NoTab, V13, Lime},
        {"D3", Label, "GroupBox4", 8, 277, Auto, 16, NoTab, V13, Red},
        {"Alert", Label, "GroupBox9", 8, 70, Auto, 16, NoTab, V13, Red},
        {"L3", Label, "GroupBox10", 16, 218, Auto, 16, NoTab, V13, Lime},
    };
    for (const Place &p : labels) {
        QVERIFY2(label(p), qPrintable(placeTag(p)));
        QVERIFY2(pixelsNear(label(p), colourValue(p.colour)) >= 3, qPrintable(placeTag(p)));
    }
    // Window text stays window text.
    QCOMPARE(pixelsNear(control("Edit_Dtyme_Ch1"), colourValue(Red)), 0);
}

// The unit presets disable the scale fields: a disabled field shows greyed text, not
// its own colour.
void TestLayout::disabledFieldShowsGreyedText()
{
    QWidget *max = control("Edit_Max_Ch4");
    QVERIFY(max);
    max->setEnabled(false);
    // The colour set on the field must not spill into the palette's disabled group, which the
    // style uses for greyed text.
    QCOMPARE(max->palette().color(QPalette::Disabled, QPalette::Text),
             QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(pixelsNear(max, colourValue(Fuchsia)), 0);
    // Restores the shared window and also shows that the field's own colour survived being
    // disabled.
    max->setEnabled(true);
    QCOMPARE(korva::fontColor(max), colourValue(Fuchsia));
    QVERIFY(pixelsNear(max, colourValue(Fuchsia)) >= 3);
}

// The connection indicator: Button_Connect's caption turns lime and back.
void TestLayout::connectCaptionTurnsLime()
{
    auto *connect = control("Button_Connect");
    QVERIFY(connect);
    const QColor lime = colourValue(Lime);
    // Without this starting value the count after the change would prove nothing.
    QCOMPARE(pixelsNear(connect, lime), 0);
    korva::setFontColor(connect, lime);
    QCOMPARE(korva::fontColor(connect), lime);
    QVERIFY(pixelsNear(connect, lime) >= 3);
    // The caption must go back to the window text colour, both for the check below and for the
    // tests that follow.
    korva::setFontColor(connect, korva::windowTextColor());
    QCOMPARE(korva::fontColor(connect), korva::windowTextColor());
    QCOMPARE(pixelsNear(connect, lime), 0);
}

void TestLayout::speedButtonsTakeNoFocus()
{
    int count = 0;
    for (TSpeedButton *b : m_window->findChildren<TSpeedButton *>()) {
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        ++count;
    }
    // Six send buttons, two each for the network, MAC and "All" groups, three for the port and two
    // for files make 17. Button1 isn't a TSpeedButton and isn't counted.
    QCOMPARE(count, 17 + 2); // and "Compare" and "Trace" of the "Check" group
    for (TLabel *l : m_window->findChildren<TLabel *>())
        QCOMPARE(l->focusPolicy(), Qt::NoFocus);
    for (QGroupBox *g : m_window->findChildren<QGroupBox *>())
        QCOMPARE(g->focusPolicy(), Qt::NoFocus);
    QVERIFY(control("Button1")->focusPolicy() & Qt::TabFocus);
}

// Runs last of the behaviour checks: it changes the pair's state.
void TestLayout::connectPairLatches()
{
    auto *connect = control<TSpeedButton>("Button_Connect");
    auto *disCon = control<TSpeedButton>("Button_DisCon");
    QVERIFY(connect && disCon);
    QCOMPARE(connect->groupIndex(), 1);
    QCOMPARE(disCon->groupIndex(), 1);
    // The same group index must lead to one shared button group, and it is this group that
    // releases one button when the other is pressed.
    QVERIFY(connect->group() && connect->group() == disCon->group());
    QVERIFY(connect->group()->exclusive());
    QCOMPARE(connect->group()->buttons().size(), 2);
    QVERIFY(disCon->isChecked() && !connect->isChecked());
    // Index 0 means that the button belongs to no group and springs back after a click. The three
    // are samples from different parts of the window.
    for (const char *other : {"Button_SetCon", "Button_Send1", "SpeedButton2"}) {
        QCOMPARE(control<TSpeedButton>(other)->groupIndex(), 0);
        QVERIFY(!control<TSpeedButton>(other)->isCheckable());
    }

    // clicked is watched and not toggled, because a click on the button that is already down
    // changes no state but must still be reported.
    QSignalSpy connectClicked(connect, &QAbstractButton::clicked);
    QSignalSpy disConClicked(disCon, &QAbstractButton::clicked);
    QTest::mouseClick(disCon, Qt::LeftButton);
    QCOMPARE(disConClicked.count(), 1);
    QVERIFY(disCon->isChecked() && !connect->isChecked());
    QTest::mouseClick(connect, Qt::LeftButton);
    QCOMPARE(connectClicked.count(), 1);
    QVERIFY(connect->isChecked() && !disCon->isChecked());
    QTest::mouseClick(connect, Qt::LeftButton);
    QCOMPARE(connectClicked.count(), 2);
    QVERIFY(connect->isChecked() && !disCon->isChecked());
    // Puts the pair back into its starting state, with Button_DisCon down.
    QTest::mouseClick(disCon, Qt::LeftButton);
    QVERIFY(disCon->isChecked() && !connect->isChecked());
}

void TestLayout::serialNumberLabelClicks()
{
    auto *sn = control<TLabel>("Label6");
    QVERIFY(sn);
    QCOMPARE(sn->text(), QStringLiteral("SN:"));
    // A plain QLabel reports no clicks; the signal comes from TLabel, and one press and release
    // must send it exactly once.
    QSignalSpy click(sn, &TLabel::Click);
    QTest::mouseClick(sn, Qt::LeftButton);
    QCOMPARE(click.count(), 1);
}

// "Sensor Sensitivity(v/g)" faces Edit_Min_ChN and "Full Scale Output" faces
// Edit_Max_ChN; Panel2 stands level with the send buttons.
void TestLayout::rowLabelsFaceTheirRows()
{
    const Place sensitivity{"Sensor Sensitivity(v/g)", Label, "GroupBox8", 4, 474, Auto, 16, NoTab, V13, WindowText};
    const Place fullScale{"Full Scale Output", Label, "GroupBox8", 4, 498, Auto, 16, NoTab, V13, Fuchsia};
    QWidget *s = label(sensitivity);
    QWidget *f = label(fullScale);
    QVERIFY(s && f);
    for (int n = 1; n <= 4; ++n) {
        QWidget *min = control(QStringLiteral("Edit_Min_Ch%1").arg(n));
        QWidget *max = control(QStringLiteral("Edit_Max_Ch%1").arg(n));
        // The labels and the fields have different parents, so their positions must first be
        // converted to window coordinates.
        const int minTop = min->mapTo(m_window.get(), QPoint(0, 0)).y();
        const int maxTop = max->mapTo(m_window.get(), QPoint(0, 0)).y();
        // By the tables the label's top is 12 + 474 = 486 and the field's is 12 + 472 = 484, which
        // uses up the allowed two pixels exactly.
        QVERIFY(qAbs(s->mapTo(m_window.get(), QPoint(0, 0)).y() - minTop) <= 2);
        QVERIFY(qAbs(f->mapTo(m_window.get(), QPoint(0, 0)).y() - maxTop) <= 2);
        // 12 + 633 + 2 gives 647, the same as 12 + 635 for the panel.
        QCOMPARE(control(QStringLiteral("Button_Send%1").arg(n))->mapTo(m_window.get(), QPoint(0, 0)).y() + 2,
                 control("Panel2")->mapTo(m_window.get(), QPoint(0, 0)).y());
    }
}


// The added group covers none of the other groups of the window.
void TestLayout::checkGroupInTheFreeBand()
{
    const QRect check = control("GroupBox_Check")->geometry();
    // The band runs from 366 to 484. The boxes above it end at 360 and "Com Port" starts at 488,
    // so a group inside the band keeps clear of both.
    QVERIFY(QRect(776, 366, 217, 119).contains(check));
    // places() doesn't contain the added group, which would otherwise be found to overlap with
    // itself. Nested boxes are skipped because their coordinates count from a different corner.
    for (const Place &p : places()) {
        if (p.kind == Group && p.parent == QLatin1String("Panel1"))
            QVERIFY2(!check.intersects(control(p.name)->geometry()), qPrintable(p.name));
    }
}

// The focus order of every other control is unchanged, and the added group's
// controls follow the last of them.
void TestLayout::checkGroupLastInFocusOrder()
{
    const QStringList before = expectedFocusOrder(places(), QStringLiteral("Panel1"));
    // The group adds a single name, its check box, since its two buttons are speed buttons.
    const QStringList expected = before + expectedFocusOrder(checkGroupPlaces(), QStringLiteral("GroupBox_Check"));
    QCOMPARE(expected.last(), QStringLiteral("CheckBox_Verify_Send"));
    const QSet<QString> focusable(expected.cbegin(), expected.cend());
    QStringList chain;
    for (QWidget *w = m_window->nextInFocusChain(); w != m_window.get(); w = w->nextInFocusChain()) {
        if (focusable.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    }
    // One comparison covers both claims: any change among the earlier controls, or the check box
    // anywhere but at the end, makes the lists differ.
    QCOMPARE(chain, expected);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

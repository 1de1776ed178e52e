// The window's panel checks at construction that every setting control the
// tables name is there, and of its kind.

#include "error.h"
#include "settings_file_layout.h"
#include "widget_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// A bare window holding one control of the right kind for every settings-file
// line, except that `renamed` carries another name and `wrongKind` is a plain
// text field.
std::unique_ptr<QWidget> windowOfSettings(const QString &renamed = {}, const QString &wrongKind = {})
{
    // The controls are children of the window, so whoever holds the returned pointer owns them
    // all, and they are deleted with it.
    auto window = std::make_unique<QWidget>();
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        QWidget *w = nullptr;
        // The wrongKind test comes first, so that a selector or check box of that name becomes a
        // line edit. For a setting that is a text field anyway it changes nothing.
        if (line.control == wrongKind || line.form == korva::ControlKind::TextField)
            w = new QLineEdit(window.get());
        else if (line.form == korva::ControlKind::Selector)
            w = new QComboBox(window.get());
        else
            w = new QCheckBox(window.get());
        // A renamed Edit_Mac6 becomes Edit_Mac6_old, which a search by exact name does not find.
        w->setObjectName(line.control == renamed ? line.control + QStringLiteral("_old") : line.control);
    }
    return window;
}

QString errorOf(QWidget *window)
{
    try {
        // Constructing the panel is the whole check. An empty result means it threw no
        // korva::Error; an exception of another type would pass through to the test.
        WidgetPanel panel(window);
    } catch (const korva::Error &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestWidgetPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlThere();
    void renamedControlNamed_data();
    void renamedControlNamed();
    void controlOfAnotherKindNamed_data();
    void controlOfAnotherKindNamed();
};

void TestWidgetPanel::everyControlThere()
{
    const auto window = windowOfSettings();
    QCOMPARE(errorOf(window.get()), QString());
    WidgetPanel panel(window.get());
    // Row 5 counts from 0, so this is the sixth MAC edit. The text is read back through the panel
    // and from the widget itself, to show that the panel writes to the real control.
    const korva::FieldId mac6 = korva::fieldOf(korva::macEditRows()[5]);
    panel.setText(mac6, QStringLiteral("ED"));
    QCOMPARE(panel.text(mac6), QStringLiteral("ED"));
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("Edit_Mac6"))->text(), QStringLiteral("ED"));
}

void TestWidgetPanel::renamedControlNamed_data()
{
    QTest::addColumn<QString>("control");
    // A sample of text fields, selectors and a check box, from channel and general settings.
    for (const char *name : {"Edit_Name_Ch1", "ComboBox_Ttype_Ch4", "CheckBox_ST_Ch2", "ComboBox_EvCnt",
                             "Edit_Serial_Nu_Ch1", "Edit_Src_Ip3", "Edit_Mac6"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWidgetPanel::renamedControlNamed()
{
    QFETCH(QString, control);
    const auto window = windowOfSettings(control);
    // The message must give the name that was looked for, not the one the control now carries.
    QCOMPARE(errorOf(window.get()), QStringLiteral("The window has no control named %1").arg(control));
}

void TestWidgetPanel::controlOfAnotherKindNamed_data()
{
    QTest::addColumn<QString>("control");
    // There is no text field row, because the wrong control is itself a line edit.
    QTest::newRow("selector") << QStringLiteral("ComboBox_Unit_Ch3");
    QTest::newRow("check box") << QStringLiteral("CheckBox_Speed_Type");
}

void TestWidgetPanel::controlOfAnotherKindNamed()
{
    QFETCH(QString, control);
    const auto window = windowOfSettings({}, control);
    // The control is there under its right name, so the search succeeds and the check of its kind
    // has to raise the error.
    QCOMPARE(errorOf(window.get()),
             QStringLiteral("The window's control %1 is not of the kind its setting needs").arg(control));
}

QTEST_MAIN(TestWidgetPanel)
#include "tst_widget_panel.moc"

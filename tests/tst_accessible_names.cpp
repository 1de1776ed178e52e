/*
 * Reads the names, roles and values that Qt's accessibility interfaces report for one real window
 * on a fake port. initTestCase() shows the window and walks its tree once into a map from object
 * to interface, and the tests look their controls up there. The window is shared by all tests, so
 * a test that changes a control affects those after it. The trace window is walked separately,
 * into a map local to its test.
 */
#include "accessible_names.h"
#include "fake_port.h"
#include "settings_file_layout.h"
#include "tform1.h"
#include "trace_window.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QTest>

using namespace korva;

namespace {

// Every interface of the accessibility tree below root, by its object.
void walk(QAccessibleInterface *node, QHash<QObject *, QAccessibleInterface *> &found, int depth = 0)
{
    // The root is depth 0, so nodes down to depth 20 are recorded and anything deeper is dropped.
    // The limit also ends the walk if a child should lead back to its parent.
    if (!node || depth > 20)
        return;
    // A node without an object cannot be looked up by widget, so it is left out, but its children
    // are still walked.
    if (node->object())
        found.insert(node->object(), node);
    for (int k = 0; k < node->childCount(); ++k)
        walk(node->child(k), found, depth + 1);
}

} // namespace

// What a screen reader finds in the window: read through Qt's accessibility
// interfaces, as the platform's bridge reads them.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Borrowed pointers: Qt owns the interfaces and discards them with their objects, so the map
    // is of use only while form lives.
    QHash<QObject *, QAccessibleInterface *> tree;

    QString nameOf(const char *control) const
    {
        QAccessibleInterface *node = tree.value(form->findChild<QWidget *>(QLatin1String(control)));
        // A control that does not exist and one missing from the tree both end here, since a null
        // key is never inserted. The text then shows up in the failed comparison instead of a
        // crash.
        return node ? node->text(QAccessible::Name) : QStringLiteral("(not in the tree)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        form = std::make_unique<TForm1>(std::make_unique<FakePort>());
        form->show();
        // The tree is walked only after the window is exposed, and only this once, so controls
        // created later would not be found in it.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        walk(QAccessible::queryAccessibleInterface(form.get()), tree);
    }

    void cleanupTestCase() { form.reset(); }

    // Every setting control is in the tree under its setting's name: its
    // caption from the tables, with its channel or group. None is named by
    // its group alone or by its value.
    void noFieldWithoutItsSettingsName()
    {
        // Misnamed controls are collected and compared at the end, so one run reports them all
        // instead of stopping at the first.
        QStringList unnamed;
        for (const SettingsFileLine &line : settingsFileLines()) {
            QWidget *control = form->findChild<QWidget *>(line.control);
            QVERIFY2(control, qPrintable(line.control));
            QAccessibleInterface *node = tree.value(control);
            const QString name = node ? node->text(QAccessible::Name) : QString();
            // simplified() turns line breaks and runs of blanks in a caption into single blanks,
            // as the spoken name is expected to have them.
            const QString caption = QString::fromUtf8(line.row->caption).simplified();
            // Channel 0 marks a setting that belongs to no channel, for which the caption is
            // enough. For channel 3 the name must also start with "CH3 ", blank included.
            const bool named = name.contains(caption) && (line.channel == 0 || name.startsWith(QStringLiteral("CH%1 ").arg(line.channel)));
            // A selector's edit, where the reader lands when typing, says the same.
            const auto *selector = qobject_cast<QComboBox *>(control);
            // A control that is not a combo box passes this half at once. For a combo box the edit
            // exists only if it is editable, which this line relies on.
            const bool editNamed = !selector || selector->lineEdit()->accessibleName() == name;
            if (!named || !editNamed)
                unnamed << QStringLiteral("%1: \"%2\"").arg(line.control, name);
        }
        QCOMPARE(unnamed, QStringList{});
    }

    // Exact names, one or more for each kind of control; the loop above only asks that the caption
    // is contained, so wrong words around it would show up here.
    void namesFromTheTables_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("channel edit") << "Edit_Damger_Ch1" << "CH1 1Step Alarm Danger (D1)";
        QTest::newRow("channel selector") << "ComboBox_Atype_Ch3" << "CH3 Danger Operating Type";
        QTest::newRow("channel check box") << "CheckBox_SS_Ch4" << "CH4 Speed Sync";
        QTest::newRow("temperature") << "Edit_Temp_H" << "Temperature Alert";
        QTest::newRow("temperature type") << "CheckBox_Temp_Type" << QString::fromUtf8("Temperature 10mV/\u2103");
        QTest::newRow("speed") << "Edit_Speed_L2" << "Speed L2";
        QTest::newRow("modbus") << "ComboBox_Com_Parity_S1" << "ModBus Parity";
        QTest::newRow("system") << "Edit_Node1" << "ModBus Slave No.";
        QTest::newRow("ip") << "Edit_Src_Ip4" << "Net Config IP 4";
        QTest::newRow("mac") << "Edit_Mac6" << "MAC A6";
        QTest::newRow("group temperature") << "GroupBox9" << "Temperature";
        QTest::newRow("group speed") << "GroupBox10" << "Speed";
        QTest::newRow("group modbus") << "GroupBox5" << "ModBus";
        QTest::newRow("group aux") << "GroupBox13" << "AUX";
        QTest::newRow("send button") << "Button_Send3" << "CH3 Send Set";
        QTest::newRow("ip load") << "Button_NLoadClick" << "Net Config Load";
    }

    void namesFromTheTables()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QCOMPARE(nameOf(qPrintable(control)), name);
    }

    // A selector is a combo box whose value is its text.
    void selectorsSayTheirValue()
    {
        auto *selector = form->findChild<QComboBox *>(QStringLiteral("ComboBox_Unit_Ch2"));
        QAccessibleInterface *node = tree.value(selector);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::ComboBox);
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("mm/s RMS"));
        // The interface fetched before the change is asked again: its value must follow the index
        // while its name stays the same.
        selector->setCurrentIndex(2);
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("mm/s Peak"));
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("CH2 Engineering Unit"));
        // Leaves the selector on index 0 for later tests, which use the same window.
        selector->setCurrentIndex(0);
    }

    // The main window and the trace window are windows with names; the
    // trace's text is named too.
    void windowsAreWindows()
    {
        QAccessibleInterface *main = QAccessible::queryAccessibleInterface(form.get());
        QCOMPARE(main->role(), QAccessible::Window);
        QCOMPARE(main->text(QAccessible::Name), form->windowTitle());

        TraceWindow &trace = form->checkGroup().traceWindow();
        trace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&trace));
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&trace);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), trace.windowTitle());
        // The trace window is a top-level window of its own, so it is walked from its own root and
        // not looked up in tree.
        QHash<QObject *, QAccessibleInterface *> traceTree;
        walk(window, traceTree);
        QAccessibleInterface *view = traceTree.value(trace.findChild<QWidget *>(QStringLiteral("TraceView")));
        QVERIFY(view);
        QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Trace"));
        trace.close();
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"

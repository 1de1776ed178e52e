/*
 * Runs korva::applyUnitPreset against a fake panel and checks what it does to a channel's four
 * scale edits. The cases before the last hook the rule to the panel's onChange, type or pick in a
 * selector, and then compare texts, enabled state and background. The unit texts C(PT100) and
 * C(10mV) are expected to fill the edits and lock them; the other texts tried unlock them and
 * leave their values. The last case calls the rule directly on a recording panel, so that the
 * order of the calls is checked too.
 */
#include "fake_panel.h"
#include "settings_fields.h"
#include "settings_file_layout.h"
#include "unit_presets.h"

#include <QTest>

using korva::ControlPanel;
using korva::FieldId;
using Background = ControlPanel::Background;

namespace {

// The order here is the order of the value lists below, because scaleTexts reads the edits in it.
// With C(PT100), 215 is expected in the kKindMax edit, which the last test knows by its key
// ch4.full_scale.
const std::array<int, 4> kScaleKinds = {korva::kKindMax, korva::kKindMin, korva::kKindScale, korva::kKindOffset};
// What the four edits of a new FakePanel must hold before any preset has run; the tests compare
// with it to show that nothing was filled in.
const QStringList kDefaultScale = {"25.0", "0.1", "15.0", "0.0"};
const QStringList kPt100 = {"215", "-38", "120", "-20"};
const QStringList k10mV = {"500", "0", "100", "0"};

// Channels count from 0 here, so channel 1 is CH2 and its setting keys start with ch2.
FieldId unitSelector(int channel) { return korva::channelField(korva::kKindUnit, channel); }
FieldId inputTypeSelector(int channel) { return korva::channelField(korva::kKindInputType, channel); }
QString keyOf(FieldId field) { return korva::settingLine(field).key; }

// The window runs the preset rule on a change of a channel's unit or
// input-type selector, with that selector's channel.
void wirePresets(FakePanel &panel)
{
    // The handler keeps a reference to this panel. A copy of the panel carries a handler that
    // still acts on the original, so the tests only read their copies.
    panel.onChange = [&panel](FieldId name) {
        // A name that is neither selector of a channel matches nothing, so a change of a scale
        // edit cannot start the rule again.
        for (int c = 0; c < 4; ++c) {
            if (name == unitSelector(c) || name == inputTypeSelector(c))
                korva::applyUnitPreset(panel, c);
        }
    };
}

// Types text into a selector one key at a time, as a user does.
void typeKeys(FakePanel &panel, FieldId selector, const QString &text)
{
    // "C(PT100)" makes eight calls, from "C" to the whole text. An empty text makes none, so this
    // cannot clear a selector.
    for (qsizetype n = 1; n <= text.size(); ++n)
        panel.type(selector, text.left(n));
}

QStringList scaleTexts(const FakePanel &panel, int channel)
{
    QStringList texts;
    for (int kind : kScaleKinds)
        texts << panel.text(korva::channelField(kind, channel));
    return texts;
}

// Checks the lock of a channel's four scale edits: enabled state and
// background together.
void verifyLocked(const FakePanel &panel, int channel, bool locked)
{
    // A failed QVERIFY2 leaves this helper, not the calling test, which goes on although it is
    // already marked as failed. The message is the key of the edit concerned.
    for (int kind : kScaleKinds) {
        const FieldId name = korva::channelField(kind, channel);
        QVERIFY2(panel.isEnabled(name) == !locked, qPrintable(keyOf(name)));
        QVERIFY2(panel.background(name) == (locked ? Background::ButtonFace : Background::Window), qPrintable(keyOf(name)));
    }
}

// Every control but the given channel's scale edits, for "nothing else changed".
QHash<FieldId, FakePanel::Control> outsideScale(const FakePanel &panel, int channel)
{
    // The controls are those listed in the settings file layout, keyed by field, each with a copy
    // of its state at this moment.
    QHash<FieldId, FakePanel::Control> rest;
    for (const korva::SettingsFileLine &line : korva::settingsFileLines())
        rest.insert(line.id, panel.at(line.id));
    for (int kind : kScaleKinds)
        rest.remove(korva::channelField(kind, channel));
    return rest;
}

bool sameControls(const QHash<FieldId, FakePanel::Control> &a, const QHash<FieldId, FakePanel::Control> &b)
{
    // With equal sizes and unique keys, finding each key of a in b is enough to show that both
    // hold the same keys.
    if (a.size() != b.size())
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.constEnd())
            return false;
        const FakePanel::Control &x = *it, &y = *other;
        // Compared member by member: a member added to Control goes unnoticed by these tests until
        // it is added here.
        if (x.kind != y.kind || x.text != y.text || x.items != y.items || x.index != y.index || x.checked != y.checked
            || x.enabled != y.enabled || x.background != y.background)
            return false;
    }
    return true;
}

// A panel that logs every change made through the ControlPanel interface.
class RecordingPanel : public FakePanel
{
public:
    // One entry per call, such as "text ch4.full_scale 215". Each override logs before it forwards
    // to FakePanel, so entries stay in call order even if the forwarded call leads to another.
    QStringList log;
    void setText(FieldId name, const QString &text) override
    {
        log << "text " + keyOf(name) + " " + text;
        FakePanel::setText(name, text);
    }
    void setItemIndex(FieldId name, int index) override
    {
        // No value is logged for an index or a check mark: the expected lists hold no such entry,
        // so one appearing is enough to fail the test.
        log << "index " + keyOf(name);
        FakePanel::setItemIndex(name, index);
    }
    void setChecked(FieldId name, bool checked) override
    {
        log << "checked " + keyOf(name);
        FakePanel::setChecked(name, checked);
    }
    void setEnabled(FieldId name, bool enabled) override
    {
        // The bool is written as a number: 0 for disabled, 1 for enabled.
        log << QStringLiteral("enabled %1 %2").arg(keyOf(name)).arg(enabled);
        FakePanel::setEnabled(name, enabled);
    }
    void setBackground(FieldId name, Background background) override
    {
        log << "background " + keyOf(name) + (background == Background::ButtonFace ? " ButtonFace" : " Window");
        FakePanel::setBackground(name, background);
    }
};

} // namespace

class TestUnitPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typingLocksAtTheLastKey_data();
    void typingLocksAtTheLastKey();
    void nearMissesUnlockWithoutFilling_data();
    void nearMissesUnlockWithoutFilling();
    void pickingAnItemUnlocksAndKeepsValues();
    void inputTypeChangeReappliesItsChannelOnly();
    void inputTypeTextPlaysNoPart();
    void fieldsAreSetTextThenEnabledThenBackground_data();
    void fieldsAreSetTextThenEnabledThenBackground();
};

void TestUnitPresets::typingLocksAtTheLastKey_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("preset");
    // Together the rows cover the first, the last and a middle channel, and both presets.
    QTest::newRow("C(PT100) on CH2") << 1 << "C(PT100)" << kPt100;
    QTest::newRow("C(10mV) on CH1") << 0 << "C(10mV)" << k10mV;
    QTest::newRow("C(10mV) on CH4") << 3 << "C(10mV)" << k10mV;
}

void TestUnitPresets::typingLocksAtTheLastKey()
{
    QFETCH(int, channel);
    QFETCH(QString, unit);
    QFETCH(QStringList, preset);
    FakePanel panel;
    wirePresets(panel);
    // The state before any key, for the comparison at the end of the test.
    const FakePanel start = panel;

    // Stops one character short of the whole text: even "C(PT100", without its closing bracket,
    // must leave the defaults in place and the edits unlocked.
    for (qsizetype n = 1; n < unit.size(); ++n) {
        panel.type(unitSelector(channel), unit.left(n));
        QCOMPARE(scaleTexts(panel, channel), kDefaultScale);
        verifyLocked(panel, channel, false);
    }
    panel.type(unitSelector(channel), unit);
    QCOMPARE(scaleTexts(panel, channel), preset);
    verifyLocked(panel, channel, true);

    // One more key: unlocked, the preset values stay.
    panel.type(unitSelector(channel), unit + "1");
    QCOMPARE(scaleTexts(panel, channel), preset);
    verifyLocked(panel, channel, false);

    // Nothing outside the channel's scale edits changed but the typed selector.
    auto before = outsideScale(start, channel);
    // The typed selector is left out of both sides because its text now differs on purpose; the
    // other channels and settings must match.
    auto after = outsideScale(panel, channel);
    before.remove(unitSelector(channel));
    after.remove(unitSelector(channel));
    QVERIFY(sameControls(before, after));
}

void TestUnitPresets::nearMissesUnlockWithoutFilling_data()
{
    QTest::addColumn<QString>("lockedWith"); // empty: start from the defaults
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The match is exact: letter case counts, and so does a blank at either end.
    QTest::newRow("lower case") << "" << "c(pt100)" << kDefaultScale;
    QTest::newRow("trailing blank") << "" << "C(PT100) " << kDefaultScale;
    QTest::newRow("leading blank") << "" << " C(10mV)" << kDefaultScale;
    QTest::newRow("upper case MV") << "" << "C(10MV)" << kDefaultScale;
    // Once a preset has filled the edits, its values are what must remain after unlocking, not the
    // defaults.
    QTest::newRow("locked, then lower case") << "C(10mV)" << "c(10mv)" << k10mV;
    QTest::newRow("locked, then trailing blank") << "C(PT100)" << "C(PT100) " << kPt100;
    QTest::newRow("locked, then emptied") << "C(PT100)" << "" << kPt100;
}

void TestUnitPresets::nearMissesUnlockWithoutFilling()
{
    QFETCH(QString, lockedWith);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    FakePanel panel;
    wirePresets(panel);
    if (!lockedWith.isEmpty()) {
        typeKeys(panel, unitSelector(1), lockedWith);
        verifyLocked(panel, 1, true);
    }

    // Sets the whole text in one step, which also allows the empty text of the last row.
    panel.type(unitSelector(1), text);
    QCOMPARE(scaleTexts(panel, 1), expected);
    verifyLocked(panel, 1, false);
}

void TestUnitPresets::pickingAnItemUnlocksAndKeepsValues()
{
    FakePanel panel;
    wirePresets(panel);
    typeKeys(panel, unitSelector(0), "C(10mV)");
    verifyLocked(panel, 0, true);

    // Item 4 is not a preset unit, so picking it must release the lock but keep the values of
    // C(10mV).
    panel.pick(unitSelector(0), 4);
    QCOMPARE(panel.text(unitSelector(0)), QStringLiteral("g RMS"));
    QCOMPARE(scaleTexts(panel, 0), k10mV);
    verifyLocked(panel, 0, false);
}

void TestUnitPresets::inputTypeChangeReappliesItsChannelOnly()
{
    FakePanel panel;
    wirePresets(panel);
    typeKeys(panel, unitSelector(2), "C(10mV)");
    // Other values and an unlocked state, as if placed there by the program.
    for (int kind : kScaleKinds) {
        const FieldId name = korva::channelField(kind, 2);
        // A value found in no preset. Without it the edits would already hold the expected texts,
        // and the test would pass even if the rule did nothing.
        panel.setText(name, "7.5");
        panel.setEnabled(name, true);
        panel.setBackground(name, Background::Window);
    }
    const FakePanel before = panel;

    // The unit selector still says C(10mV), so a change of input type must fill and lock the edits
    // again.
    panel.pick(inputTypeSelector(2), 1);
    QCOMPARE(scaleTexts(panel, 2), k10mV);
    verifyLocked(panel, 2, true);

    auto rest = outsideScale(panel, 2);
    auto restBefore = outsideScale(before, 2);
    rest.remove(inputTypeSelector(2));
    restBefore.remove(inputTypeSelector(2));
    QVERIFY(sameControls(rest, restBefore));
}

void TestUnitPresets::inputTypeTextPlaysNoPart()
{
    FakePanel panel;
    wirePresets(panel);
    // The rule runs on these keys too, but looks at the unit selector, which still holds its
    // default.
    typeKeys(panel, inputTypeSelector(0), "C(PT100)");
    QCOMPARE(scaleTexts(panel, 0), kDefaultScale);
    verifyLocked(panel, 0, false);
}

void TestUnitPresets::fieldsAreSetTextThenEnabledThenBackground_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("expected");
    // Each edit is finished, text then enabled then background, before the next is begun. The
    // unlocking row has no text entries, since unlocking writes no values.
    QTest::newRow("C(PT100)") << "C(PT100)"
                              << QStringList{"text ch4.full_scale 215",      "enabled ch4.full_scale 0",
                                             "background ch4.full_scale ButtonFace",
                                             "text ch4.sensitivity -38",      "enabled ch4.sensitivity 0",
                                             "background ch4.sensitivity ButtonFace",
                                             "text ch4.display_max 120",    "enabled ch4.display_max 0",
                                             "background ch4.display_max ButtonFace",
                                             "text ch4.display_min -20",   "enabled ch4.display_min 0",
                                             "background ch4.display_min ButtonFace"};
    QTest::newRow("other unit") << "in/s RMS"
                                << QStringList{"enabled ch4.full_scale 1",    "background ch4.full_scale Window",
                                               "enabled ch4.sensitivity 1",    "background ch4.sensitivity Window",
                                               "enabled ch4.display_max 1",  "background ch4.display_max Window",
                                               "enabled ch4.display_min 1", "background ch4.display_min Window"};
}

void TestUnitPresets::fieldsAreSetTextThenEnabledThenBackground()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, expected);
    RecordingPanel panel;
    // The qualified call goes round the logging override, so this preparation leaves the log
    // empty. No handler is wired either: the entries come from the direct call below alone.
    panel.FakePanel::setText(unitSelector(3), unit);

    korva::applyUnitPreset(panel, 3);
    QCOMPARE(panel.log, expected);
}

// No application object is created; the panel is a fake and needs no widgets.
QTEST_APPLESS_MAIN(TestUnitPresets)
#include "tst_unit_presets.moc"

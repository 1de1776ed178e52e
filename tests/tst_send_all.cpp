// The send-all sequencer on a line under test: Timer2 and Timer1 fired by
// hand, the module's answers arriving asynchronously.
#include "error.h"
#include "fake_port.h"
#include "link_suite.h"
#include "startup_records.h"

#include "run_on_lines.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray one(int byte) { return QByteArray(1, static_cast<char>(byte)); }

// What the host sends for each section of a run, in the run's order
// (channels 1..4, AUX, SYSTEM), with the controls at their defaults: the
// command byte at the click, the payload at the close.
const QList<QList<PortCall>> kRun{
    QList<PortCall>{written(one(0x24))} + transmittedEach(one(1) + startupChannelRecord(1)),
    QList<PortCall>{written(one(0x24))} + transmittedEach(one(2) + startupChannelRecord(2)),
    QList<PortCall>{written(one(0x24))} + transmittedEach(one(3) + startupChannelRecord(3)),
    QList<PortCall>{written(one(0x24))} + transmittedEach(one(4) + startupChannelRecord(4)),
    QList<PortCall>{written(one(0x26))} + transmittedEach(startupAuxRecord()),
    QList<PortCall>{written(one(0x25))} + transmittedEach(startupSystemRecord()),
};

} // namespace

class TestSendAll : public LinkSuite
{
    Q_OBJECT
public:
    using LinkSuite::LinkSuite;

private:
    const korva::SendAllSequencer::State &state() { return rig->session.sequencer().state(); }
    bool running() { return rig->session.sendAllTimer().isEnabled(); }
    QList<PortCall> calls() { return rig->calls(); }

    // A module that answers every section with one byte.
    void prepare() override
    {
        for (int command : {0x24, 0x25, 0x26})
            SCRIPT_OR_SKIP(rig->line->answer(one(command), one(0x06)));
    }

private Q_SLOTS:
    void startsIdle();
    void fullRun();
    void noReplyForOneSection_data();
    void noReplyForOneSection();
    void sendWithPortClosed();
    void secondSendRestarts();
    void portClosedDuringRun();
    void conversionErrorDuringRun();
    void loadDuringRunDropsTheStep();
    void deviceGoneEndsTheRunAtOnce_data();
    void deviceGoneEndsTheRunAtOnce();
};

void TestSendAll::startsIdle()
{
    QCOMPARE(state().SendAllIndex, 0);
    QCOMPARE(state().SendAllAbort, 0);
    QCOMPARE(state().SendAllRunning, 0);
    QVERIFY(!running());
    QCOMPARE(rig->session.sendAllTimer().interval(), 500);
    // A tick before any run sends nothing.
    rig->session.sendAllStep();
    QVERIFY(calls().isEmpty());
    QCOMPARE(state().SendAllIndex, 0);
}

// Six steps: every section in order, payload after each command, and one
// " Send OK " for the whole run, after the last section.
void TestSendAll::fullRun()
{
    rig->session.startSendAll();
    QVERIFY(running());
    QCOMPARE(state().SendAllRunning, 1);
    QCOMPARE(state().SendAllIndex, 0);
    QVERIFY(calls().isEmpty());

    QList<PortCall> expected;
    for (int position = 0; position <= 5; ++position) {
        QVERIFY(rig->seen.isEmpty());
        QVERIFY(running());
        rig->step();
        expected += kRun.at(position);
        QCOMPARE(calls(), expected);
        QCOMPARE(state().SendAllIndex, position + 1);
    }
    QCOMPARE(rig->seen, QStringList{" Send OK "});
    QVERIFY(!running());
    QCOMPARE(state().SendAllRunning, 0);
    QCOMPARE(state().SendAllIndex, 6);
    // A tick after the run has ended sends nothing: there is no seventh section.
    rig->session.sendAllStep();
    QCOMPARE(calls(), expected);
    QCOMPARE(state().SendAllIndex, 6);
    QCOMPARE(rig->seen, QStringList{" Send OK "});
}

void TestSendAll::noReplyForOneSection_data()
{
    QTest::addColumn<int>("silent");    // position of the section the module does not answer
    QTest::addColumn<int>("lastClick"); // the last position clicked
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("channel 2") << 1 << 2 << QStringList{" Not Ready ", " Send OK "};
    QTest::newRow("AUX") << 4 << 5 << QStringList{" Not Ready ", " Send OK "};
    QTest::newRow("system") << 5 << 5 << QStringList{" Not Ready "};
}

// " Not Ready " for one section: the next step still clicks the next section,
// which shows its own result since the run has ended; nothing after it is
// sent.
void TestSendAll::noReplyForOneSection()
{
    QFETCH(int, silent);
    QFETCH(int, lastClick);
    QFETCH(QStringList, seen);
    const QByteArray command = kRun.at(silent).first().bytes;
    for (int p = 0; p < silent; ++p)
        if (kRun.at(p).first().bytes == command)
            SCRIPT_OR_SKIP(rig->line->answerOnce(command, one(0x06)));
    SCRIPT_OR_SKIP(rig->line->answerOnce(command, {}));

    rig->session.startSendAll();
    QList<PortCall> expected;
    for (int position = 0; position <= lastClick; ++position) {
        QVERIFY(running());
        rig->step();
        expected += position == silent ? kRun.at(position).mid(0, 1) : kRun.at(position);
    }
    QVERIFY(!running());
    QCOMPARE(state().SendAllRunning, 0);
    QCOMPARE(state().SendAllAbort, 1);
    QCOMPARE(state().SendAllIndex, lastClick + 1);
    QCOMPARE(calls(), expected);
    QCOMPARE(rig->seen, seen);
}

void TestSendAll::sendWithPortClosed()
{
    rig->port().Close();
    rig->session.startSendAll();
    QCOMPARE(rig->seen, QStringList{" Com Port Not Connect "});
    QVERIFY(!running());
    QCOMPARE(state().SendAllRunning, 0);
    QVERIFY(calls().isEmpty());
}

// "Send" again during a run: the next step clicks channel 1 again, the abort
// flag is cleared, and Timer2 keeps its rhythm.
void TestSendAll::secondSendRestarts()
{
    SCRIPT_OR_SKIP(rig->line->answerOnce(one(0x24), one(0x06)));
    SCRIPT_OR_SKIP(rig->line->answerOnce(one(0x24), {}));
    rig->session.startSendAll();
    rig->step();
    rig->step();
    QCOMPARE(rig->seen, QStringList{" Not Ready "});
    QCOMPARE(state().SendAllAbort, 1);
    QCOMPARE(state().SendAllIndex, 2);

    QTRY_VERIFY(rig->session.sendAllTimer().remainingTime() <= 400);
    const int remaining = rig->session.sendAllTimer().remainingTime();
    rig->session.startSendAll();
    QVERIFY(running());
    QVERIFY(rig->session.sendAllTimer().remainingTime() <= remaining);
    QCOMPARE(state().SendAllIndex, 0);
    QCOMPARE(state().SendAllAbort, 0);
    QCOMPARE(state().SendAllRunning, 1);

    const qsizetype before = calls().size();
    rig->step();
    QCOMPARE(calls().mid(before), kRun.at(0));
    QVERIFY(running());
    QCOMPARE(state().SendAllIndex, 1);
}

// The port found closed at a step ends the run before the one message, so the
// message is not repeated at every tick while it is shown.
void TestSendAll::portClosedDuringRun()
{
    rig->session.startSendAll();
    rig->step();
    rig->port().Close();
    const QList<PortCall> before = calls();

    bool endedBeforeMessage = false;
    QObject::connect(&rig->session, &korva::ModuleSession::sendAllPortClosed,
                     [&] { endedBeforeMessage = !running() && state().SendAllRunning == 0; });
    rig->step();

    QVERIFY(endedBeforeMessage);
    QCOMPARE(rig->seen, QStringList{" Com Port Not Connect "});
    QCOMPARE(calls(), before);
    QCOMPARE(state().SendAllIndex, 1);
}

// A section that does not pack ends the run, and the error leaves the step
// once for the window to show.
void TestSendAll::conversionErrorDuringRun()
{
    rig->panel.type(setting("ch2.danger1"), "8,0,0");
    rig->session.startSendAll();
    rig->step();

    QString error;
    try {
        rig->step();
    } catch (const korva::Error &e) {
        error = e.message();
    }
    QCOMPARE(error, "'8,0,0' is not a valid floating point value");
    QVERIFY(!running());
    QCOMPARE(state().SendAllRunning, 0);
    QCOMPARE(calls(), kRun.at(0));
    QVERIFY(rig->seen.isEmpty());
}

// "Load" shortly after a step: the step's payload is never sent and the load
// is carried out in the step's window.
void TestSendAll::loadDuringRunDropsTheStep()
{
    const QByteArray image(464, char(0x01));
    SCRIPT_OR_SKIP(rig->line->answer(one(0x23), image));
    rig->session.startSendAll();
    rig->session.sendAllStep();
    QVERIFY(rig->line->settle());
    rig->press(LinkRig::LoadAll);
    rig->closeWindow();

    QCOMPARE(calls(), (QList<PortCall>{written(one(0x24)), written(one(0x23))}));
    QCOMPARE(rig->seen, (QStringList{"<image>", " Load OK "}));
    QVERIFY(running());
}

void TestSendAll::deviceGoneEndsTheRunAtOnce_data()
{
    QTest::addColumn<int>("failAt");
    // How the device goes: in channel 3's command write, 40 bytes into
    // channel 2's payload, or with the line failing between two steps.
    QTest::newRow("at channel 3's command") << 0;
    QTest::newRow("40 bytes into channel 2's payload") << 1;
    QTest::newRow("line error between steps") << 2;
}

// However the device vanishes during a run, the run ends at once and the
// line's error is the only thing the user hears of it: no " Com Port Not
// Connect " from a later step.
void TestSendAll::deviceGoneEndsTheRunAtOnce()
{
    QFETCH(int, failAt);
    FakePort *fake = fakePortOf(*rig->line);
    if (!fake)
        QSKIP("needs a vanishing device from the fake line");
    QSignalSpy failed(&rig->session, &korva::ModuleSession::failed);
    rig->session.setManualTiming(false);
    QObject::connect(&rig->session, &korva::ModuleSession::failed,
                     [this](const QString &text) { rig->seen.append(QStringLiteral("error: ") + text); });
    fake->failureClosesPort = true;
    rig->session.startSendAll();
    QSignalSpy finished(&rig->session, &korva::ModuleSession::sendAllFinished);

    switch (failAt) {
    case 0:
        QTRY_VERIFY_WITH_TIMEOUT(state().SendAllIndex == 2, 5000);
        fake->failWrite = true;
        break;
    case 1:
        QTRY_VERIFY_WITH_TIMEOUT(state().SendAllIndex == 2, 5000);
        fake->transmitLimit = 40;
        break;
    case 2:
        QTRY_VERIFY_WITH_TIMEOUT(state().SendAllIndex == 1, 5000);
        fake->vanish();
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY(!running());
    QVERIFY(!rig->session.isWindowOpen());
    QVERIFY(!rig->port().Connected());
    QCOMPARE(rig->seen.size(), 1);
    QVERIFY(rig->seen.first().startsWith(QStringLiteral("error: FakePort")));
    // Nothing more comes of it.
    QVERIFY(!failed.wait(1200));
    QCOMPARE(rig->seen.size(), 1);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runOnEveryLine<TestSendAll>(argc, argv);
}

#include "tst_send_all.moc"

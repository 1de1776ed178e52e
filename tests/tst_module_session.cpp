// The command protocol and its reply window, on a line under test, with the
// reply window closed by hand (Timer1Timer) and the module's answers arriving
// asynchronously.
#include "clock_payload.h"
#include "module_session.h"
#include "settings_reader.h"
#include "error.h"
#include "fake_port.h"
#include "link_suite.h"
#include "packing.h"
#include "startup_records.h"

#include "run_on_lines.h"

#include <QSignalSpy>
#include <QTest>

using Button = LinkRig::Button;

namespace {

// Builds the array by length and fill byte, so that one(0) is a single zero byte and not an empty
// array. The tests depend on that difference: a zero byte counts as an answer, an empty reply does
// not.
QByteArray one(int byte) { return QByteArray(1, static_cast<char>(byte)); }

// A settings image as a module holds it: channel 1 named "Pump A" with danger
// level 1 at 12.5, everything else as packed at start-up, trailing bytes set.
QByteArray moduleImage()
{
    // The panel starts with the start-up values. The two fields changed here let loadAll tell a
    // loaded image from an untouched panel, which shows "Test ch1" and "8.0".
    FakePanel module;
    module.setText(setting("ch1.point_name"), "Pump A");
    module.setText(setting("ch1.danger1"), "12.5");
    korva::SettingsImage image{};
    korva::SystemRecord system{};
    korva::PackSystem(module, system);
    std::copy(system.begin(), system.end(), image.begin() + korva::kSystemOffset);
    // PackChannel takes the index from 0, channelOffset the channel number from 1, hence c + 1.
    // Mixing the two would put a record into its neighbour's place.
    for (int c = 0; c < 4; ++c) {
        korva::ChannelRecord channel{};
        korva::PackChannel(module, c, channel);
        std::copy(channel.begin(), channel.end(), image.begin() + qsizetype(korva::channelOffset(std::size_t(c + 1))));
    }
    korva::AuxRecord aux{};
    korva::PackAux(module, aux);
    std::copy(aux.begin(), aux.end(), image.begin() + korva::kAuxOffset);
    // The records fill 36 + 4 × 96 + 40 = 460 bytes, which leaves the last 4 of the 464. They are
    // made non-zero so that a copy that stops after the records differs from the expected image.
    std::fill(image.end() - 4, image.end(), quint8(0x5A));
    return bytesOf(image);
}

} // namespace

// Drives the session through the rig: a test scripts the module's answer on the line, presses a
// button or calls the session, closes the reply window by hand, then compares the calls the line
// recorded with the texts in rig->seen. Tests that need faults or odd timing ask for the fake line
// and skip on other lines.
class TestModuleSession : public LinkSuite
{
    Q_OBJECT
public:
    using LinkSuite::LinkSuite;

private:
    LineUnderTest &line() { return *rig->line; }
    korva::ModuleSession &session() { return rig->session; }

private Q_SLOTS:
    void startsEmpty();
    void setCommands_data();
    void setCommands();
    void emptyReplyIsNotReady_data();
    void emptyReplyIsNotReady();
    void loadAll_data();
    void loadAll();
    void bytesWaitingAtTheCloseAreTheReply_data();
    void bytesWaitingAtTheCloseAreTheReply();
    void portClosedAtIssue_data();
    void portClosedAtIssue();
    void conversionErrorComesBeforePortTest_data();
    void conversionErrorComesBeforePortTest();
    void disConDropsTheOpenWindow();
    void loadAllDuringChannelWindow();
    void strayBytesAreDropped();
    void sendsARecordWithoutAnyControls();
    void readerReadsTheModuleWhole_data();
    void readerReadsTheModuleWhole();
    void writeFailureOpensNoWindow();
    void transmitFailureStopsPayload();
    void windowCloseIsTracedOnceThePayloadIsOut();
    void closeWithoutAWindowSendsNothing();
    void channelOutOfRangeIsRefused_data();
    void channelOutOfRangeIsRefused();
    void requestEndsOnce_data();
    void requestEndsOnce();
};

void TestModuleSession::startsEmpty()
{
    QVERIFY(session().replyBuffer().isEmpty());
    // Operation 0 is also the number of a channel set, so this value alone does not say that
    // nothing is pending. The stopped timer below does.
    QCOMPARE(int(session().pendingOperation()), 0);
    QCOMPARE(session().pendingChannel(), 0);
    QVERIFY(!session().replyTimer().isEnabled());
    QCOMPARE(session().replyTimer().interval(), 200);
    // The sizes are part of the check, as an array of another length would not compare equal. The
    // network and MAC records have 24 and 9 bytes, of which the read tests compare the first 22
    // and 7.
    QCOMPARE(bytesOf(session().settingsImage()), QByteArray(464, '\0'));
    QCOMPARE(bytesOf(rig->link.ChannelStaging), QByteArray(96, '\0'));
    QCOMPARE(bytesOf(rig->link.SystemStaging), QByteArray(36, '\0'));
    QCOMPARE(bytesOf(rig->link.AuxStaging), QByteArray(40, '\0'));
    QCOMPARE(bytesOf(rig->link.Network), QByteArray(24, '\0'));
    QCOMPARE(bytesOf(rig->link.Mac), QByteArray(9, '\0'));
    QCOMPARE(bytesOf(session().clockPayload()), QByteArray(13, '\0'));
}

void TestModuleSession::setCommands_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("command");
    // The numbers are those of the pending operation: 0 for a channel, 1 for the system record, 2
    // for AUX and 4 for the clock. Load all, tested on its own, is 3.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("seen");

    const QStringList ok{" Send OK "};
    const QByteArray ack = one(0x06);
    // Fixed expected bytes, which hold only while the session under test takes its time from a
    // clock standing at the moment named here.
    const QByteArray clock = QByteArray::fromHex("020400030005010400070009aa" /* 14:07:09 5 March 2024 */);
    // Adding n - 1 to Ch1 needs the four channel buttons to have consecutive values. The expected
    // payload is the channel number followed by its 96-byte record, 97 bytes in all.
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("Send Set Ch%d", n) << int(Button::Ch1) + n - 1 << one(0x24) << 0 << n
                                          << one(n) + startupChannelRecord(n) << ack << false << ok;
    // A set does not judge the content of its answer: one byte of any value, even zero, lets the
    // payload go out.
    QTest::newRow("Send Set Ch3, a single zero byte answers")
        << int(Button::Ch3) << one(0x24) << 0 << 3 << one(3) + startupChannelRecord(3) << one(0) << false << ok;
    // The length of the answer does not matter to a set either. All 600 bytes stay in the reply
    // buffer, and the running send of all holds back " Send OK ".
    QTest::newRow("Send Set Ch3, long reply in send-all")
        << int(Button::Ch3) << one(0x24) << 0 << 3 << one(3) + startupChannelRecord(3) << QByteArray(600, 'r') << true
        << QStringList{};
    QTest::newRow("Send Set Aux") << int(Button::Aux) << one(0x26) << 2 << 0 << startupAuxRecord() << ack << false
                                  << ok;
    QTest::newRow("Send Set Aux in send-all")
        << int(Button::Aux) << one(0x26) << 2 << 0 << startupAuxRecord() << ack << true << QStringList{};
    QTest::newRow("Send Set Data") << int(Button::System) << one(0x25) << 1 << 0 << startupSystemRecord() << ack
                                   << false << ok;
    QTest::newRow("Send Set Data in send-all")
        << int(Button::System) << one(0x25) << 1 << 0 << startupSystemRecord() << ack << true << QStringList{};
    QTest::newRow("Time Syn") << int(Button::Clock) << one(0x40) << 4 << 0 << clock << ack << false << ok;
    QTest::newRow("Time Syn in send-all")
        << int(Button::Clock) << one(0x40) << 4 << 0 << clock << ack << true << QStringList{};
}

// The click writes only the command byte and opens the window; the payload
// follows when the window closes, each byte with its own TransmitChar.
void TestModuleSession::setCommands()
{
    QFETCH(int, button);
    QFETCH(QByteArray, command);
    QFETCH(int, operation);
    QFETCH(int, channel);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, reply);
    QFETCH(bool, running);
    QFETCH(QStringList, seen);

    // The answer is scripted before the press, because the line reacts to the command byte when it
    // is written.
    SCRIPT_OR_SKIP(line().answer(command, reply));
    if (running)
        rig->session.startSendAll();
    rig->press(Button(button));

    QCOMPARE(line().calls(), QList<PortCall>{written(command)});
    QVERIFY(session().replyTimer().isEnabled());
    QCOMPARE(int(session().pendingOperation()), operation);
    // The rows with channel 0 are sections without a channel, and for them the pending channel is
    // left unchecked.
    if (channel)
        QCOMPARE(session().pendingChannel(), channel);
    // Still empty, because the answer arrives through the event loop, which has not run since the
    // press. The settle() below lets it in.
    QVERIFY(session().replyBuffer().isEmpty());

    QVERIFY(line().settle());
    QCOMPARE(session().replyBuffer(), reply);
    // An answer alone has no effect: no message is told and no payload goes out until the window
    // closes.
    QVERIFY(rig->seen.isEmpty());
    session().closeReplyWindow();

    QVERIFY(!session().replyTimer().isEnabled());
    // The command is one write and each payload byte a call of its own, so a channel set makes 1 +
    // 97 = 98 calls. Comparing the whole list also fixes their order.
    QCOMPARE(line().calls(), QList<PortCall>{written(command)} + transmittedEach(payload));
    QCOMPARE(rig->seen, seen);
    // A set that was answered leaves the abort flag of the send-all run at 0; a missing answer
    // sets it to 1, as emptyReplyIsNotReady shows.
    QCOMPARE(rig->session.sequencer().state().SendAllAbort, 0);
}

void TestModuleSession::emptyReplyIsNotReady_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("command");
    // These are only the first bytes of what the two sets write, which is why the test compares
    // the start of the write and not the whole of it.
    const QByteArray net = QByteArray::fromHex("021881");
    const QByteArray mac = QByteArray::fromHex("020991");
    QTest::newRow("Send Set Ch2") << int(Button::Ch2) << one(0x24);
    QTest::newRow("Send Set Aux") << int(Button::Aux) << one(0x26);
    QTest::newRow("Send Set Data") << int(Button::System) << one(0x25);
    QTest::newRow("Time Syn") << int(Button::Clock) << one(0x40);
    QTest::newRow("Load") << int(Button::LoadAll) << one(0x23);
    QTest::newRow("network set") << int(Button::NetSet) << net;
    QTest::newRow("network load") << int(Button::NetLoad) << QByteArray::fromHex("0681");
    QTest::newRow("MAC set") << int(Button::MacSet) << mac;
    QTest::newRow("MAC load") << int(Button::MacLoad) << QByteArray::fromHex("0691");
}

// Nothing within the window: " Not Ready ", the abort flag of a send-all run,
// and nothing sent, copied or shown.
void TestModuleSession::emptyReplyIsNotReady()
{
    QFETCH(int, button);
    QFETCH(QByteArray, command);
    SCRIPT_OR_SKIP(line().answer(command, {}));
    // A second, untouched panel supplies the start-up texts that the rig's panel must still show
    // at the end.
    const FakePanel before;

    rig->press(Button(button));
    const QList<PortCall> issued = line().calls();
    QCOMPARE(issued.size(), 1);
    QVERIFY(issued.first().bytes.startsWith(command));
    rig->closeWindow();

    QCOMPARE(rig->seen, QStringList{" Not Ready "});
    // The abort flag is raised even though no send of all was started here, so it follows from the
    // missing answer alone.
    QCOMPARE(rig->session.sequencer().state().SendAllAbort, 1);
    QCOMPARE(line().calls(), issued);
    QVERIFY(!session().replyTimer().isEnabled());
    QCOMPARE(bytesOf(session().settingsImage()), QByteArray(464, '\0'));
    // One field each from the network block, the MAC block and the channels, so that a read which
    // fills the panel from an empty reply is noticed whichever block it belongs to.
    for (const korva::FieldId edit : {setting("network.ip1"), setting("mac.octet6"), setting("ch1.point_name")})
        QCOMPARE(rig->panel.text(edit), before.text(edit));
}

void TestModuleSession::loadAll_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QStringList>("seen");

    const QByteArray image = moduleImage();
    // The first entry marks the moment the image is shown. Its place in the list fixes the order:
    // the controls are filled before " Load OK " is told.
    const QStringList loaded{"<image>", " Load OK "};
    QTest::newRow("464 bytes") << image << 0 << loaded;
    // 464 bytes in pieces of 64 make seven full pieces and a last one of 16, so the session has to
    // join eight arrivals into one reply.
    QTest::newRow("464 bytes in pieces of 64") << image << 64 << loaded;
    QTest::newRow("470 bytes: the first 464 count") << image + QByteArray(6, char(0xEE)) << 0 << loaded;
    QTest::newRow("1 byte") << image.left(1) << 0
                            << QStringList{" Incomplete answer from the module: 1 of 464 bytes. Nothing was changed. "};
    QTest::newRow("100 bytes") << image.left(100) << 0
                               << QStringList{" Incomplete answer from the module: 100 of 464 bytes. Nothing was changed. "};
    // The closest miss: 463 bytes are refused as a whole, and no part of them reaches the image.
    QTest::newRow("463 bytes") << image.left(463) << 0
                               << QStringList{" Incomplete answer from the module: 463 of 464 bytes. Nothing was changed. "};
}

// 464 bytes or more: the image is copied, shown, then " Load OK ". Fewer: the
// image and the controls stay as they were, and one message says why.
void TestModuleSession::loadAll()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, chunk);
    QFETCH(QStringList, seen);
    if (chunk) {
        if (!fakePortOf(line()))
            QSKIP("pieces are a setting of the fake line");
        fakePortOf(line())->chunkSize = chunk;
    }
    SCRIPT_OR_SKIP(line().answer(one(0x23), reply));

    rig->press(Button::LoadAll);
    QCOMPARE(line().calls(), QList<PortCall>{written(one(0x23))});
    QCOMPARE(int(session().pendingOperation()), 3);
    rig->closeWindow();

    QCOMPARE(rig->seen, seen);
    // A load has no payload, so the close adds no call to the command byte.
    QCOMPARE(line().calls().size(), 1);
    if (reply.size() >= 464) {
        // From the 470-byte reply the first 464 are taken and the 6 surplus bytes dropped.
        QCOMPARE(bytesOf(session().settingsImage()), reply.left(464));
        QCOMPARE(rig->panel.text(setting("ch1.point_name")), "Pump A");
        QCOMPARE(rig->panel.text(setting("ch1.danger1")), "12.5");
    } else {
        QCOMPARE(bytesOf(session().settingsImage()), QByteArray(464, '\0'));
        QCOMPARE(rig->panel.text(setting("ch1.point_name")), "Test ch1");
        QCOMPARE(rig->panel.text(setting("ch1.danger1")), "8.0");
    }
}

void TestModuleSession::bytesWaitingAtTheCloseAreTheReply_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("load all") << int(Button::LoadAll) << one(0x23) << moduleImage() << QStringList{"<image>", " Load OK "};
    QTest::newRow("Send Set Ch3") << int(Button::Ch3) << one(0x24) << one(0x00) << QStringList{" Send OK "};
}

// The answer has reached the port when the window closes, but the event loop
// has not yet reported it (a busy machine): it is the reply all the same.
void TestModuleSession::bytesWaitingAtTheCloseAreTheReply()
{
    QFETCH(int, button);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, seen);
    FakePort *fake = fakePortOf(line());
    if (!fake)
        QSKIP("an answer held back from the event loop is a setting of the fake line");
    // The fake port now holds the answer without announcing it. The empty reply buffer checked
    // after settle() proves that nothing was reported before the close.
    fake->unreported = true;
    fake->answer(command, reply);

    rig->press(Button(button));
    QVERIFY(line().settle());
    QVERIFY(session().replyBuffer().isEmpty());
    rig->closeWindow();

    QCOMPARE(rig->seen, seen);
    // The close itself has to fetch the waiting bytes before it judges the reply; otherwise both
    // rows would end as " Not Ready ".
    QCOMPARE(session().replyBuffer(), reply);
    if (button == int(Button::LoadAll))
        QCOMPARE(bytesOf(session().settingsImage()), reply);
    else
        QCOMPARE(line().calls(),
                 QList<PortCall>{written(command)} + transmittedEach(one(0x03) + bytesOf(session().channelPayload())));
}

void TestModuleSession::portClosedAtIssue_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Send Set Ch3") << int(Button::Ch3);
    QTest::newRow("Send Set Aux") << int(Button::Aux);
    QTest::newRow("Send Set Data") << int(Button::System);
    QTest::newRow("Time Syn") << int(Button::Clock);
    QTest::newRow("Load") << int(Button::LoadAll);
}

// " Com Port Not Connect ": nothing written, and the window that is open, its
// reply and its pending operation stay as they were. A section is packed
// anyway, the clock payload built anyway.
void TestModuleSession::portClosedAtIssue()
{
    QFETCH(int, button);
    // Sets up the state that must survive: an open load-all window with 7 bytes already received.
    // The port is closed only after they have arrived.
    SCRIPT_OR_SKIP(line().answer(one(0x23), QByteArray("partial")));
    rig->press(Button::LoadAll);
    QVERIFY(line().settle());
    rig->port().Close();
    // Taken after the port was closed, so that the comparison below covers the second press alone.
    const QList<PortCall> before = line().calls();

    rig->press(Button(button));

    QCOMPARE(rig->seen, QStringList{" Com Port Not Connect "});
    QCOMPARE(line().calls(), before);
    QVERIFY(session().replyTimer().isEnabled());
    // Still the load all from before the port was closed. A press that registered itself too early
    // would leave its own number here, or channel 3 in the pending channel below.
    QCOMPARE(int(session().pendingOperation()), 3);
    QCOMPARE(session().replyBuffer(), QByteArray("partial"));
    QCOMPARE(session().pendingChannel(), 0);
    // The staged records are compared because packing comes before the port test. Load all packs
    // nothing, so it takes the default branch.
    switch (Button(button)) {
    case Button::Ch3: QCOMPARE(bytesOf(rig->link.ChannelStaging), startupChannelRecord(3)); break;
    case Button::Aux: QCOMPARE(bytesOf(rig->link.AuxStaging), startupAuxRecord()); break;
    case Button::System: QCOMPARE(bytesOf(rig->link.SystemStaging), startupSystemRecord()); break;
    case Button::Clock:
        QCOMPARE(bytesOf(session().clockPayload()), QByteArray::fromHex("020400030005010400070009aa"));
        break;
    default: break;
    }
}

void TestModuleSession::conversionErrorComesBeforePortTest_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("port closed") << false;
    QTest::newRow("port open") << true;
}

// A threshold that is not a number: the conversion error leaves the click,
// nothing is written, no message of the protocol is shown.
void TestModuleSession::conversionErrorComesBeforePortTest()
{
    QFETCH(bool, open);
    // With the port closed both errors are possible, and the order decides. If the port were
    // tested first, " Com Port Not Connect " would be in rig->seen and no conversion error would
    // be thrown.
    if (!open)
        rig->port().Close();
    rig->panel.type(setting("ch3.danger1"), "abc");

    QString error;
    try {
        rig->press(Button::Ch3);
    } catch (const korva::Error &e) {
        error = e.message();
    }
    // The text stays empty when nothing is thrown, so this comparison also fails if the press goes
    // through.
    QCOMPARE(error, "'abc' is not a valid floating point value");
    QVERIFY(rig->seen.isEmpty());
    QVERIFY(line().calls().isEmpty());
    QVERIFY(!session().replyTimer().isEnabled());
    QCOMPARE(session().pendingChannel(), 0);
}

// Dis Con 100 ms into a channel set: the window closes without effect, the
// channel record is never sent, nothing is shown; a later command finishes
// only itself.
void TestModuleSession::disConDropsTheOpenWindow()
{
    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0x06)));
    SCRIPT_OR_SKIP(line().answer(one(0x23), moduleImage()));
    rig->press(Button::Ch3);
    QVERIFY(line().settle());

    session().cancelReplyWindow();
    QVERIFY(!session().replyTimer().isEnabled());
    // Cancelling stops the window but does not clear the received byte. The next command does
    // that, so the old answer cannot count for the load that follows.
    QCOMPARE(session().replyBuffer(), one(0x06));
    QCOMPARE(int(session().pendingOperation()), 0);

    rig->press(Button::LoadAll);
    rig->closeWindow();
    // Two writes and nothing between or after them: none of the channel's 97 payload bytes was
    // sent. The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(line().calls(), (QList<PortCall>{written(one(0x24)), written(one(0x23))}));
    QCOMPARE(rig->seen, (QStringList{"<image>", " Load OK "}));
}

// Load 100 ms after a channel set: the window keeps the channel set's expiry,
// the load is carried out with the bytes received since its own clear, and the
// channel record is never sent.
void TestModuleSession::loadAllDuringChannelWindow()
{
    const QByteArray image = moduleImage();
    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0x06)));
    SCRIPT_OR_SKIP(line().answer(one(0x23), image));
    rig->press(Button::Ch1);
    // Waits until at least half of the 200 ms window has passed. A restarted timer can then be
    // told from one that kept running.
    QTRY_VERIFY(session().replyTimer().remainingTime() <= 100);
    QCOMPARE(session().replyBuffer(), one(0x06));
    const int remaining = session().replyTimer().remainingTime();

    rig->press(Button::LoadAll);
    QVERIFY(session().replyTimer().isEnabled());
    // A restart by the second command would put the remaining time back to about 200 ms, above the
    // 100 or less noted before the press.
    QVERIFY(session().replyTimer().remainingTime() <= remaining);
    // The load clears the byte that answered the channel set. Left in place, it would come before
    // the 464 bytes of the image and shift each of them by one.
    QVERIFY(session().replyBuffer().isEmpty());
    QCOMPARE(int(session().pendingOperation()), 3);
    rig->closeWindow();

    QCOMPARE(bytesOf(session().settingsImage()), image);
    QCOMPARE(line().calls(), (QList<PortCall>{written(one(0x24)), written(one(0x23))}));
    QCOMPARE(rig->seen, (QStringList{"<image>", " Load OK "}));
}

// Bytes that arrive while no reply window is open can never be a reply: none
// of them is kept, each is traced as stray, and the next command finishes
// with its own reply.
void TestModuleSession::strayBytesAreDropped()
{
    FakePort *fake = fakePortOf(line());
    if (!fake)
        QSKIP("needs bytes out of turn from the fake line");
    QList<korva::TraceEvent> trace;
    QObject::connect(&session(), &korva::ModuleSession::traced,
                     [&](const korva::TraceEvent &event) { trace.append(event); });
    // Delivers 3000 bytes in 1000 arrivals. The expected 1000 trace events show that an arrival is
    // traced as one event, not byte by byte.
    for (int i = 0; i < 1000; ++i)
        fake->deliver(QByteArray(3, char(0x99)));
    QVERIFY(session().replyBuffer().isEmpty());
    QCOMPARE(trace.size(), 1000);
    QCOMPARE(int(trace.last().kind), int(korva::TraceEvent::Kind::Stray));
    // The last event holds just its own three bytes, so stray bytes do not pile up from one
    // arrival to the next.
    QCOMPARE(trace.last().bytes, QByteArray(3, char(0x99)));
    SCRIPT_OR_SKIP(line().answer(one(0x23), moduleImage()));
    rig->press(Button::LoadAll);
    QVERIFY(session().replyBuffer().isEmpty());
    rig->closeWindow();
    QCOMPARE(bytesOf(session().settingsImage()), moduleImage());
}

// A refused write leaves the handler before the window opens: window, reply
// and pending operation stay as they were.
void TestModuleSession::writeFailureOpensNoWindow()
{
    FakePort *fake = fakePortOf(line());
    if (!fake)
        QSKIP("needs a write failure from the fake line");
    // Leaves a recognisable byte in the buffer from a cancelled window. An untouched buffer can
    // then be told from one that the failing command cleared.
    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0x77)));
    rig->press(Button::Ch2);
    QVERIFY(line().settle());
    session().cancelReplyWindow();
    fake->failWrite = true;
    QVERIFY_THROWS_EXCEPTION(korva::Error, rig->press(Button::LoadAll));
    QVERIFY(!session().replyTimer().isEnabled());
    // The buffer is cleared only once the command has been written, so the byte of the earlier
    // exchange is still there after the refused write.
    QCOMPARE(session().replyBuffer(), one(0x77));
    QCOMPARE(int(session().pendingOperation()), 0);
    QVERIFY(rig->seen.isEmpty());
}

// A refused TransmitChar ends the close: the rest of the payload is not sent
// and " Send OK " is not shown.
void TestModuleSession::transmitFailureStopsPayload()
{
    FakePort *fake = fakePortOf(line());
    if (!fake)
        QSKIP("needs a transmit failure from the fake line");
    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0)));
    // The port takes ten bytes and then refuses: the channel number and the first nine bytes of
    // the record get out, and the other 87 of the 97 do not.
    fake->transmitLimit = 10;
    rig->press(Button::Ch3);
    QVERIFY(line().settle());
    QVERIFY_THROWS_EXCEPTION(korva::Error, session().closeReplyWindow());
    // The window is closed before the payload starts, so the failure does not leave a running
    // timer that would send the payload a second time.
    QVERIFY(!session().replyTimer().isEnabled());
    QCOMPARE(transmittedIn(line().calls()), QByteArray(one(3) + startupChannelRecord(3)).left(10));
    QVERIFY(rig->seen.isEmpty());
}

// The trace tells a set's close after its payload went out, so that
// formatting the trace never delays the payload, and still in the order the
// exchange ran: command, reply, close, payload.
void TestModuleSession::windowCloseIsTracedOnceThePayloadIsOut()
{
    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0x06)));
    using Kind = korva::TraceEvent::Kind;
    QList<Kind> kinds;
    QList<qsizetype> lineCallsThen;
    QList<qint64> stamps;
    connect(&session(), &korva::ModuleSession::traced, this, [&](const korva::TraceEvent &event) {
        kinds << event.kind;
        // Notes how many calls the line had seen when the event was told, which is what places the
        // trace relative to the sending.
        lineCallsThen << line().calls().size();
        stamps << event.elapsedNs;
    });
    // Index 2 is channel 3, so the payload starts with 3, and an all-zero record of 96 bytes
    // follows it.
    session().sendChannel(2, korva::ChannelRecord{});
    QVERIFY(line().settle());
    rig->closeWindow();

    QCOMPARE(kinds, (QList<Kind>{Kind::Command, Kind::Reply, Kind::WindowClosed, Kind::Payload}));
    const qsizetype allCalls = line().calls().size();
    QCOMPARE(allCalls, 1 + transmittedEach(one(3) + QByteArray(96, 0)).size());
    // Entry 2 is the window's close. When it is told, the command and all 97 payload bytes have
    // gone out, 98 calls in total.
    QCOMPARE(lineCallsThen.at(2), allCalls);
    // The event is told late but carries the time of the close itself, so sorting by time keeps
    // the close ahead of the payload.
    QVERIFY(stamps.at(2) <= stamps.at(3));
}

// A close with no window open (none yet, or the set's own closed already)
// sends nothing again and tells nothing.
void TestModuleSession::closeWithoutAWindowSendsNothing()
{
    session().closeReplyWindow();
    QCOMPARE(line().calls(), QList<PortCall>());
    QVERIFY(rig->seen.isEmpty());

    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0x06)));
    // The spy is attached before the window closes, so it sees the end of the request and would
    // count a second one.
    QSignalSpy finished(rig->heard(session().sendChannel(1, korva::ChannelRecord{})), &korva::ModuleRequest::finished);
    rig->closeWindow();
    const QList<PortCall> calls = line().calls();
    const QStringList seen = rig->seen;
    QCOMPARE(finished.size(), 1);

    // The reply buffer may still hold the acknowledgement of the finished set, so an open window,
    // not a filled buffer, has to decide whether the payload is sent.
    session().closeReplyWindow();
    QCOMPARE(line().calls(), calls);
    QCOMPARE(rig->seen, seen);
    QCOMPARE(finished.size(), 1);
}

// A channel index outside 0..3 is refused before anything goes out; it is
// never taken for another channel.
void TestModuleSession::channelOutOfRangeIsRefused_data()
{
    QTest::addColumn<int>("index");
    // -1 and 4 are the nearest values outside the range. 5 would turn into index 1 if the index
    // were wrapped by four, and the test rules that out.
    QTest::newRow("-1") << -1;
    QTest::newRow("4") << 4;
    QTest::newRow("5") << 5;
    QTest::newRow("-5") << -5;
}

void TestModuleSession::channelOutOfRangeIsRefused()
{
    QFETCH(int, index);
    QVERIFY_THROWS_EXCEPTION(korva::Error, session().sendChannel(index, korva::ChannelRecord{}));
    QCOMPARE(line().calls(), QList<PortCall>());
    QVERIFY(!session().isWindowOpen());
    // Requests are created as children of the session, so an empty list shows that the refusal
    // came before a request was made and that none is left waiting for its end.
    QVERIFY(session().findChildren<korva::ModuleRequest *>().isEmpty());
    QVERIFY(rig->seen.isEmpty());
}

// The session works on records alone: a channel record made by hand goes out
// as the channel number and its 96 bytes, and the operation reports its end.
void TestModuleSession::sendsARecordWithoutAnyControls()
{
    korva::ChannelRecord record{};
    // Multiples of 7 modulo 256 do not repeat within 96 bytes; the last one is 95 × 7 = 665,
    // stored as 153. A swapped, shifted or missing byte therefore shows in the comparison.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<quint8>(i * 7);
    SCRIPT_OR_SKIP(line().answer(one(0x24), one(0x06)));
    QSignalSpy finished(rig->heard(session().sendChannel(2, record)), &korva::ModuleRequest::finished);
    rig->closeWindow();

    QCOMPARE(line().calls(), QList<PortCall>{written(one(0x24))} + transmittedEach(one(3) + bytesOf(record)));
    QCOMPARE(rig->seen, QStringList{" Send OK "});
    QCOMPARE(finished.size(), 1);
    const auto result = finished.first().at(0).value<korva::OperationResult>();
    QCOMPARE(result.operation, korva::Operation::ChannelSet);
    QCOMPARE(result.outcome, korva::Outcome::Done);
    // The result carries the channel number, not the index: index 2 is reported as 3.
    QCOMPARE(int(result.channel), 3);
    // The payload in the result is the 96-byte record alone. The channel number that went out
    // ahead of it is not included.
    QCOMPARE(result.payload, bytesOf(record));
}

void TestModuleSession::readerReadsTheModuleWhole_data()
{
    QTest::addColumn<bool>("macAnswers");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("mac");
    QTest::newRow("all three answer") << true << true << true << true;
    // The macAnswers flag matters only in rows that ask for the MAC block. Where that block is
    // left out, its value has no effect.
    QTest::newRow("the MAC read gets no answer") << false << true << true << true;
    QTest::newRow("the image alone") << false << true << false << false;
    QTest::newRow("the network block alone") << false << false << true << false;
    QTest::newRow("the image and the MAC block") << true << true << false << true;
}

// Load all, then the network read, then the MAC read, each in its own window,
// leaving out the parts not asked for: the read ends with every part asked
// for, or names the first that failed.
void TestModuleSession::readerReadsTheModuleWhole()
{
    QFETCH(bool, macAnswers);
    QFETCH(bool, image);
    QFETCH(bool, network);
    QFETCH(bool, mac);
    // The first four bytes are set so that a block that was read differs from the zeros of one
    // that was left out.
    QByteArray networkBytes(22, '\0');
    networkBytes.replace(0, 4, QByteArray::fromHex("c0a8002a"));
    const QByteArray macBytes = QByteArray::fromHex("0011223344aa00");
    if (image)
        SCRIPT_OR_SKIP(line().answer(one(0x23), moduleImage()));
    // A network reply is three leading bytes and the 22 of the block. The reader has to strip the
    // three, as the comparison at the end is with the block alone.
    if (network)
        SCRIPT_OR_SKIP(line().answer(QByteArray::fromHex("0681"), QByteArray::fromHex("061681") + networkBytes));
    if (mac)
        SCRIPT_OR_SKIP(line().answer(QByteArray::fromHex("0691"), macAnswers ? QByteArray::fromHex("060791") + macBytes : QByteArray()));
    // The reader issues the next part when the one before has ended, so no test code can close the
    // windows by hand. They run out on their own timers here, about 200 ms for each part asked for
    // and well within the 3000 ms allowed.
    session().setManualTiming(false);
    korva::SettingsReader reader(session());
    QSignalSpy finished(&reader, &korva::SettingsReader::finished);
    QSignalSpy failed(&reader, &korva::SettingsReader::failed);

    reader.start(korva::ReadParts{image, network, mac});
    QTRY_VERIFY_WITH_TIMEOUT(!reader.isRunning(), 3000);

    // Builds the expected commands in the fixed order image, network, MAC, which the reader keeps
    // whatever parts are left out.
    QList<QByteArray> asked;
    if (image)
        asked += one(0x23);
    if (network)
        asked += QByteArray::fromHex("0681");
    if (mac)
        asked += QByteArray::fromHex("0691");
    QCOMPARE(writesIn(line().calls()), asked);
    // The image and the network block were read by then, yet the run counts as failed: finished
    // stays silent, and failed names the MAC read with its outcome.
    if (mac && !macAnswers) {
        QCOMPARE(finished.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).value<korva::Operation>(), korva::Operation::MacLoad);
        QCOMPARE(failed.first().at(1).value<korva::Outcome>(), korva::Outcome::NotReady);
        return;
    }
    QCOMPARE(finished.size(), 1);
    QCOMPARE(failed.size(), 0);
    // A part left out keeps what the reader held before: nothing yet.
    QCOMPARE(bytesOf(reader.settings().image), image ? moduleImage() : QByteArray(464, '\0'));
    // The records are longer than what the module sends, 24 bytes against 22 here and 9 against 7
    // for the MAC, so only the received part is compared.
    QCOMPARE(bytesOf(reader.settings().network).left(22), network ? networkBytes : QByteArray(22, '\0'));
    QCOMPARE(bytesOf(reader.settings().mac).left(7), mac ? macBytes : QByteArray(7, '\0'));
}

namespace {

// How a test makes a request end.
enum class Ending { Answer, PortClosed, Replaced, Cancelled, LineLost };

// One row per operation of the session. The button identifies which call starts the request, and
// the operation is what its result must name.
struct Exchange {
    const char *name;
    Button button;
    QByteArray command; // what the module's answer is scripted for
    QByteArray answer;  // a whole answer
    QByteArray shortAnswer; // too short to take; none for the sets
    korva::Operation operation;
};

QList<Exchange> exchanges()
{
    const QByteArray ack = one(0x06);
    QByteArray network = QByteArray::fromHex("061681") + QByteArray(22, '\0');
    // The first byte after the three leading ones is made non-zero, so that a network block that
    // was never copied does not pass as the expected one.
    network[3] = char(0xc0);
    return {
        {"channel set", Button::Ch2, one(0x24), ack, {}, korva::Operation::ChannelSet},
        {"AUX set", Button::Aux, one(0x26), ack, {}, korva::Operation::AuxSet},
        {"system set", Button::System, one(0x25), ack, {}, korva::Operation::SystemSet},
        {"clock set", Button::Clock, one(0x40), ack, {}, korva::Operation::ClockSet},
        {"load all", Button::LoadAll, one(0x23), moduleImage(), moduleImage().left(100), korva::Operation::LoadAll},
        {"network set", Button::NetSet, QByteArray::fromHex("021881"), ack, {}, korva::Operation::NetworkSet},
        {"network read", Button::NetLoad, QByteArray::fromHex("0681"), network, network.left(5),
         korva::Operation::NetworkLoad},
        {"MAC set", Button::MacSet, QByteArray::fromHex("020991"), ack, {}, korva::Operation::MacSet},
        {"MAC read", Button::MacLoad, QByteArray::fromHex("0691"), QByteArray::fromHex("0607910011223344aa00"),
         QByteArray::fromHex("0607"), korva::Operation::MacLoad},
    };
}

} // namespace

void TestModuleSession::requestEndsOnce_data()
{
    // The rows carry an index into exchanges(), which the test calls again, so the list must come
    // out in the same order on both calls.
    QTest::addColumn<int>("exchange");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<korva::Outcome>("outcome");
    const QList<Exchange> all = exchanges();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Exchange &e = all.at(i);
        // Adds one row for the current exchange. Nine exchanges with six endings each, plus a
        // short answer for the three reads, make 57 rows.
        const auto row = [&](const char *how, Ending ending, const QByteArray &answer, korva::Outcome outcome) {
            QTest::addRow("%s, %s", e.name, how) << int(i) << int(ending) << answer << outcome;
        };
        row("answered", Ending::Answer, e.answer, korva::Outcome::Done);
        row("no answer", Ending::Answer, QByteArray(), korva::Outcome::NotReady);
        // The sets have no short answer, because one byte is already enough for them. The reads
        // fall short with 100 of 464, 5 of 25 and 2 of 10 bytes.
        if (!e.shortAnswer.isEmpty())
            row("short answer", Ending::Answer, e.shortAnswer, korva::Outcome::ShortReply);
        row("port closed", Ending::PortClosed, QByteArray(), korva::Outcome::PortClosed);
        row("replaced", Ending::Replaced, e.answer, korva::Outcome::Replaced);
        row("Dis Con", Ending::Cancelled, e.answer, korva::Outcome::Cancelled);
        row("line lost", Ending::LineLost, e.answer, korva::Outcome::Failed);
    }
}

// Every request ends exactly once, with its own operation, the outcome of
// how it ended and what it brought; nothing that follows ends it again.
void TestModuleSession::requestEndsOnce()
{
    QFETCH(int, exchange);
    QFETCH(int, ending);
    QFETCH(QByteArray, answer);
    QFETCH(korva::Outcome, outcome);
    const Exchange e = exchanges().at(exchange);
    FakePort *fake = fakePortOf(line());
    if (Ending(ending) == Ending::LineLost && !fake)
        QSKIP("needs a vanishing device from the fake line");
    // With the port closed no command goes out, so there is nothing to script an answer for.
    if (Ending(ending) != Ending::PortClosed)
        SCRIPT_OR_SKIP(line().answer(e.command, answer));
    if (Ending(ending) == Ending::Replaced)
        SCRIPT_OR_SKIP(line().answer(one(0x23), moduleImage()));
    if (Ending(ending) == Ending::PortClosed)
        rig->port().Close();

    QList<korva::OperationResult> ends;
    // Tracking starts after the call has returned. With the port closed the request has no window
    // left to wait for, and whenDone must still hand over its result.
    const auto track = [&](korva::ModuleRequest *request) {
        request->whenDone(this, [&](const korva::OperationResult &result) { ends << result; });
    };
    // The operations are called directly and not through rig->press, because track() needs the
    // request they return. Sections, network set and MAC set go through the link, which takes
    // their data from the panel; the clock and the reads need only the session.
    switch (e.button) {
    case Button::Ch2: track(rig->link.sendSection(korva::Section::Channel2)); break;
    case Button::Aux: track(rig->link.sendSection(korva::Section::Aux)); break;
    case Button::System: track(rig->link.sendSection(korva::Section::System)); break;
    case Button::Clock: track(session().syncClock()); break;
    case Button::LoadAll: track(session().loadAll()); break;
    case Button::NetSet: track(rig->link.setNetwork()); break;
    case Button::NetLoad: track(session().loadNetwork()); break;
    case Button::MacSet: track(rig->link.setMac()); break;
    default: track(session().loadMac()); break;
    }
    switch (Ending(ending)) {
    case Ending::Answer: rig->closeWindow(); break;
    case Ending::PortClosed: break;
    case Ending::Replaced:
        // The first request is still open after its command was written. It has to end when the
        // load takes its window over, not before.
        QCOMPARE(ends.size(), 0);
        // The end of this second load is not tracked, so the list must still hold one result, that
        // of the replaced request.
        rig->press(Button::LoadAll);
        rig->closeWindow();
        break;
    case Ending::Cancelled: session().cancelReplyWindow(); break;
    case Ending::LineLost: fake->vanish(); break;
    }
    // Nothing after its end ends it again.
    session().closeReplyWindow();
    session().cancelReplyWindow();
    // Close, cancel and shutdown follow each ending in turn. The single result expected below
    // shows that none of them reports the request again.
    session().close();

    QCOMPARE(ends.size(), 1);
    const korva::OperationResult &result = ends.first();
    QCOMPARE(result.operation, e.operation);
    QCOMPARE(result.outcome, outcome);
    // The Ch2 section reports channel 2; operations without a channel report 0.
    QCOMPARE(int(result.channel), e.operation == korva::Operation::ChannelSet ? 2 : 0);
    if (outcome == korva::Outcome::ShortReply) {
        QCOMPARE(result.received, answer.size());
        // The two counts make up the text about an incomplete answer, so a short reply must expect
        // more than it received.
        QVERIFY(result.expected > result.received);
    }
    if (outcome != korva::Outcome::Done)
        return;
    switch (e.operation) {
    case korva::Operation::LoadAll: QCOMPARE(bytesOf(result.image), answer); break;
    // The three leading bytes of the answer are skipped, as the result holds the block without
    // them. The MAC read below does the same.
    case korva::Operation::NetworkLoad: QCOMPARE(bytesOf(result.network).left(22), answer.mid(3)); break;
    case korva::Operation::MacLoad: QCOMPARE(bytesOf(result.mac).left(7), answer.mid(3)); break;
    // What the result calls its payload is the record that was staged when the request was issued,
    // again without the channel number.
    case korva::Operation::ChannelSet: QCOMPARE(result.payload, bytesOf(rig->link.ChannelStaging)); break;
    case korva::Operation::AuxSet: QCOMPARE(result.payload, bytesOf(rig->link.AuxStaging)); break;
    case korva::Operation::SystemSet: QCOMPARE(result.payload, bytesOf(rig->link.SystemStaging)); break;
    case korva::Operation::ClockSet: QCOMPARE(result.payload, bytesOf(session().clockPayload())); break;
    // The network and MAC sets land here: their data goes out with the command itself, and their
    // result carries no payload.
    default: QVERIFY(result.payload.isEmpty()); break;
    }
}

int main(int argc, char **argv)
{
    // The application object has to exist before the suite runs, because the reply timer and the
    // line depend on its event loop. A core application is enough here, as the panel is a fake and
    // no widget is created.
    QCoreApplication app(argc, argv);
    return runOnEveryLine<TestModuleSession>(argc, argv);
}

#include "tst_module_session.moc"

// IP and MAC settings: the blocks filled from the edits, their frames, their
// display, and the exchanges through the module session on a line under
// test (reply window closed by hand, answers arriving asynchronously).
#include "error.h"
#include "link_suite.h"
#include "network_config.h"

#include "run_on_lines.h"

#include <QTest>

namespace {

// A read reply: three leading bytes, then `block` from the module.
QByteArray readReply(const QByteArray &block) { return QByteArray::fromHex("a5a5a5") + block; }

// The bytes 0..N-1 of a module's block: 0x10, 0x11, ...
QByteArray moduleBytes(int n)
{
    // Values start at 0x10 and rise by one, so a byte that lands at a wrong offset shows up as a
    // wrong value. moduleBytes(22) runs from 0x10 to 0x25.
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>(0x10 + i));
    return b;
}

// A read request is just these two bytes, with neither data nor checksum behind them.
const QByteArray kNetRead = QByteArray::fromHex("0681");
const QByteArray kMacRead = QByteArray::fromHex("0691");
// A set frame opens with these three bytes, and the second one equals the size of the block that
// follows: 0x18 for the 24 bytes of the network block, 0x09 for the 9 bytes of the MAC block. One
// checksum byte closes the frame, which makes 28 and 13 bytes in total.
const QByteArray kNetSet = QByteArray::fromHex("021881");
const QByteArray kMacSet = QByteArray::fromHex("020991");
const QByteArray kAck = QByteArray::fromHex("06");

} // namespace

// The blocks, their frames and their display.
class TestNetworkBlocks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot named X_data with the slot X: the first fills the table, the second
    // runs once per row. Renaming one without the other breaks the pair.
    void ipText_data();
    void ipText();
    void macText_data();
    void macText();
    void conversionErrorStopsAtItsField();
    void netDisp_data();
    void netDisp();
};

// The exchanges through the module session, on a line under test.
class TestNetworkExchanges : public LinkSuite
{
    Q_OBJECT
public:
    using LinkSuite::LinkSuite;

private:
    // Fetched through rig on each call instead of being stored, so a test never holds on to the
    // session of an earlier rig.
    korva::ModuleSession &session() { return rig->session; }

private Q_SLOTS:
    void setFrames_data();
    void setFrames();
    void portClosed_data();
    void portClosed();
    void reads_data();
    void reads();
    void setAfterReadSendsModuleBytesBack();
    void valueRoundTrip_data();
    void valueRoundTrip();
};

// The text is read as an integer and cut to its low byte without a range check: 300 is 0x12C and
// leaves 0x2C, 256 leaves 0. Leading blanks pass, while an empty text or a fraction is an error.
void TestNetworkBlocks::ipText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte"); // -1: the conversion fails
    QTest::newRow("192") << "192" << 0xC0;
    QTest::newRow("300 keeps its low 8 bits") << "300" << 0x2C;
    QTest::newRow("256") << "256" << 0x00;
    QTest::newRow("-1") << "-1" << 0xFF;
    QTest::newRow("leading blanks") << "  7" << 7;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not a number") << "1.5" << -1;
}

// One edit is changed and the others keep their initial texts, which do convert, so an error can
// come from ip4 alone. The keys count from 1 and the block from 0, so ip4 lands in block[3].
void TestNetworkBlocks::ipText()
{
    QFETCH(QString, text);
    QFETCH(int, byte);
    FakePanel panel;
    panel.setText(setting("network.ip4"), text);
    korva::NetworkBlock block{};
    // A negative expectation cannot clash with a real result, since a byte compared as int lies
    // between 0 and 255; even the typed text -1 expects 0xFF.
    if (byte < 0) {
        QVERIFY_THROWS_EXCEPTION(korva::Error, korva::fillNetworkBlock(panel, block));
        return;
    }
    korva::fillNetworkBlock(panel, block);
    QCOMPARE(block[3], byte);
}

// MAC edits hold hexadecimal in either case, and one digit is enough. They are stricter than the
// IP edits: a sign, a 0x prefix or a leading blank is an error here. Excess high bits are dropped
// in the same way, so 1FF leaves 0xFF.
void TestNetworkBlocks::macText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte"); // -1: the conversion fails
    QTest::newRow("00") << "00" << 0x00;
    QTest::newRow("ee") << "ee" << 0xEE;
    QTest::newRow("EE") << "EE" << 0xEE;
    QTest::newRow("7") << "7" << 0x07;
    QTest::newRow("1FF keeps its low 8 bits") << "1FF" << 0xFF;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("sign") << "+1" << -1;
    QTest::newRow("own prefix") << "0x12" << -1;
    QTest::newRow("blank") << " 12" << -1;
    QTest::newRow("not hexadecimal") << "G1" << -1;
}

void TestNetworkBlocks::macText()
{
    QFETCH(QString, text);
    QFETCH(int, byte);
    FakePanel panel;
    // The second octet goes to block[1], again one below the number in the key.
    panel.setText(setting("mac.octet2"), text);
    korva::MacBlock block{};
    if (byte < 0) {
        QVERIFY_THROWS_EXCEPTION(korva::Error, korva::fillMacBlock(panel, block));
        return;
    }
    korva::fillMacBlock(panel, block);
    QCOMPARE(block[1], byte);
}

// The octets before the failing edit are written; nothing after it, the
// marker and the words included.
void TestNetworkBlocks::conversionErrorStopsAtItsField()
{
    FakePanel panel;
    panel.setText(setting("network.ip3"), "abc");
    korva::NetworkBlock block;
    // No octet here converts to 0x55, so a byte that still holds it was not written. ip1 and ip2
    // give c0 and a8, ip3 fails, and the remaining 22 of the 24 bytes must keep the fill.
    block.fill(0x55);
    // Stays empty if nothing is thrown, in which case the comparison of the message fails the
    // test.
    QString error;
    try {
        korva::fillNetworkBlock(panel, block);
    } catch (const korva::Error &e) {
        error = e.message();
    }
    QCOMPARE(error, "'abc' is not a valid integer value");
    QCOMPARE(bytesOf(block), QByteArray::fromHex("c0a8") + QByteArray(22, char(0x55)));
}

void TestNetworkBlocks::netDisp_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<QStringList>("ip");
    QTest::addColumn<QStringList>("mac");
    // These are the texts of an untouched panel. A row that expects them checks that net_disp left
    // that group of edits alone.
    const QStringList initialIp{"192", "168", "0", "40"};
    const QStringList initialMac{"00", "00", "00", "00", "00", "EE"};
    QTest::newRow("1: network") << 1 << QStringList{"10", "0", "255", "44"} << initialMac;
    // MAC octets are shown as two upper-case hexadecimal digits, IP octets in plain decimal: 0xFF
    // appears as FF in one group and as 255 in the other.
    QTest::newRow("11: MAC") << 11 << initialIp << QStringList{"0A", "00", "FF", "2C", "B7", "01"};
    QTest::newRow("0: nothing") << 0 << initialIp << initialMac;
    QTest::newRow("2: nothing") << 2 << initialIp << initialMac;
}

void TestNetworkBlocks::netDisp()
{
    QFETCH(int, selector);
    QFETCH(QStringList, ip);
    QFETCH(QStringList, mac);
    FakePanel panel;
    const korva::NetworkBlock network{10, 0, 255, 44};
    const korva::MacBlock macBlock{0x0A, 0x00, 0xFF, 0x2C, 0xB7, 0x01, 0xAA};
    // Both blocks are handed over on each call and the selector alone decides which one is
    // displayed. That is why both groups of edits are compared afterwards, whatever the row.
    korva::net_disp(panel, selector, network, macBlock);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(panel.text(setting(QStringLiteral("network.ip%1").arg(k + 1))), ip.at(k));
    for (int k = 0; k < 6; ++k)
        QCOMPARE(panel.text(setting(QStringLiteral("mac.octet%1").arg(k + 1))), mac.at(k));
}

void TestNetworkExchanges::setFrames_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("running");
    // The last byte is the low byte of the sum over the data, header left out: c0 + a8 + 28 + 07 +
    // 07 + aa is 0x248, hence 48.
    const QByteArray net = QByteArray::fromHex("021881c0a8002800000000070007000000000000000000aa00000048");
    // The marker aa follows directly after the six octets, at block[6]. ee + aa is 0x198, hence
    // the checksum 98.
    const QByteArray mac = QByteArray::fromHex("0209910000000000eeaa000098");
    QTest::newRow("network set, initial edits") << int(LinkRig::NetSet) << net << 20 << false;
    QTest::newRow("network set during send-all") << int(LinkRig::NetSet) << net << 20 << true;
    QTest::newRow("MAC set, initial edits") << int(LinkRig::MacSet) << mac << 22 << false;
    QTest::newRow("MAC set during send-all") << int(LinkRig::MacSet) << mac << 22 << true;
}

// One Write of the whole frame; any answer is " Send OK ", send-all or not.
void TestNetworkExchanges::setFrames()
{
    QFETCH(int, button);
    QFETCH(QByteArray, frame);
    QFETCH(int, operation);
    QFETCH(bool, running);
    SCRIPT_OR_SKIP(rig->line->answer(frame.left(3), kAck));
    if (running)
        rig->session.startSendAll();

    // The press writes the frame at once and opens the reply window. The timer and the pending
    // operation are checked before closeWindow(), while the session is still waiting.
    rig->press(LinkRig::Button(button));
    QCOMPARE(rig->calls(), QList<PortCall>{written(frame)});
    QVERIFY(session().replyTimer().isEnabled());
    QCOMPARE(int(session().pendingOperation()), operation);
    rig->closeWindow();

    // The same single call as before: closing the window must neither repeat the frame nor send
    // another one.
    QCOMPARE(rig->calls(), QList<PortCall>{written(frame)});
    QCOMPARE(rig->seen, QStringList{" Send OK "});
}

// The expected blocks are the data of the setFrames rows without header and checksum. A load
// expects zeros in both blocks, because no reply can have arrived.
void TestNetworkExchanges::portClosed_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("network");
    QTest::addColumn<QByteArray>("mac");
    const QByteArray zeroNet(24, '\0');
    const QByteArray zeroMac(9, '\0');
    QTest::newRow("network set") << int(LinkRig::NetSet)
                                 << QByteArray::fromHex("c0a8002800000000070007000000000000000000aa000000") << zeroMac;
    QTest::newRow("MAC set") << int(LinkRig::MacSet) << zeroNet << QByteArray::fromHex("0000000000eeaa0000");
    QTest::newRow("network load") << int(LinkRig::NetLoad) << zeroNet << zeroMac;
    QTest::newRow("MAC load") << int(LinkRig::MacLoad) << zeroNet << zeroMac;
}

// With the port closed: nothing written, nothing shown, no window; a set has
// filled its block all the same.
void TestNetworkExchanges::portClosed()
{
    QFETCH(int, button);
    QFETCH(QByteArray, network);
    QFETCH(QByteArray, mac);
    rig->port().Close();
    rig->press(LinkRig::Button(button));
    QVERIFY(rig->calls().isEmpty());
    QVERIFY(rig->seen.isEmpty());
    // A running timer or a pending operation would mean that the session waits for the answer to a
    // frame that was never written.
    QVERIFY(!session().replyTimer().isEnabled());
    QCOMPARE(int(session().pendingOperation()), 0);
    QCOMPARE(bytesOf(rig->link.Network), network);
    QCOMPARE(bytesOf(rig->link.Mac), mac);
}

void TestNetworkExchanges::reads_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("network");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QStringList>("seen");
    const QByteArray zeroNet(24, '\0');
    const QByteArray zeroMac(9, '\0');
    // The edits are refreshed before the message appears, and the comparison of the list holds
    // that order.
    const QStringList loadedNet{"<network>", " Load OK "};
    const QStringList loadedMac{"<mac>", " Load OK "};
    // The limit for a network reply lies at 25 bytes, three leading ones plus 22 of data. With 3 +
    // 21 = 24 the reply is dropped whole: the block stays zero and no message appears.
    QTest::newRow("network, 24 bytes: ignored") << int(LinkRig::NetLoad) << readReply(moduleBytes(21)) << zeroNet
                                                << zeroMac << QStringList{};
    QTest::newRow("network, 25 bytes") << int(LinkRig::NetLoad) << readReply(moduleBytes(22))
                                       << moduleBytes(22) + QByteArray(2, '\0') << zeroMac << loadedNet;
    // Bytes past the 22nd are ignored, so 27 bytes of data give the same block as 22. The last two
    // of the block's 24 bytes are never filled by a read.
    QTest::newRow("network, 30 bytes") << int(LinkRig::NetLoad) << readReply(moduleBytes(27))
                                       << moduleBytes(22) + QByteArray(2, '\0') << zeroMac << loadedNet;
    QTest::newRow("MAC, 9 bytes: ignored") << int(LinkRig::MacLoad) << readReply(moduleBytes(6)) << zeroNet << zeroMac
                                           << QStringList{};
    // For the MAC the limit is 3 + 7 = 10 bytes, and the last two of the 9 bytes in the block stay
    // zero.
    QTest::newRow("MAC, 10 bytes") << int(LinkRig::MacLoad) << readReply(moduleBytes(7)) << zeroNet
                                   << moduleBytes(7) + QByteArray(2, '\0') << loadedMac;
}

// A read writes its request, and at the close takes reply bytes 3.. into its
// block only from a long enough reply; then the edits show the block.
void TestNetworkExchanges::reads()
{
    QFETCH(int, button);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, network);
    QFETCH(QByteArray, mac);
    QFETCH(QStringList, seen);
    const bool isNet = button == LinkRig::NetLoad;
    const QByteArray request = isNet ? kNetRead : kMacRead;
    SCRIPT_OR_SKIP(rig->line->answer(request, reply));

    rig->press(LinkRig::Button(button));
    QCOMPARE(rig->calls(), QList<PortCall>{written(request)});
    QCOMPARE(int(session().pendingOperation()), isNet ? 21 : 23);
    rig->closeWindow();

    QCOMPARE(rig->calls(), QList<PortCall>{written(request)});
    QCOMPARE(bytesOf(rig->link.Network), network);
    QCOMPARE(bytesOf(rig->link.Mac), mac);
    QCOMPARE(rig->seen, seen);
    const bool shown = !seen.isEmpty();
    // Both replies start their data with 0x10, which the IP edit shows as 16 and the MAC edit as
    // 10. Without an accepted reply, and in the group that was not read, the initial texts must
    // still be there.
    QCOMPARE(rig->panel.text(setting("network.ip1")), shown && isNet ? "16" : "192");
    QCOMPARE(rig->panel.text(setting("mac.octet1")), shown && !isNet ? "10" : "00");
}

// The bytes a set does not write go back as the module gave them.
void TestNetworkExchanges::setAfterReadSendsModuleBytesBack()
{
    SCRIPT_OR_SKIP(rig->line->answer(kNetRead, readReply(moduleBytes(22))));
    SCRIPT_OR_SKIP(rig->line->answer(kNetSet, kAck));
    rig->press(LinkRig::NetLoad);
    rig->closeWindow();
    rig->press(LinkRig::NetSet);

    QByteArray data = moduleBytes(22) + QByteArray(2, '\0');
    // The set overwrites the two words at 8..11 and the marker at 20. The four octets are
    // rewritten as well, but with the values just displayed, so they do not change.
    data.replace(8, 4, QByteArray::fromHex("07000700"));
    data[20] = char(0xAA);
    // Here the data adds up to 629, which is 0x275, so the frame must end in 0x75.
    unsigned sum = 0;
    for (char b : data)
        sum += quint8(b);
    QCOMPARE(rig->calls().last(), written(kNetSet + data + char(sum & 0xFF)));
    QCOMPARE(rig->calls().last().bytes.mid(3, 4), QByteArray::fromHex("10111213")); // shown, then converted back
}

void TestNetworkExchanges::valueRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("frameOffset");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("shownAfterRead");
    // The offset counts from the start of the frame: three header bytes, then the octet's index.
    // IP 1 is therefore at 3 and MAC octet 6 at 3 + 5 = 8. The text read back shows the byte that
    // was sent, so 300 returns as 44.
    QTest::newRow("IP 1 300") << "network.ip1" << "300" << 3 << 0x2C << "44";
    QTest::newRow("MAC A6 ee") << "mac.octet6" << "ee" << 8 << 0xEE << "EE";
}

// A value goes out as its byte and comes back from a module that stored it in
// the form the edit shows.
void TestNetworkExchanges::valueRoundTrip()
{
    QFETCH(QString, key);
    const korva::FieldId edit = setting(key);
    QFETCH(QString, typed);
    QFETCH(int, frameOffset);
    QFETCH(int, sent);
    QFETCH(QString, shownAfterRead);
    const bool isNet = key.startsWith("network.");
    const QByteArray setPrefix = isNet ? kNetSet : kMacSet;
    SCRIPT_OR_SKIP(rig->line->answer(setPrefix, kAck));
    rig->panel.type(edit, typed);

    rig->press(isNet ? LinkRig::NetSet : LinkRig::MacSet);
    const QByteArray frame = rig->calls().last().bytes;
    QCOMPARE(quint8(frame.at(frameOffset)), sent);
    rig->closeWindow();

    // The module stores the block and answers a read with it.
    const QByteArray stored = frame.mid(3, isNet ? 22 : 7);
    SCRIPT_OR_SKIP(rig->line->answer(isNet ? kNetRead : kMacRead, readReply(stored)));
    // Wipes the typed text, so that a match at the end can come only from the reply and not from
    // what was left in the edit.
    rig->panel.setText(edit, "?");
    rig->press(isNet ? LinkRig::NetLoad : LinkRig::MacLoad);
    rig->closeWindow();
    QCOMPARE(rig->panel.text(edit), shownAfterRead);
}

// The block tests need no line and run once, the exchanges run on the lines that runOnEveryLine
// supplies. The application object comes first because asynchronous answers need an event loop.
// Joining the results with | lets the second run happen even when the first failed, and either
// failure makes the exit code non-zero.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestNetworkBlocks blocks;
    const int status = QTest::qExec(&blocks, argc, argv);
    return status | runOnEveryLine<TestNetworkExchanges>(argc, argv);
}

#include "tst_network_config.moc"

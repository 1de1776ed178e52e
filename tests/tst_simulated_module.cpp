// The simulated module driven in-process: each command's answer and what it
// stores, the framed commands' sum check, read replies, fault modes and the
// payload time-out.
#include "fault_arguments.h"
#include "simulated_module.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

using korva::FaultOptions;
using korva::SimulatedModule;

namespace {

// Takes ints so that values above 0x7F, such as 0xAA, can be listed without a cast; the conversion
// to char keeps the bit pattern.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Copies count bytes starting at from, without a bounds check: from + count must not exceed N. As
// count defaults to the whole block, a call with a from above 0 has to give the count too.
template <std::size_t N>
QByteArray bytesOf(const std::array<quint8, N> &block, std::size_t from = 0, std::size_t count = N)
{
    return QByteArray(reinterpret_cast<const char *>(block.data() + from), static_cast<qsizetype>(count));
}

// A record of n bytes counting up from start, so that each byte's place shows.
QByteArray pattern(qsizetype n, int start)
{
    // The mask lets the count wrap from 0xFF to 0, so a long record or a high start still gives
    // one byte per place.
    QByteArray out;
    for (qsizetype i = 0; i < n; ++i)
        out.append(static_cast<char>((start + i) & 0xFF));
    return out;
}

// Builds a framed command: 0x02, the data length, the code, the data and a sum. The sum is taken
// modulo 256 over the data alone, not the three header bytes, so data EE AA adds up to 0x198 and
// is sent as 0x98. The length is a single byte, which limits the data to 255 bytes. A sumAdjust
// other than 0 spoils the sum on purpose.
QByteArray frame(quint8 code, const QByteArray &data, int sumAdjust = 0)
{
    quint8 sum = 0;
    for (const char c : data)
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    QByteArray out = bytes({0x02, static_cast<int>(data.size()), code});
    out.append(data);
    out.append(static_cast<char>(static_cast<quint8>(sum + sumAdjust)));
    return out;
}

// The four bytes are read as a little-endian integer first and their bits then copied into a
// float, so the result does not depend on the host's byte order or on the offset's alignment.
float floatAt(const korva::SettingsImage &image, std::size_t offset)
{
    const quint32 raw = qFromLittleEndian<quint32>(image.data() + offset);
    float value = 0;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// Bytes received in one piece, and whether the module answers them.
struct Step {
    QByteArray bytes;
    bool answered;
};

// Joins the bytes of all output signals and so hides how many signals there were; tests that care
// about that check the spy's count as well.
QByteArray allOutput(const QSignalSpy &spy)
{
    QByteArray out;
    for (const QList<QVariant> &call : spy)
        out.append(call.at(0).toByteArray());
    return out;
}

} // namespace

// Lets QTest carry these types in data columns. The macro specialises a template of the global
// namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(FaultOptions)
Q_DECLARE_METATYPE(Step)

class TestSimulatedModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs the slots in the order declared here. A slot whose name ends in _data is not a
    // test but fills the rows for its namesake, which then runs once per row.
    void loadAllAnswersTheImage();
    void factoryImageIsBelievable();
    void setCommandsStoreTheirRecord_data();
    void setCommandsStoreTheirRecord();
    void emptySerialNumberKeepsTheModules_data();
    void emptySerialNumberKeepsTheModules();
    void payloadMayArriveInPieces();
    void payloadInPiecesIsLoggedAtALineRate_data();
    void payloadInPiecesIsLoggedAtALineRate();
    void channelNumberOutOfRangeIsDropped();
    void clockSetKeepsTheTime();
    void framedCommands_data();
    void framedCommands();
    void readRequestsAnswerHeaderAndBlock_data();
    void readRequestsAnswerHeaderAndBlock();
    void networkSetThenReadGivesTheSameBytes();
    void strayBytesAreIgnored();
    void logsEveryExchangeInHex();

    void faultModesLeaveCommandsUnanswered_data();
    void faultModesLeaveCommandsUnanswered();
    void forgottenSectionIsAnsweredButNotKept();
    void shortLoadAnswersFewerBytes();
    void delayedAnswerComesLater();
    void randomAnswersAreRandomButRepeatable();
    void vanishSendsHalfThenLeaves();
    void stoppedPayloadIsGivenUp();
};

// Load-all is a single byte without payload, so the module is idle again as soon as it has
// answered. The 464 bytes hold the system record (36), four channel records (4 x 96 = 384), the
// aux record (40, from byte 420) and four more bytes at the end.
void TestSimulatedModule::loadAllAnswersTheImage()
{
    SimulatedModule module;
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({0x23}));
    QCOMPARE(allOutput(out), bytesOf(module.image()));
    QCOMPARE(allOutput(out).size(), 464);
    QCOMPARE(module.commandCount(), 1);
    QVERIFY(module.isIdle());
}

void TestSimulatedModule::factoryImageIsBelievable()
{
    // Works on the static factory blocks alone, so no module is built and no command is sent.
    const korva::SettingsImage image = SimulatedModule::factoryImage();
    // Serial number and slave number.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.data())), QByteArray("21070415"));
    QVERIFY(image[10] >= 1);
    QCOMPARE(image[32], korva::RecordMarker);
    // Channels are numbered from 1, as in the channel set command, and channelOffset takes that
    // number: channel 1 starts at byte 36, right behind the system record.
    for (std::size_t channel = 1; channel <= korva::kChannelCount; ++channel) {
        const std::size_t base = korva::channelOffset(channel);
        const QByteArray name(reinterpret_cast<const char *>(image.data() + base));
        // The name is read up to its zero byte, so at most nine characters means the terminator is
        // found by the tenth byte.
        QVERIFY2(!name.isEmpty() && name.size() <= 9, name.constData());
        QVERIFY(image[base + 13] <= 6); // an engineering unit of the list
        QCOMPARE(image[base + 92], korva::RecordMarker);
        // The offsets are relative to the channel's record. On a failure the message gives the
        // offset, as the value alone would not tell which field was wrong.
        for (const std::size_t offset : {20u, 24u, 28u, 32u, 36u, 40u, 48u, 52u, 56u, 60u, 68u, 72u, 76u, 80u}) {
            const float value = floatAt(image, base + offset);
            QVERIFY2(std::isfinite(value) && value >= 0.0f && value < 1.0e4f, qPrintable(QString::number(offset)));
        }
        // Each danger level lies above its alert level.
        for (std::size_t step = 0; step < 3; ++step)
            QVERIFY(floatAt(image, base + 20 + 4 * step) > floatAt(image, base + 32 + 4 * step));
    }
    QVERIFY(image[korva::kAuxOffset + 0] >= 1 && image[korva::kAuxOffset + 0] <= 8);
    QVERIFY(image[korva::kAuxOffset + 38] >= 1 && image[korva::kAuxOffset + 38] <= 5);
    // The marker closes the 40-byte aux record, at its last byte.
    QCOMPARE(image[korva::kAuxOffset + 39], korva::RecordMarker);

    const SimulatedModule::NetworkBlock network = SimulatedModule::factoryNetworkBlock();
    QCOMPARE(bytesOf(network, 0, 4), bytes({192, 168, 0, 40}));
    // In these two blocks the marker is not the last byte that a set command carries: a network
    // set has 24 data bytes and a MAC set 9, with the marker at 20 and 6.
    QCOMPARE(network[20], korva::RecordMarker);
    const SimulatedModule::MacBlock mac = SimulatedModule::factoryMacBlock();
    QCOMPARE(mac[6], korva::RecordMarker);
}

// Channel n starts at 36 + 96 x (n - 1), so channel 3 is at 228 and channel 4 at 324, and the aux
// record follows at 420. The prefix is the channel number, which the channel set alone sends ahead
// of its record; size and offset leave it out.
void TestSimulatedModule::setCommandsStoreTheirRecord_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");

    QTest::newRow("channel 1") << 0x24 << bytes({1}) << 96 << 36;
    QTest::newRow("channel 3") << 0x24 << bytes({3}) << 96 << 228;
    QTest::newRow("channel 4") << 0x24 << bytes({4}) << 96 << 324;
    QTest::newRow("system") << 0x25 << QByteArray() << 36 << 0;
    QTest::newRow("aux") << 0x26 << QByteArray() << 40 << 420;
}

// A set command takes two steps: the command byte is acknowledged at once, and the module then
// waits for the payload, which it stores without a second answer.
void TestSimulatedModule::setCommandsStoreTheirRecord()
{
    QFETCH(int, command);
    QFETCH(QByteArray, prefix);
    QFETCH(int, size);
    QFETCH(int, offset);

    SimulatedModule module;
    // A copy taken by value, so that it still shows the old settings after the module has stored
    // the record.
    const korva::SettingsImage before = module.image();
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({command}));
    QCOMPARE(allOutput(out), bytes({SimulatedModule::Ack}));
    QVERIFY(!module.isIdle());

    // Starting at 0x40 keeps the first byte from being 0, which in a system record would mean an
    // empty serial number and leave the old one in place.
    const QByteArray record = pattern(size, 0x40);
    module.receive(prefix + record);
    QVERIFY(module.isIdle());
    QCOMPARE(out.count(), 1); // the payload itself is not answered

    const QByteArray after = bytesOf(module.image());
    // The image is cut into three parts, the record and what lies before and behind it, so a
    // record stored a few bytes off shows up as well.
    QCOMPARE(after.mid(offset, size), record);
    // Nothing else changed.
    QCOMPARE(after.left(offset), bytesOf(before).left(offset));
    QCOMPARE(after.mid(offset + size), bytesOf(before).mid(offset + size));

    // A load-all now shows the stored record.
    module.receive(bytes({0x23}));
    QCOMPARE(out.last().at(0).toByteArray().mid(offset, size), record);
}

// A system set whose serial number is empty (byte 0 is 0, as the window sends
// it while "SN:" is locked) leaves the module's serial number; the rest of
// the record is stored. --store-empty-serial stores it as it comes.
void TestSimulatedModule::emptySerialNumberKeepsTheModules_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("kept");
    QTest::newRow("kept") << QString() << true;
    QTest::newRow("--store-empty-serial") << QStringLiteral("store-empty-serial") << false;
}

// The same record goes to a module with and without the option, and only the ten bytes of the
// serial number may differ between the two outcomes.
void TestSimulatedModule::emptySerialNumberKeepsTheModules()
{
    QFETCH(QString, option);
    QFETCH(bool, kept);
    FaultOptions options;
    QString error;
    if (!option.isEmpty())
        QVERIFY2(korva::applyFaultArgument(options, option, QString(), error), qPrintable(error));
    SimulatedModule module(options);
    const QByteArray serial = bytesOf(module.image(), 0, 10);
    // The check needs a serial number to lose: with an empty one in the module, keeping it and
    // clearing it would look much the same.
    QVERIFY(serial.at(0) != 0);

    QByteArray record = pattern(36, 0x40);
    // Just the first byte is cleared, the next nine stay 0x41 to 0x49. When the serial number is
    // kept, these must be dropped too, so the whole field counts as empty on account of byte 0.
    record[0] = 0;
    module.receive(bytes({0x25}));
    module.receive(record);
    QVERIFY(module.isIdle());
    const QByteArray after = bytesOf(module.image(), 0, 36);
    // The slave number at byte 10 lies outside the field and is stored in both rows.
    QCOMPARE(after.left(10), kept ? serial : record.left(10));
    QCOMPARE(after.mid(10), record.mid(10));
}

void TestSimulatedModule::payloadMayArriveInPieces()
{
    SimulatedModule module;
    QSignalSpy out(&module, &SimulatedModule::output);
    const QByteArray record = pattern(96, 7);
    // The command, the channel number and part of the record in one piece,
    // the rest one byte at a time, then the next command in the same piece
    // as the last payload byte.
    module.receive(bytes({0x24, 2}) + record.left(50));
    // Sends record bytes 50 to 94 singly and leaves byte 95 for the next call, where the load-all
    // command follows it directly.
    for (qsizetype i = 50; i < 95; ++i)
        module.receive(record.mid(i, 1));
    module.receive(record.right(1) + bytes({0x23}));
    // One answer is the acknowledgement, the other the image. Channel 2 starts at 36 + 96 = 132,
    // and finding the record there shows that it was stored before the next command was handled.
    QCOMPARE(out.count(), 2);
    QCOMPARE(out.at(1).at(0).toByteArray().mid(132, 96), record);
}

// Told the line's rate, the module logs a payload or frame whose bytes came
// over longer than they take on the line; one that comes in one piece passes.
void TestSimulatedModule::payloadInPiecesIsLoggedAtALineRate_data()
{
    QTest::addColumn<QByteArray>("command"); // the command and its payload or frame
    QTest::addColumn<int>("split");          // where the bytes stop for a while; -1: one piece
    QTest::addColumn<QString>("logged");     // what the log says of the pieces; empty: nothing

    // The log counts 97 bytes for this payload, the channel number and the record without the
    // command byte. For a frame it counts everything: 3 header bytes, 24 of data and the sum make
    // 28.
    const QByteArray channel = bytes({0x24, 3}) + pattern(96, 5);
    const QByteArray network = frame(0x81, pattern(24, 9));
    QTest::newRow("payload in one piece") << channel << -1 << QString();
    // The split lies inside the record here, and inside the frame's data in the last row, so the
    // module is already waiting for the rest when the pause begins.
    QTest::newRow("payload in two pieces")
        << channel << 40 << QStringLiteral("   the channel set payload came in pieces: 97 bytes over ");
    QTest::newRow("frame in one piece") << network << -1 << QString();
    QTest::newRow("frame in two pieces")
        << network << 10 << QStringLiteral("   the network set frame came in pieces: 28 bytes over ");
}

void TestSimulatedModule::payloadInPiecesIsLoggedAtALineRate()
{
    QFETCH(QByteArray, command);
    QFETCH(int, split);
    // A byte takes ten bits on the line, and 10 / 4000000 s is 2.5 us. This has to match the rate
    // given to setLineRate below.
    QFETCH(QString, logged);
    // The fastest rate: 2.5 us a byte, a fraction of a millisecond for the lot.
    constexpr qint64 kByteNs = 2500;
    SimulatedModule module;
    module.setLineRate(4000000);
    QSignalSpy log(&module, &SimulatedModule::logged);
    if (split < 0) {
        module.receive(command);
    } else {
        module.receive(command.left(split));
        // The pause is twice the line time of the whole command, 2 x 98 x 2500 ns = 490 us for the
        // channel set, so the pieces are too far apart however fast the rest runs.
        QElapsedTimer pause;
        pause.start();
        // Longer than all the bytes take on the line.
        QTRY_VERIFY(pause.nsecsElapsed() > 2 * command.size() * kByteNs);
        module.receive(command.mid(split));
    }
    QVERIFY(module.isIdle());
    QStringList lines;
    // Cuts off what stands before the first "] " of a line, so that startsWith below compares the
    // message itself.
    for (const QList<QVariant> &line : std::as_const(log))
        lines += line.at(0).toString().section(QLatin1String("] "), 1);
    // Arriving in pieces is logged but is no reason to refuse: the data must be stored exactly
    // once in each row.
    QVERIFY2(lines.filter(QStringLiteral("stored")).size() == 1, qPrintable(lines.join(u'\n')));
    const QStringList pieces = lines.filter(QStringLiteral("in pieces"));
    if (logged.isEmpty()) {
        QCOMPARE(pieces, QStringList());
    } else {
        QCOMPARE(pieces.size(), 1);
        // Just the start is compared, because the measured time that follows differs from run to
        // run.
        QVERIFY2(pieces.first().startsWith(logged), qPrintable(pieces.first()));
    }
}

// The record of a wrong channel number must still be taken off the input. It counts from 1 to 96
// and so contains 0x23 to 0x26 and 0x40, which would be read as commands if the module went back
// to waiting too early. Both sides of the range 1 to 4 are tried.
void TestSimulatedModule::channelNumberOutOfRangeIsDropped()
{
    SimulatedModule module;
    const korva::SettingsImage before = module.image();
    module.receive(bytes({0x24, 5}) + pattern(96, 1));
    QVERIFY(module.isIdle());
    QCOMPARE(bytesOf(module.image()), bytesOf(before));
    module.receive(bytes({0x24, 0}) + pattern(96, 1));
    QCOMPARE(bytesOf(module.image()), bytesOf(before));
}

void TestSimulatedModule::clockSetKeepsTheTime()
{
    SimulatedModule module;
    QVERIFY(module.clockPayload().isEmpty());
    QVERIFY(!module.clockTime().isValid());
    QSignalSpy out(&module, &SimulatedModule::output);
    // One decimal digit per byte, two each for year, month, day, hour, minute and second: 2 4 is
    // 2024, 0 3 March, and 1 4 the hour 14. The closing 0xAA is no part of the time but is kept in
    // clockPayload.
    const QByteArray payload = bytes({2, 4, 0, 3, 0, 5, 1, 4, 0, 7, 0, 9, 0xAA});
    module.receive(bytes({0x40}) + payload);
    QCOMPARE(allOutput(out), bytes({SimulatedModule::Ack}));
    QCOMPARE(module.clockPayload(), payload);
    QCOMPARE(module.clockTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
}

// Both blocks are listed in every row, so a set that lands in the wrong block is noticed, and a
// refused frame must leave both at the factory's values.
void TestSimulatedModule::framedCommands_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QByteArray>("network");
    QTest::addColumn<QByteArray>("mac");

    const QByteArray factoryNetwork = bytesOf(SimulatedModule::factoryNetworkBlock());
    const QByteArray factoryMac = bytesOf(SimulatedModule::factoryMacBlock());
    // The window's first network set, byte for byte.
    const QByteArray firstNetworkSet = QByteArray::fromHex(
        "021881C0A8002800000000070007000000000000000000AA00000048");
    const QByteArray firstNetwork = firstNetworkSet.mid(3, 24);
    // Of the nine data bytes just EE and AA are not 0, and their sum 0x198 gives the last byte,
    // 0x98.
    const QByteArray firstMacSet = QByteArray::fromHex("02099100000000" "00EEAA000098");
    const QByteArray newNetwork = pattern(24, 0x90);
    const QByteArray newMac = pattern(9, 0x30);

    QTest::newRow("network set") << firstNetworkSet << int(SimulatedModule::Ack) << firstNetwork << factoryMac;
    QTest::newRow("MAC set") << firstMacSet << int(SimulatedModule::Ack) << factoryNetwork << firstMacSet.mid(3, 9);
    QTest::newRow("network, sum off by one") << frame(0x81, newNetwork, 1) << int(SimulatedModule::Nak)
                                             << factoryNetwork << factoryMac;
    QTest::newRow("MAC, sum off by 0x80") << frame(0x91, newMac, 0x80) << int(SimulatedModule::Nak) << factoryNetwork
                                          << factoryMac;
    // Length and sum are right for the data sent, but the code calls for 24 bytes and 9 come, so
    // the refusal rests on the length alone.
    QTest::newRow("network code, MAC length") << frame(0x81, newMac) << int(SimulatedModule::Nak) << factoryNetwork
                                              << factoryMac;
    QTest::newRow("unknown code") << frame(0x55, newMac) << int(SimulatedModule::Nak) << factoryNetwork << factoryMac;
}

// A refused frame is answered with a single byte too, counts as a command and leaves the module
// idle.
void TestSimulatedModule::framedCommands()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, reply);
    QFETCH(QByteArray, network);
    QFETCH(QByteArray, mac);

    SimulatedModule module;
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(sent);
    QCOMPARE(allOutput(out), bytes({reply}));
    QCOMPARE(bytesOf(module.networkBlock()), network);
    QCOMPARE(bytesOf(module.macBlock()), mac);
    QVERIFY(module.isIdle());
    QCOMPARE(module.commandCount(), 1);
}

// A read answers 0x06, the byte count, the code and the data, with no sum behind it. It gives back
// fewer bytes than a set carries: 22 of 24 for the network block and 7 of 9 for the MAC block.
void TestSimulatedModule::readRequestsAnswerHeaderAndBlock_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray network = bytesOf(SimulatedModule::factoryNetworkBlock());
    const QByteArray mac = bytesOf(SimulatedModule::factoryMacBlock());
    QTest::newRow("network") << 0x81 << bytes({0x06, 22, 0x81}) + network.left(22);
    QTest::newRow("MAC") << 0x91 << bytes({0x06, 7, 0x91}) + mac.left(7);
}

void TestSimulatedModule::readRequestsAnswerHeaderAndBlock()
{
    QFETCH(int, code);
    QFETCH(QByteArray, expected);

    SimulatedModule module;
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({0x06, code}));
    QCOMPARE(allOutput(out), expected);
}

void TestSimulatedModule::networkSetThenReadGivesTheSameBytes()
{
    SimulatedModule module;
    QSignalSpy out(&module, &SimulatedModule::output);
    const QByteArray block = pattern(24, 0xC0);
    // The frame's length byte tells where it ends, so the 0x06 behind the sum starts a new command
    // although both come in one piece.
    module.receive(frame(0x81, block) + bytes({0x06, 0x81}));
    QCOMPARE(out.count(), 2);
    const QByteArray reply = out.at(1).at(0).toByteArray();
    // Three header bytes and 22 of data; the last two bytes of the block that was set do not come
    // back.
    QCOMPARE(reply.size(), 25);
    QCOMPARE(reply.mid(3), block.left(22));
}

// Bytes that start no command are skipped one at a time, without an answer and without being
// counted, so the 0x23 behind them is still recognised.
void TestSimulatedModule::strayBytesAreIgnored()
{
    SimulatedModule module;
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({0x00, 0xFF, 0x41, 0x23}));
    QCOMPARE(out.count(), 1);
    QCOMPARE(out.at(0).at(0).toByteArray().size(), 464);
    QCOMPARE(module.commandCount(), 1);
}

void TestSimulatedModule::logsEveryExchangeInHex()
{
    SimulatedModule module;
    QSignalSpy log(&module, &SimulatedModule::logged);
    module.receive(bytes({0x06, 0x91}));
    QStringList lines;
    for (const QList<QVariant> &call : log)
        lines << call.at(0).toString();
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QLatin1String("<- 06 91")), qPrintable(all));
    // The answer is logged whole, header included: 06, the count 07, the code 91, six address
    // bytes and the marker AA.
    QVERIFY2(all.contains(QLatin1String("-> 06 07 91 00 1A 2B 3C 4D EE AA")), qPrintable(all));
}

// Which commands a fault mode leaves unanswered. The bytes of each step are
// received in one piece; an unanswered command takes no payload, changes
// nothing and leaves the module waiting for the next command.
void TestSimulatedModule::faultModesLeaveCommandsUnanswered_data()
{
    QTest::addColumn<FaultOptions>("options");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("commands");
    QTest::addColumn<bool>("settingsKept");

    FaultOptions silent;
    silent.silent = true;
    QList<Step> all;
    // No payload follows these commands. A module that waited for one all the same would not be
    // idle after the step and would swallow the next command.
    for (const int command : {0x23, 0x24, 0x25, 0x26, 0x40})
        all << Step{bytes({command}), false};
    all << Step{bytes({0x06, 0x81}), false} << Step{frame(0x91, pattern(9, 1)), false};
    // Unanswered commands are counted like answered ones: five single bytes, a read and a MAC set
    // make 7.
    QTest::newRow("silent") << silent << all << 7 << true;

    FaultOptions limit;
    limit.answerLimit = 2;
    // The first two commands use up the limit; the other two stay unanswered but still raise the
    // count to 4.
    QTest::newRow("answer limit")
        << limit
        << QList<Step>{{bytes({0x23}), true}, {bytes({0x06, 0x91}), true}, {bytes({0x23}), false},
                       {bytes({0x06, 0x81}), false}}
        << 4 << true;

    FaultOptions ignoredSet;
    ignoredSet.ignoredCommand = 0x24;
    // The system payload is a step of its own that gets no answer. It runs from 0 to 35 and so
    // ends in 0x23, which would bring an unexpected answer if the module took it for a load-all.
    // The settings are not kept, as this record is stored.
    QTest::newRow("ignored set")
        << ignoredSet
        << QList<Step>{{bytes({0x24}), false}, {bytes({0x25}), true}, {pattern(36, 0), false}, {bytes({0x23}), true}}
        << 3 << false;

    // A framed command's code matches too.
    FaultOptions ignoredFrame;
    // The code is the second byte of a read request and the third of a set frame; both forms have
    // to match.
    ignoredFrame.ignoredCommand = 0x91;
    QTest::newRow("ignored framed")
        << ignoredFrame
        << QList<Step>{{bytes({0x06, 0x91}), false}, {frame(0x91, pattern(9, 1)), false}, {bytes({0x06, 0x81}), true}}
        << 3 << true;
}

void TestSimulatedModule::faultModesLeaveCommandsUnanswered()
{
    QFETCH(FaultOptions, options);
    QFETCH(QList<Step>, steps);
    QFETCH(int, commands);
    QFETCH(bool, settingsKept);
    SimulatedModule module(options);
    QSignalSpy out(&module, &SimulatedModule::output);
    const korva::SettingsImage before = module.image();
    for (const Step &step : steps) {
        const qsizetype answers = out.count();
        module.receive(step.bytes);
        // Compares the number of answers before and after the step, so a second answer to one
        // command fails as well as a missing one.
        QCOMPARE(out.count(), answers + (step.answered ? 1 : 0));
        if (!step.answered)
            QVERIFY(module.isIdle());
        else if (step.bytes.size() == 1 && step.bytes.at(0) >= 0x24 && step.bytes.at(0) <= 0x26)
            QCOMPARE(out.last().at(0).toByteArray(), bytes({SimulatedModule::Ack}));
    }
    QCOMPARE(module.commandCount(), commands);
    // The MAC block is compared along with the image because two of the rows send a MAC set that
    // must not be carried out.
    if (settingsKept) {
        QCOMPARE(bytesOf(module.macBlock()), bytesOf(SimulatedModule::factoryMacBlock()));
        QCOMPARE(bytesOf(module.image()), bytesOf(before));
    }
}

// Answered like any set, payload taken, nothing kept; other sections are kept.
void TestSimulatedModule::forgottenSectionIsAnsweredButNotKept()
{
    FaultOptions options;
    options.forgottenCommand = 0x26;
    SimulatedModule module(options);
    const korva::SettingsImage before = module.image();
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({0x26}));
    QCOMPARE(allOutput(out), bytes({SimulatedModule::Ack}));
    module.receive(pattern(40, 7));
    QVERIFY(module.isIdle());
    // The acknowledgement and the idle state look just like a successful set; the image alone
    // shows that the record was dropped.
    QVERIFY(module.image() == before);

    module.receive(bytes({0x25}));
    module.receive(pattern(36, 3));
    QVERIFY(module.isIdle());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(module.image().data()), 36), pattern(36, 3));
}

void TestSimulatedModule::shortLoadAnswersFewerBytes()
{
    FaultOptions options;
    options.shortLoadBytes = 100;
    SimulatedModule module(options);
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({0x23}));
    // The answer is the plain start of the image, with nothing added to make up the length.
    QCOMPARE(allOutput(out), bytesOf(module.image()).left(100));
}

void TestSimulatedModule::delayedAnswerComesLater()
{
    FaultOptions options;
    options.replyDelayMs = 300;
    SimulatedModule module(options);
    QSignalSpy out(&module, &SimulatedModule::output);
    module.receive(bytes({0x24}));
    // The answer must not be sent from within receive. It needs the event loop, which out.wait
    // runs until the signal comes; 5000 ms is the upper limit, not the time it takes.
    QCOMPARE(out.count(), 0);
    QVERIFY(out.wait(5000));
    QCOMPARE(allOutput(out), bytes({SimulatedModule::Ack}));
    // The payload is still taken after the late answer.
    const QByteArray record = pattern(96, 3);
    module.receive(bytes({1}) + record);
    // Channel 1's record starts at byte 36.
    QCOMPARE(bytesOf(module.image()).mid(36, 96), record);
}

// Two modules with the same seed get the same commands, a load-all and a network read in one
// piece. Their answers must be alike byte for byte, so that a run can be repeated.
void TestSimulatedModule::randomAnswersAreRandomButRepeatable()
{
    FaultOptions options;
    options.randomReplies = true;
    options.randomSeed = 42;
    SimulatedModule first(options);
    SimulatedModule second(options);
    QSignalSpy out1(&first, &SimulatedModule::output);
    QSignalSpy out2(&second, &SimulatedModule::output);
    first.receive(bytes({0x23, 0x06, 0x81}));
    second.receive(bytes({0x23, 0x06, 0x81}));
    QCOMPARE(out1.count(), 2);
    // Only the contents are random: both answers keep their proper lengths, 464 bytes and 3 + 22 =
    // 25.
    QCOMPARE(out1.at(0).at(0).toByteArray().size(), 464);
    QCOMPARE(out1.at(1).at(0).toByteArray().size(), 25);
    QVERIFY(out1.at(0).at(0).toByteArray() != bytesOf(first.image()));
    QCOMPARE(allOutput(out1), allOutput(out2));
}

// The count includes the command at which the module leaves: with 2, the first is answered in full
// and the second gets half its answer, 232 of 464 bytes, followed by the vanished signal. What is
// received later is ignored.
void TestSimulatedModule::vanishSendsHalfThenLeaves()
{
    FaultOptions options;
    options.vanishAtCommand = 2;
    SimulatedModule module(options);
    QSignalSpy out(&module, &SimulatedModule::output);
    QSignalSpy gone(&module, &SimulatedModule::vanished);
    module.receive(bytes({0x06, 0x91}));
    QCOMPARE(out.count(), 1);
    QCOMPARE(gone.count(), 0);
    module.receive(bytes({0x23}));
    QCOMPARE(gone.count(), 1);
    QCOMPARE(out.count(), 2);
    QCOMPARE(out.at(1).at(0).toByteArray(), bytesOf(module.image()).left(232));
    QVERIFY(module.hasVanished());
    module.receive(bytes({0x23}));
    QCOMPARE(out.count(), 2);
}

void TestSimulatedModule::stoppedPayloadIsGivenUp()
{
    FaultOptions options;
    options.payloadTimeoutMs = 50;
    SimulatedModule module(options);
    const korva::SettingsImage before = module.image();
    QSignalSpy out(&module, &SimulatedModule::output);
    // Ten of the 96 record bytes, starting with 0x23. While the payload is open these are data, so
    // they must not be answered as commands.
    module.receive(bytes({0x24, 1}) + pattern(10, 0x23));
    QVERIFY(!module.isIdle());
    // The time-out fires from the event loop, which this macro keeps running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(module.isIdle(), 5000);
    QCOMPARE(bytesOf(module.image()), bytesOf(before));
    // Back to waiting for a command: 0x23 is a load-all again, not payload.
    module.receive(bytes({0x23}));
    // The acknowledgement of the channel set and the load-all; giving up the payload sends
    // nothing.
    QCOMPARE(out.count(), 2);
    QCOMPARE(out.at(1).at(0).toByteArray(), bytesOf(before));

    // A frame that stops is given up the same way.
    module.receive(bytes({0x02, 24, 0x81, 1, 2, 3}));
    // The frame announced 24 data bytes and three came. It is dropped without a refusal, as the
    // count rises from 2 to 3 by the MAC read alone.
    QTRY_VERIFY_WITH_TIMEOUT(module.isIdle(), 5000);
    module.receive(bytes({0x06, 0x91}));
    QCOMPARE(out.count(), 3);
}

// No window is needed, but the delayed answer and the time-outs depend on the application object
// and its event loop that this main sets up.
QTEST_GUILESS_MAIN(TestSimulatedModule)
#include "tst_simulated_module.moc"

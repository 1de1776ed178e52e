// A set's payload on the port: every byte through its own TransmitChar, in
// order, then one Flush that hands the whole payload to the line; nothing
// flushed before the payload is complete, and a refused flush reports no
// success.
#include "error.h"
#include "fake_port.h"
#include "result_message.h"
#include "module_session.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The count-and-fill constructor gives exactly one byte whatever the value, so a zero byte is kept
// rather than read as the end of a string.
QByteArray one(int byte) { return QByteArray(1, static_cast<char>(byte)); }

template<std::size_t N>
QByteArray bytesOf(const std::array<quint8, N> &record)
{
    // The length is passed explicitly because a record may hold zero bytes: numbered<96>(0) starts
    // with one. The bytes are copied, so the result outlives a temporary array.
    return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(N));
}

// Byte i is seed * 31 + i * 7, cut to eight bits. For seed 2 that gives 62, 69, 76 and so on.
// Since 7 and 256 share no factor, no value repeats within a record of up to 256 bytes, so a
// swapped or lost byte shows.
template<std::size_t N>
std::array<quint8, N> numbered(int seed)
{
    std::array<quint8, N> record{};
    for (std::size_t i = 0; i < N; ++i)
        record[i] = static_cast<quint8>(std::size_t(seed) * 31 + i * 7);
    return record;
}

} // namespace

class TestPayloadFlush : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void payloadIsOneFlushInOrder_data();
    void payloadIsOneFlushInOrder();
    void refusedFlushReportsNoSuccess();

private:
    // Issues the set, lets the module's Ack arrive, closes the window by hand.
    void runSet(int kind, int channelIndex);

    // Not owned: the session holds the port through a unique_ptr, and this pointer is good only
    // while m_session lives.
    FakePort *m_port = nullptr;
    std::unique_ptr<korva::ModuleSession> m_session;
    QStringList m_seen;
};

enum Kind { Channel, Aux, System, Clock };

void TestPayloadFlush::init()
{
    m_port = new FakePort;
    m_session = std::make_unique<korva::ModuleSession>(std::unique_ptr<korva::Port>(m_port));
    m_session->setManualTiming(true);
    // A fixed time makes the clock payload predictable; the clock row spells out the same date and
    // time.
    m_session->setTimeSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    m_seen.clear();
    m_session->open();
    for (const int command : {0x24, 0x25, 0x26, 0x40})
        m_port->answer(one(command), one(0x06));
}

void TestPayloadFlush::cleanup()
{
    // Destroying the session destroys the port with it, so m_port is cleared straight after.
    m_session.reset();
    m_port = nullptr;
}

void TestPayloadFlush::runSet(int kind, int channelIndex)
{
    korva::ModuleRequest *request = nullptr;
    switch (kind) {
    case Channel: request = m_session->sendChannel(channelIndex, numbered<96>(channelIndex)); break;
    // The seeds 7 and 9 must match those in the data rows, which build the expected payload
    // separately.
    case Aux: request = m_session->sendAux(numbered<40>(7)); break;
    case System: request = m_session->sendSystem(numbered<36>(9)); break;
    default: request = m_session->syncClock(); break;
    }
    request->whenDone(this, [this](const korva::OperationResult &result) {
        if (const QString text = korva::resultMessage(result); !text.isEmpty())
            m_seen << text;
    });
    QTRY_VERIFY(!m_session->replyBuffer().isEmpty());
    QCOMPARE(m_port->calls.size(), 1); // the command only: nothing transmitted or flushed yet
    m_session->closeReplyWindow();
}

void TestPayloadFlush::payloadIsOneFlushInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("payload");
    for (int c = 0; c < 4; ++c)
        QTest::addRow("channel %d: 97 bytes", c + 1)
            << int(Channel) << c << one(0x24) << one(c + 1) + bytesOf(numbered<96>(c));
    QTest::newRow("AUX: 40 bytes") << int(Aux) << 0 << one(0x26) << bytesOf(numbered<40>(7));
    QTest::newRow("system: 36 bytes") << int(System) << 0 << one(0x25) << bytesOf(numbered<36>(9));
    // Two digits a field, one byte each: 24, 03, 05, 14, 07, 09 become 02 04 00 03 00 05 01 04 00
    // 07 00 09, then the closing aa.
    QTest::newRow("clock: 13 bytes") << int(Clock) << 0 << one(0x40)
                                     << QByteArray::fromHex("020400030005010400070009aa");
}

void TestPayloadFlush::payloadIsOneFlushInOrder()
{
    QFETCH(int, kind);
    QFETCH(int, channelIndex);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, payload);

    runSet(kind, channelIndex);

    // The whole call list is compared, so an extra, missing or early flush fails. The clock row
    // expects 1 + 13 + 1 = 15 calls.
    QCOMPARE(m_port->calls, QList<PortCall>{written(command)} + transmittedEach(payload) + QList<PortCall>{flushed()});
    QCOMPARE(flushesIn(m_port->calls), QList<QByteArray>{payload});
    if (kind == Channel)
        QCOMPARE(flushesIn(m_port->calls).value(0).size(), 97);
    QCOMPARE(m_seen, QStringList{" Send OK "});
}

void TestPayloadFlush::refusedFlushReportsNoSuccess()
{
    m_port->failFlush = true;
    // The payload goes out only after runSet closes the window, so the error comes out of
    // closeReplyWindow.
    QVERIFY_THROWS_EXCEPTION(korva::Error, runSet(Channel, 2));
    QVERIFY(!m_session->isWindowOpen());
    // Every byte was transmitted before the flush was refused; channel index 2 travels as number
    // 3.
    QCOMPARE(transmittedIn(m_port->calls), one(3) + bytesOf(numbered<96>(2)));
    QVERIFY(flushesIn(m_port->calls).isEmpty());
    QVERIFY(m_seen.isEmpty());
}

QTEST_GUILESS_MAIN(TestPayloadFlush)
#include "tst_payload_flush.moc"

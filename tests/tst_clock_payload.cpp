// The clock payload: the digits of the local time "yymmddhhnnss" as values,
// then the record marker.
#include "clock_payload.h"

#include <QTest>

// Compares makeClockPayload() byte for byte with hex written out by hand, for times that need
// leading zeros, the two-digit year 00, midnight and noon.
class TestClockPayload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void payload_data();
    void payload();
};

void TestClockPayload::payload_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QByteArray>("expected");
    // Each digit is a byte holding its value, not its character: year 24 gives 02 04, March 00 03,
    // and 14 hours 01 04; aa closes the thirteen bytes.
    QTest::newRow("14:07:09 on 5 March 2024")
        << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)) << QByteArray::fromHex("020400030005010400070009aa");
    QTest::newRow("23:59:59 on 31 December 1999")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << QByteArray::fromHex("090901020301020305090509aa");
    QTest::newRow("00:00:05 on 1 January 2000: year 00, midnight is hour 00")
        << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 5)) << QByteArray::fromHex("000000010001000000000005aa");
    QTest::newRow("12:30:00 on 9 September 2009: noon stays 12")
        << QDateTime(QDate(2009, 9, 9), QTime(12, 30, 0)) << QByteArray::fromHex("000900090009010203000000aa");
}

void TestClockPayload::payload()
{
    QFETCH(QDateTime, time);
    QFETCH(QByteArray, expected);
    const korva::ClockPayload payload = korva::makeClockPayload(time);
    // The size is passed along because zero digits are zero bytes, which would end a C string
    // early.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(payload.data()), qsizetype(payload.size())), expected);
}

QTEST_GUILESS_MAIN(TestClockPayload)
#include "tst_clock_payload.moc"

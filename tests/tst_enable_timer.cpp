// The Enabled-switched timer: one-shot and periodic expiry, enabling a running
// timer keeps its first expiry, disabling stops it (an expiry already due but
// not yet taken by the event loop included), what remainingTime says, and
// bytes that arrived before the deadline are taken in before it fires.
#include "enable_timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using korva::EnableTimer;

class TestEnableTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsDisabled();
    void oneShotFiresOnceNotBeforeItsInterval();
    void periodicFiresAgainAndStaysEnabled();
    void enablingARunningTimerKeepsItsFirstExpiry();
    void disablingStopsIt();
    void disablingAfterTheDeadlineBeforeDispatchDropsTheExpiry();
    void reEnablingAfterDisableStartsAFullInterval();
    void enablingFromTheTimeoutHandlerStartsAgain();
    void bytesDueWithTheDeadlineAreTakenFirst();
};

void TestEnableTimer::startsDisabled()
{
    EnableTimer timer(200, true);
    QVERIFY(!timer.isEnabled());
    QCOMPARE(timer.interval(), 200);
    QCOMPARE(timer.remainingTime(), -1);
}

void TestEnableTimer::oneShotFiresOnceNotBeforeItsInterval()
{
    EnableTimer timer(30, true);
    QSignalSpy spy(&timer, &EnableTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    timer.setEnabled(true);
    QVERIFY(timer.isEnabled());
    QVERIFY(timer.remainingTime() > 0 && timer.remainingTime() <= 30);
    QVERIFY(spy.wait(5000));
    QVERIFY(clock.nsecsElapsed() >= 30'000'000);
    QVERIFY(!timer.isEnabled());
    QCOMPARE(timer.remainingTime(), -1);
    QVERIFY(!spy.wait(100));
    QCOMPARE(spy.count(), 1);
}

void TestEnableTimer::periodicFiresAgainAndStaysEnabled()
{
    EnableTimer timer(10, false);
    QSignalSpy spy(&timer, &EnableTimer::timeout);
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 3, 5000);
    QVERIFY(timer.isEnabled());
    QVERIFY(timer.remainingTime() >= 0 && timer.remainingTime() <= 10);
    timer.setEnabled(false);
    const qsizetype fired = spy.count();
    QVERIFY(!spy.wait(50));
    QCOMPARE(spy.count(), fired);
}

void TestEnableTimer::enablingARunningTimerKeepsItsFirstExpiry()
{
    EnableTimer timer(300, true);
    QSignalSpy spy(&timer, &EnableTimer::timeout);
    timer.setEnabled(true);
    QTRY_VERIFY(timer.remainingTime() <= 200);
    const int remaining = timer.remainingTime();
    timer.setEnabled(true);
    QVERIFY(timer.isEnabled());
    QVERIFY(timer.remainingTime() <= remaining);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
}

void TestEnableTimer::disablingStopsIt()
{
    EnableTimer timer(20, true);
    QSignalSpy spy(&timer, &EnableTimer::timeout);
    timer.setEnabled(true);
    timer.setEnabled(false);
    QVERIFY(!timer.isEnabled());
    QCOMPARE(timer.remainingTime(), -1);
    QVERIFY(!spy.wait(100));
}

void TestEnableTimer::disablingAfterTheDeadlineBeforeDispatchDropsTheExpiry()
{
    EnableTimer timer(1, true);
    QSignalSpy spy(&timer, &EnableTimer::timeout);
    timer.setEnabled(true);
    QThread::msleep(20); // the deadline passes while the event loop is busy elsewhere
    QCOMPARE(timer.remainingTime(), 0);
    timer.setEnabled(false);
    QVERIFY(!spy.wait(100));
}

void TestEnableTimer::reEnablingAfterDisableStartsAFullInterval()
{
    EnableTimer timer(300, true);
    QSignalSpy spy(&timer, &EnableTimer::timeout);
    timer.setEnabled(true);
    QTRY_VERIFY(timer.remainingTime() <= 200);
    timer.setEnabled(false);
    timer.setEnabled(true);
    QVERIFY(timer.remainingTime() > 200);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
}

void TestEnableTimer::enablingFromTheTimeoutHandlerStartsAgain()
{
    EnableTimer timer(10, true);
    int fired = 0;
    connect(&timer, &EnableTimer::timeout, &timer, [&] {
        QVERIFY(!timer.isEnabled());
        if (++fired < 3)
            timer.setEnabled(true);
    });
    timer.setEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(fired, 3, 5000);
    QVERIFY(!timer.isEnabled());
}

// A busy machine: the event loop sees the deadline and the bytes that
// arrived before it at once. The bytes' handler (registered after the timer)
// still runs first.
void TestEnableTimer::bytesDueWithTheDeadlineAreTakenFirst()
{
#ifdef Q_OS_UNIX
    EnableTimer timer(5, true);
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    QStringList order;
    QSocketNotifier line(fds[0], QSocketNotifier::Read);
    connect(&line, &QSocketNotifier::activated, &line, [&] {
        char byte = 0;
        QCOMPARE(::read(fds[0], &byte, 1), ssize_t(1));
        order << QStringLiteral("bytes");
    });
    connect(&timer, &EnableTimer::timeout, &timer, [&] { order << QStringLiteral("timeout"); });
    timer.setEnabled(true);
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    QThread::msleep(30); // both are due before the event loop runs again
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, (QStringList{QStringLiteral("bytes"), QStringLiteral("timeout")}));
    ::close(fds[0]);
    ::close(fds[1]);
#else
    QSKIP("needs a pipe");
#endif
}

QTEST_GUILESS_MAIN(TestEnableTimer)
#include "tst_enable_timer.moc"

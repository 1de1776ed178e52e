// The real message boxes: caption, icon, text, one OK button and modality for
// both kinds; boxes are built once and shown again; a message that comes
// while a box of its kind is open gets a box of its own; a box survives the
// end of the window it was shown over.
#include "messages.h"
#include "result_message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What a box showed at the moment it was answered. The texts are copied because the same box
// object can be shown again with another text, while the pointer is kept so that a test can tell
// whether two messages used the same object.
struct Seen {
    QMessageBox *box = nullptr;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    bool okButton = false;
    bool modal = false;
};

// Waits (from the event loop the open box runs) for the next box with a text
// not yet seen, records it, runs during() and clicks its OK button.
void answerNextBox(QList<Seen> &seen, std::function<void()> during = {})
{
    // Has to be set up before the call that shows the box: the tests check the list right after
    // ShowMessage or ShowException, so those calls hold the caller until the box is answered, and
    // the click must come from a timer that is already running.
    auto *poll = new QTimer;
    // The list is captured by reference, so it must live until the box has been answered. The
    // function during is captured by copy, because the parameter is gone when the timer fires.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, during] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Pointer and text must both match for a box to be passed over. When the box that said
        // "one" comes back with "two", the pointer matches but the text does not, so it is
        // answered. Two messages that share a box and a list therefore need different texts, or
        // the second would stay open.
        for (const Seen &s : std::as_const(seen))
            if (s.box == box && s.text == box->text())
                return; // still the box answered before
        // Stopped first, because during() may run an event loop in which this timer would fire
        // again. The timer is left to deleteLater because the running lambda belongs to its own
        // connection.
        poll->stop();
        poll->deleteLater();
        Seen s;
        s.box = box;
        s.caption = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        s.buttons = box->buttons().size();
        s.okButton = box->button(QMessageBox::Ok) != nullptr;
        s.modal = box->isModal();
        // Recorded before during() runs, so that a second poll started in there recognises this
        // box as answered and waits for the one opened above it.
        seen.append(s);
        if (during)
            during();
        box->button(QMessageBox::Ok)->click();
    });
    poll->start(5);
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void boxShowsItsMessage_data();
    void boxShowsItsMessage();
    void boxesOfAKindAreBuiltOnce();
    void messageUnderAnOpenBoxGetsItsOwnBox();
    void boxOutlivesTheWindowItWasShownOver();
    void resultTellsItsMessage_data();
    void resultTellsItsMessage();
};

void TestMessages::init()
{
    // Runs before each test function and each data row, so no row depends on a seam that an
    // earlier one left behind.
    setMessageSeam({});
}

void TestMessages::resultTellsItsMessage_data()
{
    using korva::Operation;
    using korva::Outcome;
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Outcome>("outcome");
    // These three flags are handed to resultMessage as its second argument, in this order.
    QTest::addColumn<bool>("sendAllRunning");
    QTest::addColumn<bool>("readBackFollows");
    QTest::addColumn<bool>("ownRead");
    QTest::addColumn<QString>("text");
    const QString ok = QStringLiteral(" Send OK ");
    QTest::newRow("section sent") << Operation::AuxSet << Outcome::Done << false << false << false << ok;
    QTest::newRow("section sent in a send of all") << Operation::ChannelSet << Outcome::Done << true << false << false
                                                   << QString();
    // A section whose read-back follows stays silent about its success, while the clock set in the
    // next row still reports it under the same flag.
    QTest::newRow("section sent, read back next") << Operation::SystemSet << Outcome::Done << false << true << false
                                                  << QString();
    QTest::newRow("clock set, read back next") << Operation::ClockSet << Outcome::Done << false << true << false << ok;
    QTest::newRow("clock set in a send of all") << Operation::ClockSet << Outcome::Done << true << false << false
                                                << QString();
    // Unlike the section and clock rows, a network set reports its success even while a send of
    // all is running.
    QTest::newRow("network set in a send of all") << Operation::NetworkSet << Outcome::Done << true << false << false
                                                  << ok;
    QTest::newRow("load") << Operation::MacLoad << Outcome::Done << false << false << false << " Load OK ";
    QTest::newRow("the window's own read") << Operation::LoadAll << Outcome::Done << false << false << true
                                           << QString();
    // The ownRead flag silences a success, as in the row before, but not a missing answer.
    QTest::newRow("the window's own read, no answer") << Operation::LoadAll << Outcome::NotReady << false << false
                                                      << true << " Not Ready ";
    QTest::newRow("section, port closed") << Operation::ChannelSet << Outcome::PortClosed << false << false << false
                                          << " Com Port Not Connect ";
    // The same outcome gives a text for a channel set and none for a network read, so the
    // operation takes part in the choice as well as the outcome.
    QTest::newRow("network read, port closed") << Operation::NetworkLoad << Outcome::PortClosed << false << false
                                               << false << QString();
    QTest::newRow("load all, short") << Operation::LoadAll << Outcome::ShortReply << false << false << false
                                     << " Incomplete answer from the module: 100 of 464 bytes. Nothing was changed. ";
    QTest::newRow("MAC read, short") << Operation::MacLoad << Outcome::ShortReply << false << false << false
                                     << QString();
    QTest::newRow("replaced") << Operation::ClockSet << Outcome::Replaced << false << false << false << QString();
    QTest::newRow("Dis Con") << Operation::LoadAll << Outcome::Cancelled << false << false << false << QString();
    QTest::newRow("line lost") << Operation::AuxSet << Outcome::Failed << false << false << false << QString();
}

// What the user is told when an operation ends, and when it is held back.
void TestMessages::resultTellsItsMessage()
{
    QFETCH(korva::Operation, operation);
    QFETCH(korva::Outcome, outcome);
    QFETCH(bool, sendAllRunning);
    QFETCH(bool, readBackFollows);
    QFETCH(bool, ownRead);
    QFETCH(QString, text);
    korva::OperationResult result;
    result.operation = operation;
    result.outcome = outcome;
    result.received = 100;
    // The short load-all row gets its "100 of 464 bytes" from these two fields. The other
    // operations get 3, a number that none of their expected texts contains.
    result.expected = operation == korva::Operation::LoadAll ? 464 : 3;
    QCOMPARE(korva::resultMessage(result, {sendAllRunning, readBackFollows, ownRead}), text);
}

void TestMessages::boxShowsItsMessage_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("message") << false << " Send OK " << " Send OK " << int(QMessageBox::NoIcon);
    QTest::newRow("message without stop") << false << "No stop" << "No stop" << int(QMessageBox::NoIcon);
    // An error text is given a full stop when it lacks one: "Cannot open" becomes "Cannot open.",
    // while "Closed." in the next row is not given a second one. Plain messages are shown as
    // given.
    QTest::newRow("error gets a stop") << true << "Cannot open" << "Cannot open." << int(QMessageBox::Critical);
    QTest::newRow("error with stop") << true << "Closed." << "Closed." << int(QMessageBox::Critical);
}

void TestMessages::boxShowsItsMessage()
{
    QFETCH(bool, error);
    QFETCH(QString, given);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QList<Seen> seen;
    answerNextBox(seen);
    error ? ShowException(given) : ShowMessage(given);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].caption, QStringLiteral("KORVA 410"));
    QCOMPARE(seen[0].text, text);
    QCOMPARE(int(seen[0].icon), icon);
    QCOMPARE(seen[0].buttons, 1);
    QVERIFY(seen[0].okButton);
    QVERIFY(seen[0].modal);
    // The pointer is used after the box was answered, which relies on the box being hidden and
    // kept, not destroyed, when it closes.
    QVERIFY(!seen[0].box->isVisible());
}

void TestMessages::boxesOfAKindAreBuiltOnce()
{
    QList<Seen> seen;
    // The three texts differ because answerNextBox passes over a box whose text is already in the
    // list.
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        answerNextBox(seen);
        ShowMessage(text);
    }
    answerNextBox(seen);
    ShowException(QStringLiteral("four"));
    answerNextBox(seen);
    ShowException(QStringLiteral("five"));
    QCOMPARE(seen.size(), 5);
    QCOMPARE(seen[1].box, seen[0].box);
    QCOMPARE(seen[2].box, seen[0].box);
    QCOMPARE(seen[4].box, seen[3].box);
    // The two kinds do not share a box: entries 0 to 2 come from ShowMessage and entries 3 and 4
    // from ShowException.
    QVERIFY(seen[3].box != seen[0].box);
    QCOMPARE(seen[2].text, QStringLiteral("three"));
    QCOMPARE(seen[4].text, QStringLiteral("five."));
    QCOMPARE(int(seen[4].icon), int(QMessageBox::Critical));
}

void TestMessages::messageUnderAnOpenBoxGetsItsOwnBox()
{
    QList<Seen> seen;
    // Runs inside the first box's event loop, after that box was recorded but before its OK button
    // is clicked, so the first box is still open when the second message comes.
    answerNextBox(seen, [&] {
        // A timer's message while the first box is still open.
        QTimer::singleShot(0, [&] {
            answerNextBox(seen);
            ShowMessage(QStringLiteral(" Not Ready "));
        });
        // Keeps the first box open. The list holds one entry here, and the wait processes events
        // until the timer's message has been shown and answered as the second; then during()
        // returns and the first box gets its click.
        QTRY_COMPARE(seen.size(), 2);
    });
    ShowMessage(QStringLiteral(" Send OK "));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].text, QStringLiteral(" Send OK "));
    QCOMPARE(seen[1].text, QStringLiteral(" Not Ready "));
    QVERIFY(seen[1].box != seen[0].box);
    QVERIFY(seen[1].modal);
    // Both are free again: the next message takes one of them.
    answerNextBox(seen);
    ShowMessage(QStringLiteral(" Load OK "));
    QCOMPARE(seen.size(), 3);
    // Either box will do, as the test does not fix which of the free ones is taken first.
    QVERIFY(seen[2].box == seen[0].box || seen[2].box == seen[1].box);
}

void TestMessages::boxOutlivesTheWindowItWasShownOver()
{
    auto *window = new QWidget;
    window->resize(200, 100);
    window->show();
    window->activateWindow();
    // The window must be the active one when the box opens, otherwise the box would not be shown
    // over it and the deletion below would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QList<Seen> seen;
    answerNextBox(seen);
    ShowException(QStringLiteral("over the window"));
    QCOMPARE(seen.size(), 1);
    // A QObject deletes its children with itself, so a box that was still a child of this window
    // would go with it. The next call shows that an error can still be told afterwards.
    delete window;
    answerNextBox(seen);
    ShowException(QStringLiteral("after the window"));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text, QStringLiteral("after the window."));
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"

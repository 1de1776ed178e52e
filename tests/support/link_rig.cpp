/*
 * Joins a session and its controls on one line and logs what comes of them. A button press becomes
 * a request whose result message goes to the log, while the session's signals add loads and
 * errors. Reply windows are closed by hand, after the line has settled.
 */
#include "link_rig.h"

#include "result_message.h"

#include <QTest>

LinkRig::LinkRig(std::unique_ptr<LineUnderTest> lineUnderTest)
    : line(std::move(lineUnderTest))
    , session(line->port())
    , link(panel, session)
{
    session.setManualTiming(true);
    // A fixed time keeps the bytes of a clock set the same on every run.
    session.setTimeSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    // Sections sent by a send-all pass through heard() too, so their messages are logged like
    // those of a pressed button.
    session.setSectionStep([this](int position) { heard(link.sendSection(korva::sectionAt(position))); });
    QObject::connect(&session, &korva::ModuleSession::sendAllPortClosed,
                     [this] { seen.append(korva::msgComPortNotConnect()); });
    QObject::connect(&session, &korva::ModuleSession::lineLost,
                     [this](const QString &text) { seen.append(QStringLiteral("error: ") + text); });
    // The controls are updated before the entry is logged; the two loads below keep the same
    // order.
    QObject::connect(&session, &korva::ModuleSession::imageLoaded, [this](const korva::SettingsImage &image) {
        link.showImage(image);
        seen.append(QStringLiteral("<image>"));
    });
    QObject::connect(&session, &korva::ModuleSession::networkLoaded, [this](const korva::NetworkBlock &block) {
        link.showNetwork(block);
        seen.append(QStringLiteral("<network>"));
    });
    QObject::connect(&session, &korva::ModuleSession::macLoaded, [this](const korva::MacBlock &block) {
        link.showMac(block);
        seen.append(QStringLiteral("<mac>"));
    });
}

korva::ModuleRequest *LinkRig::heard(korva::ModuleRequest *request)
{
    request->whenDone(&session, [this](const korva::OperationResult &result) {
        // Whether a send-all is running is read when the request ends, not when it was made.
        const QString text = korva::resultMessage(result, {.sendAllRunning = session.sendAllRunning()});
        if (!text.isEmpty())
            seen.append(text);
    });
    return request;
}

void LinkRig::press(Button button)
{
    switch (button) {
    // The channel buttons are consecutive, so Ch3 gives channelSection(2).
    case Ch1:
    case Ch2:
    case Ch3:
    case Ch4: heard(link.sendSection(korva::channelSection(int(button) - int(Ch1)))); break;
    case Aux: heard(link.sendSection(korva::Section::Aux)); break;
    case System: heard(link.sendSection(korva::Section::System)); break;
    case Clock: heard(session.syncClock()); break;
    case LoadAll: heard(session.loadAll()); break;
    case NetSet: heard(link.setNetwork()); break;
    case NetLoad: heard(session.loadNetwork()); break;
    case MacSet: heard(link.setMac()); break;
    case MacLoad: heard(session.loadMac()); break;
    }
}

void LinkRig::closeWindow()
{
    // On a time-out QVERIFY records the failure and returns from this function, leaving the reply
    // window open.
    QVERIFY(line->settle());
    session.closeReplyWindow();
}

void LinkRig::step()
{
    // A window that was open before the step is left open.
    const bool windowWasOpen = session.isWindowOpen();
    session.sendAllStep();
    if (session.isWindowOpen() && !windowWasOpen)
        closeWindow();
}

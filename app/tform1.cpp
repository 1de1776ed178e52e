#include "tform1.h"

#include "accessible_names.h"
#include "shortcuts.h"
#include "window_title.h"
#include "as_found_keeper.h"
#include "designed_look.h"
#include "font_color.h"
#include "guarded.h"
#include "verify_message.h"
#include "messages.h"
#include "named_widgets.h"
#include "network_config.h"
#include "packing.h"
#include "setup_dialog.h"
#include "settings_file.h"
#include "startup_selectors.h"
#include "tcombobox.h"
#include "tlabel.h"
#include "ui_form1.h"
#include "unit_presets.h"

#include "on_demand_port.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <optional>

using namespace korva;

namespace {

const QColor kLime(0, 255, 0);

bool isRead(Operation operation)
{
    return operation == Operation::LoadAll || operation == Operation::NetworkLoad || operation == Operation::MacLoad;
}

} // namespace

TForm1::TForm1(std::unique_ptr<Port> port, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    // Before any control is made: Qt keeps the first interface it builds.
    installWindowRoles();
    {
        const DesignedLook look;
        ui->setupUi(this);
    }
    m_caption = windowTitle();
    m_panel = std::make_unique<WidgetPanel>(this);
    m_session = std::make_unique<ModuleSession>(port ? std::move(port) : std::make_unique<OnDemandPort>());
    m_link = std::make_unique<ControlsLink>(*m_panel, *m_session);
    m_asFound = std::make_unique<AsFoundKeeper>(*m_session);
    // Each step of the run packs and sends its section as the section's
    // "Send Set" does; errors go back to the run, which ends.
    // A section of the run is sent as its button sends it, and ends as one.
    m_session->setSectionStep([this](int position) { sectionSent(m_link->sendSection(sectionAt(position))); });
    const NamedWidgets controls(*this);
    fillControlTable(controls);
    m_check = std::make_unique<CheckGroup>(this, *m_panel, *m_session,
                                           [this](const OperationResult &result) { say(result, {.ownRead = true}); });
    connectHandlers(controls);
    m_title = new WindowTitle(this, m_caption);
    installButtonKeys(this);
    nameWindowControls(this);
    showPortState();
}

TForm1::~TForm1()
{
    // The session closes the port; nothing may reach the window meanwhile.
    m_session->disconnect(this);
    m_session->port().disconnect(this);
    m_session->replyTimer().disconnect(this);
    m_session->sendAllTimer().disconnect(this);
}

void TForm1::fillControlTable(const NamedWidgets &controls)
{
    for (int c = 0; c < int(kChannelCount); ++c) {
        for (int f = 0; f < int(kChannelKindCount); ++f)
            ControlTable[std::size_t(controlTableIndex(f, c))] = m_panel->widget(channelField(f, c));
    }
    for (const FieldId field : startupSelectors())
        m_panel->setItemIndex(field, 0);
    for (int j = 0; j < 6; ++j)
        ControlTable[std::size_t(kControlTableSendButtons + j)] =
            controls.find(QStringLiteral("Button_Send%1").arg(j + 1));
}

void TForm1::connectHandlers(const NamedWidgets &controls)
{
    using Handler = void (TForm1::*)(QObject *);
    auto onClick = [this, &controls](const QString &name, Handler handler) {
        auto *button = controls.find<QAbstractButton>(name);
        connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
            guarded([&] { (this->*handler)(button); });
        });
    };
    // A user's write first keeps the module's settings as found, reading a
    // module not read since the port was opened; one that cannot be kept
    // stops the write (the send-all run's own clicks of these buttons come
    // after its start has kept them).
    auto onWriteClick = [this, &controls](const QString &name, Handler handler) {
        auto *button = controls.find<QAbstractButton>(name);
        connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
            if (refusedWhileReading())
                return;
            // The write may run from the backup read's end: its errors are shown there.
            m_asFound->writeAfterBackup([this, button, handler] { guarded([&] { (this->*handler)(button); }); });
        });
    };
    for (int j = 1; j <= 4; ++j)
        onWriteClick(QStringLiteral("Button_Send%1").arg(j), &TForm1::Button_Send1Click);
    onWriteClick(QStringLiteral("Button_Send5"), &TForm1::Button_Send5Click);
    onWriteClick(QStringLiteral("Button_Send6"), &TForm1::Button_Send6Click);
    onWriteClick(QStringLiteral("Button_All_Send"), &TForm1::Button_All_SendClick);
    onClick(QStringLiteral("Button_Connect"), &TForm1::Button_ConnectClick);
    onClick(QStringLiteral("Button_DisCon"), &TForm1::Button_DisConClick);
    onClick(QStringLiteral("Button_SetCon"), &TForm1::Button_SetConClick);
    onClick(QStringLiteral("Button_All_Load"), &TForm1::Button_All_LoadClick);
    onClick(QStringLiteral("Button1"), &TForm1::Button1Click);
    onClick(QStringLiteral("Button_NSetClick"), &TForm1::Button_NSetClickClick);
    onClick(QStringLiteral("Button_NLoadClick"), &TForm1::Button_NLoadClickClick);
    onClick(QStringLiteral("Button_M_SetClick"), &TForm1::Button_M_SetClickClick);
    onClick(QStringLiteral("Button_M_Load"), &TForm1::Button_M_LoadClick);
    onClick(QStringLiteral("SpeedButton2"), &TForm1::SpeedButton_SaveClick);
    onClick(QStringLiteral("SpeedButton3"), &TForm1::SpeedButton1_LoadClick);

    for (int c = 0; c < int(kChannelCount); ++c) {
        for (const int kind : {int(kKindUnit), int(kKindInputType)}) {
            auto *selector = qobject_cast<TComboBox *>(m_panel->widget(channelField(kind, c)));
            connect(selector, &TComboBox::Change, this, [this, selector] {
                guarded([&] { ComboBox_Unit_Ch1Change(selector); });
            });
        }
    }
    auto *label6 = controls.find<TLabel>(QStringLiteral("Label6"));
    connect(label6, &TLabel::Click, this, [this, label6] { guarded([&] { Label6Click(label6); }); });

    // The session runs the reply window, the send-all run and the line's
    // receive events itself; the window shows what comes of them.
    ModuleSession *session = m_session.get();
    // Each request the window makes tells its own result (say()); a compare
    // or a verify's read-back keeps its loads out of the controls.
    connect(m_asFound.get(), &AsFoundKeeper::writeStopped, this, [](const AsFoundKeeping &keeping) {
        switch (keeping.status) {
        case AsFoundKeeping::Status::NotRead: ShowMessage(msgNotBackedUp()); break;
        case AsFoundKeeping::Status::Refused: ShowException(keeping.reason); break;
        case AsFoundKeeping::Status::NotSaved: ShowException(msgBackupNotSaved(keeping.reason)); break;
        case AsFoundKeeping::Status::NotDue:
        case AsFoundKeeping::Status::Kept: break;
        }
    });
    connect(session, &ModuleSession::sendAllPortClosed, this, [this] { tell(msgComPortNotConnect()); });
    connect(session, &ModuleSession::failed, this, [](const QString &text) { ShowException(text); });
    connect(session, &ModuleSession::connectionChanged, this, [this](bool connected) {
        if (!connected)
            showPortClosed();
        showPortState();
    });
    connect(session, &ModuleSession::lineLost, this, [](const QString &text) { ShowException(text); });

    // The line's receive events and the expiry of both timers reach the
    // session through the window's own handlers, not directly.
    Port &port = session->port();
    disconnect(&port, &Port::RxChar, session, &ModuleSession::onRxChar);
    session->setManualTiming(true);
    connect(&port, &Port::RxChar, this, [this, &port](int count) { guarded([&] { ComPort1RxChar(&port, count); }); });
    EnableTimer *timer1 = &session->replyTimer();
    connect(timer1, &EnableTimer::timeout, this, [this, timer1] { guarded([&] { Timer1Timer(timer1); }); });
    EnableTimer *timer2 = &session->sendAllTimer();
    connect(timer2, &EnableTimer::timeout, this, [this, timer2] { guarded([&] { Timer2Timer(timer2); }); });
}

// Section sends: pack, then issue. The channel is the button's Tag modulo four.
void TForm1::Button_Send1Click(QObject *Sender)
{
    sectionSent(m_link->sendSection(channelOfTag(Sender->property("Tag").toInt())));
}
void TForm1::Button_Send5Click(QObject *) { sectionSent(m_link->sendSection(Section::Aux)); }
void TForm1::Button_Send6Click(QObject *) { sectionSent(m_link->sendSection(Section::System)); }

// A section that got out is the Check group's to read back; its " Send OK "
// waits for that, or for the end of a send of all sections.
void TForm1::sectionSent(ModuleRequest *request)
{
    request->whenDone(this, [this](const OperationResult &result) {
        m_check->sectionEnded(result);
        say(result, {.sendAllRunning = m_session->sendAllRunning(), .readBackFollows = m_check->verifyAfterSend()});
    });
}

// A load of the user's own: its data is shown before its message.
void TForm1::shown(ModuleRequest *request)
{
    request->whenDone(this, [this](const OperationResult &result) {
        if (result.done())
            showLoaded(result);
        say(result);
    });
}

void TForm1::told(ModuleRequest *request)
{
    request->whenDone(this, [this](const OperationResult &result) {
        say(result, {.sendAllRunning = m_session->sendAllRunning()});
    });
}

// A load shows the module's values: the marks of the controls it fills are
// stale.
void TForm1::showLoaded(const OperationResult &result)
{
    if (result.operation == Operation::LoadAll)
        load_disp();
    else
        net_disp(result.operation == Operation::NetworkLoad ? kNetDispNetwork : kNetDispMac);
    m_check->clearMarks(fieldsShownBy(partLoadedBy(result.operation)));
}

void TForm1::say(const OperationResult &result, ResultContext context) { tell(resultMessage(result, context)); }

// The read that backs a module up before a write is quiet altogether, and so
// is what ends under a change of port that stopped a run.
void TForm1::tell(const QString &text)
{
    if (!text.isEmpty() && !m_asFound->isReading() && !m_quietForPortChange)
        ShowMessage(text);
}

void TForm1::ComboBox_Unit_Ch1Change(QObject *Sender)
{
    applyUnitPreset(*m_panel, Sender->property("Tag").toInt());
}

void TForm1::Button_ConnectClick(QObject *)
{
    Port &port = m_session->port();
    if (port.Connected())
        return;
    port.setCustomBaudRate(115200);
    m_session->open();
    if (port.Connected())
        Button_All_LoadClick(nullptr);
}

void TForm1::Button_DisConClick(QObject *) { m_session->close(); }

void TForm1::Button_SetConClick(QObject *)
{
    // A renamed port shows its new name, whether or not it opened.
    const auto retitle = qScopeGuard([this] { showPortState(); });
    auto *comPort = qobject_cast<SerialLine *>(&m_session->port());
    if (!comPort)
        return;
    const QString from = comPort->settings().portName;
    QString stopped;
    try {
        const bool chosen = ShowSetupDialog(*comPort, this, [&](const LineSettings &settings) {
            if (settings.portName != from && m_session->isConnected())
                stopped = endRunsBeforePortChange(from, settings.portName);
        });
        // The newly named port is open: the buttons say so as after a connect.
        if (chosen && comPort->settings().portName != from && m_session->isConnected())
            showPortOpen();
    } catch (const Error &) {
        if (!stopped.isEmpty())
            ShowMessage(stopped);
        throw;
    }
    if (!stopped.isEmpty())
        ShowMessage(stopped);
}

// Before a change of port, nothing under way may reach the newly named one:
// a send of all sections, a compare, a read-back or a backup's read ends
// here. A set whose window is open ends on the old port, its payload whole.
// Returns what the user is told, or nothing when nothing was under way.
QString TForm1::endRunsBeforePortChange(const QString &from, const QString &to)
{
    QString stopped;
    if (m_session->sendAllRunning()) {
        stopped = msgPortChangeStoppedSendAll(m_session->sequencer().state().SendAllIndex, from, to);
        m_session->stopSendAll();
    } else if (m_asFound->isReading()) {
        stopped = msgPortChangeStoppedRead(ModuleRead::Backup, to);
    }
    m_asFound->abandon();
    std::optional<ModuleRead> checking = m_check->pendingRead();
    m_check->abandon();
    m_quietForPortChange = !stopped.isEmpty();
    const auto speak = qScopeGuard([this] { m_quietForPortChange = false; });
    if (ModuleRequest *pending = m_session->pendingRequest(); pending && !isRead(pending->operation())) {
        QEventLoop wait;
        connect(pending, &ModuleRequest::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(2 * ModuleSession::kReplyWindowMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The set's close may have asked for its read-back.
        if (!checking)
            checking = m_check->pendingRead();
        m_check->abandon();
    }
    // A read's window ends without effect: its answer is of no use now.
    m_session->cancelReplyWindow();
    if (stopped.isEmpty() && checking)
        stopped = msgPortChangeStoppedRead(*checking, to);
    return stopped;
}

// Received bytes join the reply; Timer1 closes the reply window, Timer2 runs
// one step of a send of all sections. Errors go to the error box.
void TForm1::ComPort1RxChar(QObject *, int Count) { m_session->onRxChar(Count); }
void TForm1::Timer1Timer(QObject *) { m_session->closeReplyWindow(); }
void TForm1::Timer2Timer(QObject *) { m_session->sendAllStep(); }

void TForm1::Button_All_LoadClick(QObject *)
{
    if (!refusedWhileReading())
        shown(m_session->loadAll());
}
void TForm1::Button_All_SendClick(QObject *) { m_session->startSendAll(); }
void TForm1::Button1Click(QObject *) { told(m_session->syncClock()); }
void TForm1::Button_NSetClickClick(QObject *) { told(m_link->setNetwork()); }
void TForm1::Button_NLoadClickClick(QObject *)
{
    if (!refusedWhileReading())
        shown(m_session->loadNetwork());
}
void TForm1::Button_M_SetClickClick(QObject *) { told(m_link->setMac()); }
void TForm1::Button_M_LoadClick(QObject *)
{
    if (!refusedWhileReading())
        shown(m_session->loadMac());
}

// A read of the user's own, or a write, while the window reads the module of
// its own accord would be taken as part of that read: it is refused instead,
// saying why.
bool TForm1::refusedWhileReading()
{
    std::optional<ModuleRead> read = m_check->reading();
    if (!read && m_asFound->isReading())
        read = ModuleRead::Backup;
    if (read)
        ShowMessage(msgReadUnderWay(*read));
    return read.has_value();
}

void TForm1::SpeedButton_SaveClick(QObject *)
{
    const QString path = runFileDialog(FileDialogKind::Save, SaveDialog1, this);
    if (path.isEmpty())
        return;
    saveSettingsFile(*m_panel, path);
    m_title->savedFile(path);
}

void TForm1::SpeedButton1_LoadClick(QObject *)
{
    const QString path = runFileDialog(FileDialogKind::Open, OpenDialog1, this);
    if (path.isEmpty())
        return;
    openSettingsFile(*m_panel, path);
    // Every setting now shows the file's value: no mark holds any more.
    m_check->clearMarks();
    m_title->openedFile(path);
}

void TForm1::Label6Click(QObject *) { ui->Edit_Serial_Nu_Ch1->setEnabled(true); }

void TForm1::load_disp()
{
    m_link->showImage(m_session->settingsImage());
    setFontColor(ui->Button_Connect, kLime);
    m_title->loadedFromModule(QDateTime::currentDateTime());
}

void TForm1::net_disp(int selector)
{
    if (selector == kNetDispNetwork)
        m_link->showNetwork(m_session->networkBlock());
    else if (selector == kNetDispMac)
        m_link->showMac(m_session->macBlock());
}

// However the port closed (Dis Con, a device gone during a write or a read, a
// failed change of port), the window shows it closed.
void TForm1::showPortState()
{
    const auto *comPort = qobject_cast<const SerialLine *>(&m_session->port());
    const QString name = comPort ? comPort->settings().portName : tr("port");
    m_title->setPortState(QStringLiteral("%1: %2").arg(name, m_session->isConnected() ? tr("open") : tr("closed")));
}

void TForm1::showPortOpen()
{
    setFontColor(ui->Button_Connect, kLime);
    ui->Button_Connect->setChecked(true);
}

void TForm1::showPortClosed()
{
    setFontColor(ui->Button_Connect, windowTextColor());
    ui->Button_DisCon->setChecked(true);
}

#include "moc_tform1.cpp"

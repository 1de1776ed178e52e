#include "module_job.h"

#include "port_access.h"
#include "verification.h"

#include "as_found_backup.h"
#include "error.h"
#include "settings_fields.h"
#include "settings_file.h"

#include <QDateTime>

namespace korva::cli {

namespace {

// After a set, the module takes its payload before the next command comes:
// the same half second the window's send-all leaves between two sections.
constexpr int kAfterSetMs = 300;
// A step that hears nothing at all (not even an empty reply window) within
// this much time per awaited operation is given up.
constexpr int kWatchdogBaseMs = 2000;
constexpr int kWatchdogPerOperationMs = 600;

const char *const kSectionNames[6] = {"CH1", "CH2", "CH3", "CH4", "AUX", "SYSTEM"};

Operation sectionOperation(int position)
{
    return position < 4 ? Operation::ChannelSet : position == 4 ? Operation::AuxSet : Operation::SystemSet;
}

} // namespace

PackSelection JobPlan::selection() const
{
    return PackSelection{sections, network, mac};
}

bool JobPlan::writes() const
{
    return network || mac || clock || std::find(sections.begin(), sections.end(), true) != sections.end();
}

ModuleJob::ModuleJob(QString port, JobPlan plan, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
{
    m_result.port = std::move(port);
    m_gap.setSingleShot(true);
    connect(&m_gap, &QTimer::timeout, this, &ModuleJob::runNextStep);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1: no answer while %2").arg(m_result.port, m_state));
    });
}

ModuleJob::~ModuleJob() = default;

qint64 ModuleJob::elapsedMs() const
{
    return m_finished ? m_result.elapsedMs : (m_clock.isValid() ? m_clock.elapsed() : 0);
}

void ModuleJob::setState(const QString &state)
{
    m_state = state;
    emit progressed();
}

void ModuleJob::start()
{
    m_clock.start();
    setState(QStringLiteral("opening"));
    try {
        m_session = openSession(m_result.port);
        m_result.opened = true;
    } catch (const Error &error) {
        fail(error.message());
        return;
    }
    ModuleSession *session = m_session.get();
    connect(session, &ModuleSession::finished, this, &ModuleJob::onFinished);
    connect(session, &ModuleSession::message, this, [this](const QString &text) { m_lastMessage = text.trimmed(); });
    connect(session, &ModuleSession::lineLost, this, [this](const QString &) {
        fail(QStringLiteral("%1: the device vanished while %2").arg(m_result.port, m_state));
    });
    connect(session, &ModuleSession::failed, this,
            [this](const QString &message) { fail(QStringLiteral("%1: %2").arg(m_result.port, message)); });
    session->setSectionStep([this](int position) { sendSection(position); });
    m_reader = std::make_unique<SettingsReader>(*session);
    connect(m_reader.get(), &SettingsReader::finished, this, [this] {
        if (!m_finished && m_current && m_current->reads)
            completeStep();
    });
    connect(m_reader.get(), &SettingsReader::failed, this, [this](Operation operation, Outcome outcome) {
        if (!m_finished && m_current && m_current->reads)
            failOperation(operation, outcome);
    });

    if (m_plan.read)
        addReadStep(QStringLiteral("reading"), [this] { afterAsFoundRead(); });
    else
        m_steps.push_back(Step{QStringLiteral("starting"), {}, false, {}, [this] { afterAsFoundRead(); }});
    runNextStep();
}

void ModuleJob::addReadStep(const QString &label, std::function<void()> then)
{
    m_steps.push_back(Step{label, {Operation::LoadAll, Operation::NetworkLoad, Operation::MacLoad}, true,
                           [this] { m_reader->start(); }, std::move(then)});
}

void ModuleJob::afterAsFoundRead()
{
    m_result.image = m_reader->settings().image;
    m_result.network = m_reader->settings().network;
    m_result.mac = m_reader->settings().mac;
    if (m_plan.read)
        m_result.serial = QString::fromLatin1(codec::getText(systemIn(m_result.image), kSerialNumberField.offset));

    if (m_plan.target) {
        const ValuePanel asFound = panelOfModule(m_result.image, m_result.network, m_result.mac);
        try {
            m_packed = packSettings(m_plan.target(asFound), m_result.image, m_result.network, m_result.mac,
                                    m_plan.source, m_plan.selection());
        } catch (const Error &error) {
            fail(QStringLiteral("%1: %2; nothing was written").arg(m_result.port, error.message()));
            return;
        }
        if (m_plan.backup && m_plan.writes()) {
            setState(QStringLiteral("backing up"));
            try {
                m_result.backupPath = saveAsFoundBackup(m_plan.backupFolder, m_result.serial,
                                                        QDateTime::currentDateTime(),
                                                        asFoundFileBytes(m_result.image, &m_result.network, &m_result.mac));
            } catch (const Error &error) {
                fail(QStringLiteral("%1: the as-found backup cannot be saved (%2); nothing was written")
                         .arg(m_result.port, error.message()));
                return;
            }
        }
    }

    bool anySection = false;
    if (m_packed) {
        Step sections{QStringLiteral("writing"), {}, false, [this] { m_session->startSendAll(); }, {}, kAfterSetMs};
        for (int position = 0; position < 6; ++position) {
            if (m_plan.sections[std::size_t(position)]) {
                sections.awaited.push_back(sectionOperation(position));
                anySection = true;
            }
        }
        if (anySection)
            m_steps.push_back(sections);
        if (m_plan.network)
            m_steps.push_back(Step{QStringLiteral("writing network"), {Operation::NetworkSet}, false,
                                   [this] { m_session->setNetwork(m_packed->network); }, {}, kAfterSetMs});
        if (m_plan.mac)
            m_steps.push_back(Step{QStringLiteral("writing MAC"), {Operation::MacSet}, false,
                                   [this] { m_session->setMac(m_packed->mac); }, {}, kAfterSetMs});
    }
    if (m_plan.clock)
        m_steps.push_back(Step{QStringLiteral("setting the clock"), {Operation::ClockSet}, false,
                               [this] { m_session->syncClock(); }, {}, kAfterSetMs});
    if (anySection || (m_packed && (m_plan.network || m_plan.mac)))
        addReadStep(QStringLiteral("verifying"), [this] { afterReadBack(); });
    else
        m_steps.push_back(Step{m_state, {}, false, {}, [this] { succeed(); }});
}

void ModuleJob::afterReadBack()
{
    const ModuleSettings &held = m_reader->settings();
    m_result.differences = readBackDifferences(*m_packed, m_plan.sections, m_plan.network, m_plan.mac, held.image,
                                               held.network, held.mac);
    if (!m_result.differences.isEmpty()) {
        fail(QStringLiteral("%1: the module does not hold what was sent: %2")
                 .arg(m_result.port, m_result.differences.join(QLatin1String("; "))));
        return;
    }
    succeed();
}

void ModuleJob::sendSection(int position)
{
    if (m_finished || !m_packed || position < 0 || position > 5 || !m_plan.sections[std::size_t(position)])
        return;
    setState(QStringLiteral("writing %1").arg(QLatin1String(kSectionNames[position])));
    if (position < 4)
        m_session->sendChannel(position, m_packed->channels[std::size_t(position)]);
    else if (position == 4)
        m_session->sendAux(m_packed->aux);
    else
        m_session->sendSystem(m_packed->system);
}

void ModuleJob::runNextStep()
{
    if (m_finished || m_steps.empty())
        return;
    m_current = std::move(m_steps.front());
    m_steps.pop_front();
    setState(m_current->label);
    if (!m_current->awaited.empty()) { // reads await their three loads too
        m_watchdog.start(kWatchdogBaseMs + kWatchdogPerOperationMs * int(m_current->awaited.size()));
        try {
            if (m_current->issue)
                m_current->issue();
        } catch (const Error &error) {
            fail(QStringLiteral("%1: %2").arg(m_result.port, error.message()));
        }
        return;
    }
    const std::function<void()> then = std::move(m_current->then);
    m_current.reset();
    if (then)
        then();
    if (!m_finished)
        m_gap.start(0);
}

void ModuleJob::onFinished(Operation operation, Outcome outcome)
{
    if (m_finished || !m_current || m_current->reads || m_current->awaited.empty()
        || m_current->awaited.front() != operation)
        return;
    if (outcome != Outcome::Done) {
        failOperation(operation, outcome);
        return;
    }
    if ((operation == Operation::NetworkSet || operation == Operation::MacSet)
        && m_session->replyBuffer().startsWith(char(0x15))) {
        fail(QStringLiteral("%1: the module refused the %2 block")
                 .arg(m_result.port, operation == Operation::NetworkSet ? QStringLiteral("network") : QStringLiteral("MAC")));
        return;
    }
    m_current->awaited.pop_front();
    if (m_current->awaited.empty())
        completeStep();
}

void ModuleJob::failOperation(Operation operation, Outcome outcome)
{
    const bool section = operation == Operation::ChannelSet || operation == Operation::AuxSet
                         || operation == Operation::SystemSet;
    const QString what = section && m_state.startsWith(QLatin1String("writing "))
                             ? QStringLiteral("%1 (%2)").arg(QLatin1String(operationName(operation)), m_state.mid(8))
                             : QLatin1String(operationName(operation));
    // A line that fails ends the operation first, then reports itself; by
    // then the port is closed.
    if (outcome == Outcome::Failed && !m_session->isConnected()) {
        fail(QStringLiteral("%1: the device vanished while %2").arg(m_result.port, m_state));
        return;
    }
    switch (outcome) {
    case Outcome::NotReady:
        fail(QStringLiteral("%1: no answer to %2 within %3 ms").arg(m_result.port, what).arg(ModuleSession::kReplyWindowMs));
        return;
    case Outcome::ShortReply:
        fail(QStringLiteral("%1: incomplete answer to %2 (%3)").arg(m_result.port, what, m_lastMessage));
        return;
    default:
        fail(QStringLiteral("%1: %2 failed: %3").arg(m_result.port, what, QLatin1String(outcomeName(outcome))));
        return;
    }
}

void ModuleJob::completeStep()
{
    m_watchdog.stop();
    const int gap = m_current->gapAfterMs;
    const std::function<void()> then = std::move(m_current->then);
    m_current.reset();
    if (then)
        then();
    if (!m_finished)
        m_gap.start(gap);
}

void ModuleJob::fail(const QString &message)
{
    if (m_finished)
        return;
    m_result.ok = false;
    m_result.error = message;
    end();
}

void ModuleJob::succeed()
{
    if (m_finished)
        return;
    m_result.ok = true;
    end();
}

void ModuleJob::end()
{
    m_finished = true;
    m_result.elapsedMs = m_clock.elapsed();
    m_gap.stop();
    m_watchdog.stop();
    m_steps.clear();
    m_current.reset();
    if (m_session) {
        disconnect(m_session.get(), nullptr, this, nullptr);
        // Closed once the session's own handler has returned; nothing is sent
        // in between (no step runs and the section step sends nothing now).
        QTimer::singleShot(0, m_session.get(), [session = m_session.get()] { session->close(); });
    }
    m_state = m_result.ok ? QStringLiteral("done") : QStringLiteral("failed");
    emit progressed();
    emit finished();
}

} // namespace korva::cli

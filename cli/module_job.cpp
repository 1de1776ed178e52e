#include "module_job.h"

#include "port_access.h"
#include "verification.h"

#include "as_found_backup.h"
#include "clock_payload.h"
#include "record_markers.h"
#include "section_send.h"
#include "send_all_sequencer.h"
#include "error.h"
#include "settings_fields.h"
#include "settings_file.h"

#include <QDateTime>

namespace korva::cli {

namespace {

// The write steps go out at the window's send-all rhythm: one command every
// 500 ms, each with its reply window, the module taking the payload in the
// rest of the half second.
constexpr int kCommandSpacingMs = SendAllSequencer::kStepMs;
// After the last payload, before the read-back (or the port's close), the
// module is given this long from the moment the payload's last byte reaches
// it to take the payload in.
constexpr int kTakeLastPayloadMs = kCommandSpacingMs - ModuleSession::kReplyWindowMs;
constexpr qint64 kNsPerMs = 1000 * 1000;
// A byte on the line: start bit, eight data bits, stop bit.
constexpr qint64 kBitsPerByte = 10;
// A step that hears nothing at all (not even an empty reply window) within
// this much time per awaited operation, on top of the schedule, is given up.
constexpr int kWatchdogSlackMs = 2000;
// After the run ended, an open reply window is let close (and its payload go
// out) before the port is closed; never longer than this.
constexpr int kDrainLimitMs = 2 * ModuleSession::kReplyWindowMs + 600;

bool isSectionSet(Operation operation)
{
    return operation == Operation::ChannelSet || operation == Operation::AuxSet || operation == Operation::SystemSet;
}

// The bytes a set sends at the close of its window: its payload (the
// channel number and the record for a channel).
qint64 payloadBytes(Operation operation)
{
    switch (operation) {
    case Operation::ChannelSet: return 1 + qint64(kChannelRecordSize);
    case Operation::SystemSet: return qint64(kSystemRecordSize);
    case Operation::AuxSet: return qint64(kAuxRecordSize);
    case Operation::ClockSet: return qint64(kClockPayloadSize);
    default: return 0;
    }
}

// Milliseconds, rounded up, for a wait in nanoseconds: a timer so set never
// ends before the wait has passed.
int roundedUpMs(qint64 ns)
{
    return int((ns + kNsPerMs - 1) / kNsPerMs);
}

} // namespace

PackSelection JobPlan::selection() const
{
    return PackSelection{sections, network, mac};
}

bool JobPlan::writes() const
{
    return network || mac || clock || !sections.isEmpty();
}

QStringList JobResult::partsThat(PartWrite state) const
{
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (partWrites.at(i) == state)
            names += parts.at(i);
    }
    return names;
}

bool JobResult::wroteAnything() const
{
    return std::any_of(partWrites.begin(), partWrites.end(), [](PartWrite state) { return state != PartWrite::NotWritten; });
}

QString JobResult::identityAfter(IdentityPart part) const
{
    const bool heldKnown = part == IdentityPart::Ip    ? heldNetwork.has_value()
                           : part == IdentityPart::Mac ? heldMac.has_value()
                                                       : heldImage.has_value();
    if (heldKnown)
        return identityText(part, heldImage.value_or(image), heldNetwork.value_or(network), heldMac.value_or(mac));
    if (!readAsFound)
        return {};
    static const char *const kHolders[kIdentityPartCount] = {"SYSTEM", "SYSTEM", "network", "MAC"};
    const qsizetype at = parts.indexOf(QLatin1String(kHolders[std::size_t(part)]));
    if (at >= 0 && partWrites.at(at) != PartWrite::NotWritten)
        return {};
    return identityText(part, image, network, mac);
}

ModuleJob::ModuleJob(QString port, JobPlan plan, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
{
    m_result.port = std::move(port);
    m_result.serialKept = m_plan.keep[std::size_t(IdentityPart::Serial)];
    listParts();
    m_gap.setSingleShot(true);
    // Never early: the waits are the module's time.
    m_gap.setTimerType(Qt::PreciseTimer);
    connect(&m_gap, &QTimer::timeout, this, &ModuleJob::runNextStep);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1: no answer while %2").arg(m_result.port, m_state));
    });
}

ModuleJob::~ModuleJob() = default;

void ModuleJob::listParts()
{
    m_result.parts.clear();
    m_result.partWrites.clear();
    for (const SectionDesc &desc : kSectionTable) {
        if (m_plan.target && m_plan.sections.contains(desc.section))
            m_result.parts += QLatin1String(desc.name);
    }
    if (m_plan.target && m_plan.network)
        m_result.parts += QStringLiteral("network");
    if (m_plan.target && m_plan.mac)
        m_result.parts += QStringLiteral("MAC");
    if (m_plan.clock)
        m_result.parts += QStringLiteral("clock");
    for (qsizetype i = 0; i < m_result.parts.size(); ++i)
        m_result.partWrites += PartWrite::NotWritten;
}

qint64 ModuleJob::elapsedMs() const
{
    return m_ended ? m_result.elapsedMs : (m_clock.isValid() ? m_clock.elapsed() : 0);
}

void ModuleJob::setState(const QString &state)
{
    m_state = state;
    Q_EMIT progressed();
}

void ModuleJob::start()
{
    if (m_finished)
        return;
    m_clock.start();
    setState(QStringLiteral("opening"));
    if (m_threads) {
        m_threads->open(m_result.port, this,
                        [this](std::unique_ptr<Port> port, const QString &error) { begin(std::move(port), error); });
        return;
    }
    std::unique_ptr<Port> port;
    QString error;
    try {
        port = openPort(m_result.port);
    } catch (const Error &failure) {
        error = failure.message();
    }
    begin(std::move(port), error);
}

void ModuleJob::begin(std::unique_ptr<Port> port, const QString &error)
{
    // Stopped while the port was opening: it closes unused.
    if (m_finished)
        return;
    if (!port) {
        fail(error);
        return;
    }
    m_port = std::move(port);
    m_session = std::make_unique<ModuleSession>(*m_port);
    m_result.opened = true;
    ModuleSession *session = m_session.get();
    connect(session, &ModuleSession::lineLost, this, [this](const QString &) {
        fail(QStringLiteral("%1: the device vanished while %2").arg(m_result.port, m_state));
    });
    connect(session, &ModuleSession::failed, this,
            [this](const QString &message) { fail(QStringLiteral("%1: %2").arg(m_result.port, message)); });
    m_reader = std::make_unique<SettingsReader>(*session);
    connect(m_reader.get(), &SettingsReader::finished, this, [this] {
        if (!m_finished && m_current && m_current->reads)
            completeStep();
    });
    connect(m_reader.get(), &SettingsReader::loadEnded, this,
            [this](const OperationResult &result) { m_lastLoad = result; });
    connect(m_reader.get(), &SettingsReader::failed, this,
            [this](Operation operation, Outcome outcome, const QString &refusal) {
                if (m_finished || !m_current || !m_current->reads)
                    return;
                if (!refusal.isEmpty()) {
                    fail(QStringLiteral("%1: %2").arg(m_result.port, refusal));
                    return;
                }
                OperationResult result = m_lastLoad;
                result.operation = operation;
                result.outcome = outcome;
                failOperation(result);
            });

    if (m_plan.read)
        addReadStep(QStringLiteral("reading"), ReadParts{}, [this] { afterAsFoundRead(); });
    else
        m_steps.push_back(Step{QStringLiteral("starting"), {}, false, {}, [this] { afterAsFoundRead(); }});
    runNextStep();
}

void ModuleJob::stop(const QString &reason)
{
    fail(QStringLiteral("%1: %2").arg(m_result.port, reason));
}

void ModuleJob::addReadStep(const QString &label, ReadParts parts, std::function<void()> then)
{
    std::deque<Operation> loads;
    for (const auto &[wanted, operation] : {std::pair{parts.image, Operation::LoadAll},
                                           std::pair{parts.network, Operation::NetworkLoad},
                                           std::pair{parts.mac, Operation::MacLoad}}) {
        if (wanted)
            loads.push_back(operation);
    }
    m_steps.push_back(Step{label, std::move(loads), true,
                           [this, parts]() -> ModuleRequest * {
                               m_reader->start(parts);
                               return nullptr;
                           },
                           std::move(then)});
}

void ModuleJob::addWriteStep(int part, const QString &label, Operation operation, std::function<ModuleRequest *()> issue)
{
    m_steps.push_back(Step{label, {operation}, false, std::move(issue), {}, part});
}

void ModuleJob::afterAsFoundRead()
{
    m_result.image = m_reader->settings().image;
    m_result.network = m_reader->settings().network;
    m_result.mac = m_reader->settings().mac;
    if (m_plan.read && !holdsRecordMarkers(m_result.image)) {
        fail(QStringLiteral("%1: the answer to load all does not look like a module's settings (its record markers "
                            "are missing)%2")
                 .arg(m_result.port, m_plan.writes() ? QStringLiteral("; nothing was written") : QString()));
        return;
    }
    m_result.readAsFound = m_plan.read;
    if (m_plan.read)
        m_result.serial = identityText(IdentityPart::Serial, m_result.image, m_result.network, m_result.mac);

    if (m_plan.target) {
        const ValuePanel asFound = panelOfModule(m_result.image, m_result.network, m_result.mac);
        try {
            const ValuePanel target = m_plan.target(asFound);
            if (m_plan.narrow) {
                const PackSelection differing = holdsAlready(target) ? PackSelection{SectionSet(), false, false}
                                                                    : m_plan.narrow(asFound, target);
                for (const Section section : kSections)
                    m_plan.sections.set(section, m_plan.sections.contains(section) && differing.sections.contains(section));
                m_plan.network = m_plan.network && differing.network;
                m_plan.mac = m_plan.mac && differing.mac;
                listParts();
            }
            m_packed = packSettings(target, m_result.image, m_result.network, m_result.mac, m_plan.source,
                                    m_plan.selection());
        } catch (const Error &error) {
            fail(QStringLiteral("%1: %2; nothing was written").arg(m_result.port, error.message()));
            return;
        }
        keepIdentity(*m_packed, m_plan.keep, m_result.image, m_result.network, m_result.mac);
        if (m_plan.backup && m_plan.writes()) {
            setState(QStringLiteral("backing up"));
            try {
                m_result.backupPath = saveAsFoundBackup(m_plan.backupFolder, QDateTime::currentDateTime(), m_result.image,
                                                        &m_result.network, &m_result.mac);
            } catch (const Error &error) {
                fail(QStringLiteral("%1: the as-found backup cannot be saved (%2); nothing was written")
                         .arg(m_result.port, error.message()));
                return;
            }
        }
    }

    int part = 0;
    bool anySection = false;
    if (m_packed) {
        for (const SectionDesc &desc : kSectionTable) {
            if (!m_plan.sections.contains(desc.section))
                continue;
            anySection = true;
            const QString label = QStringLiteral("writing %1").arg(QLatin1String(desc.name));
            addWriteStep(part++, label, desc.operation, [this, section = desc.section] {
                return sendSectionRecord(*m_session, section, sectionIn(m_packed->image, section));
            });
        }
        if (m_plan.network)
            addWriteStep(part++, QStringLiteral("writing network"), Operation::NetworkSet,
                         [this] { return m_session->setNetwork(m_packed->network); });
        if (m_plan.mac)
            addWriteStep(part++, QStringLiteral("writing MAC"), Operation::MacSet,
                         [this] { return m_session->setMac(m_packed->mac); });
    }
    if (m_plan.clock)
        addWriteStep(part++, QStringLiteral("setting the clock"), Operation::ClockSet, [this] { return m_session->syncClock(); });
    // The read-back takes only what is compared: the image when a section
    // was written, the network and MAC blocks when they were.
    if (anySection || (m_packed && (m_plan.network || m_plan.mac)))
        addReadStep(QStringLiteral("verifying"), ReadParts{anySection, m_packed && m_plan.network, m_packed && m_plan.mac},
                    [this] { afterReadBack(); });
    else
        m_steps.push_back(Step{m_state, {}, false, {}, [this] { succeed(); }});
}

// True when the module holds, byte for byte, what every part the plan may
// write would be written with: then no setting differs, and the comparison
// setting by setting is left out. A value that does not pack is left to it.
bool ModuleJob::holdsAlready(const ValuePanel &target) const
{
    PackedSettings packed;
    try {
        packed = packSettings(target, m_result.image, m_result.network, m_result.mac, m_plan.source, m_plan.selection());
    } catch (const Error &) {
        return false;
    }
    keepIdentity(packed, m_plan.keep, m_result.image, m_result.network, m_result.mac);
    // The parts not chosen are packed as found.
    return packed.image == m_result.image && packed.network == m_result.network && packed.mac == m_result.mac;
}

void ModuleJob::afterReadBack()
{
    const ModuleSettings &held = m_reader->settings();
    if (!m_plan.sections.isEmpty())
        m_result.heldImage = held.image;
    if (m_plan.network)
        m_result.heldNetwork = held.network;
    if (m_plan.mac)
        m_result.heldMac = held.mac;
    // What was not read back is not compared; the module holds it as found.
    m_result.differences = readBackDifferences(*m_packed, m_plan.sections, m_plan.network, m_plan.mac,
                                               m_result.heldImage.value_or(m_result.image),
                                               m_result.heldNetwork.value_or(m_result.network),
                                               m_result.heldMac.value_or(m_result.mac));
    if (!m_result.differences.isEmpty()) {
        fail(QStringLiteral("%1: the module does not hold what was sent: %2")
                 .arg(m_result.port, m_result.differences.join(QLatin1String("; "))));
        return;
    }
    succeed();
}

void ModuleJob::runNextStep()
{
    if (m_finished || m_steps.empty())
        return;
    if (const qint64 wait = nsBeforeNextStep(m_steps.front().part >= 0); wait > 0) {
        m_gap.start(roundedUpMs(wait));
        return;
    }
    m_current = std::move(m_steps.front());
    m_steps.pop_front();
    setState(m_current->label);
    if (!m_current->awaited.empty()) { // reads await their loads too
        const int perOperation = m_current->part >= 0 ? kCommandSpacingMs : ModuleSession::kReplyWindowMs;
        m_watchdog.start(kWatchdogSlackMs + perOperation * int(m_current->awaited.size()));
        if (m_current->part >= 0) {
            m_sinceCommand.start();
        } else {
            m_sinceCommand.invalidate();
            m_sincePayload.invalidate();
        }
        try {
            // A request that cannot start has ended by the time it is here.
            if (ModuleRequest *request = m_current->issue())
                request->whenDone(this, [this](const OperationResult &result) { onWritten(result); });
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

// How long the next step waits, in nanoseconds. After a write's command,
// the next command waits for its place in the 500 ms rhythm: the module takes
// the payload meanwhile. After the last payload (nothing is written next),
// the module has its time to take the payload, counted from the moment the
// payload's last byte reaches it at the line's rate.
qint64 ModuleJob::nsBeforeNextStep(bool writesNext) const
{
    qint64 wait = 0;
    if (m_sinceCommand.isValid())
        wait = kCommandSpacingMs * kNsPerMs - m_sinceCommand.nsecsElapsed();
    if (!writesNext && m_sincePayload.isValid())
        wait = std::max(wait, m_payloadWireNs + kTakeLastPayloadMs * kNsPerMs - m_sincePayload.nsecsElapsed());
    return wait;
}

// A set's window closed (its payload is out) or ended otherwise: what the
// module may hold of that part.
void ModuleJob::notePartEnd(int part, const OperationResult &result)
{
    if (part < 0 || part >= m_result.partWrites.size())
        return;
    const Operation operation = result.operation;
    const Outcome outcome = result.outcome;
    // A payload that went out, whole or in part, is the last one so far.
    if (payloadBytes(operation) > 0 && (outcome == Outcome::Done || outcome == Outcome::Failed) && m_session) {
        const qint64 baud = std::max<qint64>(m_session->port().customBaudRate(), 1);
        m_payloadWireNs = payloadBytes(operation) * kBitsPerByte * 1000 * kNsPerMs / baud;
        m_sincePayload.start();
    }
    if (outcome == Outcome::Done)
        m_result.partWrites[part] = PartWrite::Written;
    else if (outcome == Outcome::Failed && (isSectionSet(operation) || operation == Operation::ClockSet)
             && result.received > 0)
        m_result.partWrites[part] = PartWrite::InPart; // the line failed under its payload
    else if (operation == Operation::NetworkSet || operation == Operation::MacSet)
        m_result.partWrites[part] = PartWrite::InPart; // the block went out with its command
}

// The write step's own request ended.
void ModuleJob::onWritten(const OperationResult &result)
{
    if (m_finished || !m_current || m_current->reads || m_current->awaited.empty())
        return;
    notePartEnd(m_current->part, result);
    if (!result.done()) {
        failOperation(result);
        return;
    }
    m_current->awaited.pop_front();
    if (m_current->awaited.empty())
        completeStep();
}

void ModuleJob::failOperation(const OperationResult &result)
{
    const Operation operation = result.operation;
    const Outcome outcome = result.outcome;
    const QString what = isSectionSet(operation) && m_state.startsWith(QLatin1String("writing "))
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
        fail(QStringLiteral("%1: incomplete answer to %2 (%3 of %4 bytes)")
                 .arg(m_result.port, what)
                 .arg(result.received)
                 .arg(result.expected));
        return;
    default:
        fail(QStringLiteral("%1: %2 failed: %3").arg(m_result.port, what, QLatin1String(outcomeName(outcome))));
        return;
    }
}

void ModuleJob::completeStep()
{
    m_watchdog.stop();
    const std::function<void()> then = std::move(m_current->then);
    m_current.reset();
    if (then)
        then();
    if (!m_finished)
        m_gap.start(0);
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

// Nothing new starts once the run has ended. A reply window still open lets
// its command end as the module expects: it closes at its time and a set's
// payload goes out whole; then the port is closed.
void ModuleJob::end()
{
    m_finished = true;
    m_gap.stop();
    m_watchdog.stop();
    m_steps.clear();
    std::optional<Step> current = std::exchange(m_current, std::nullopt);
    if (!m_session) {
        finishEnd();
        return;
    }
    ModuleSession *session = m_session.get();
    disconnect(session, nullptr, this, nullptr);
    if (m_reader)
        m_reader->stop();
    ModuleRequest *pending = session->pendingRequest();
    if (!pending || !session->isConnected()) {
        finishEnd();
        return;
    }
    const int part = current ? current->part : -1;
    const QString section = part >= 0 ? m_result.parts.at(part) : QString();
    setState(QStringLiteral("finishing %1").arg(section.isEmpty() ? QStringLiteral("the open command") : section));
    m_current = std::move(current);
    const auto done = [this, part](const OperationResult &result) {
        if (m_ended)
            return;
        if (m_current && !m_current->awaited.empty())
            notePartEnd(part, result);
        m_current.reset();
        finishEnd();
    };
    // The open window's request ends as any does: closed, or dropped when
    // the line fails.
    connect(pending, &ModuleRequest::finished, this, done);
    QTimer::singleShot(kDrainLimitMs, this, [done, operation = pending->operation()] {
        OperationResult cancelled;
        cancelled.operation = operation;
        cancelled.outcome = Outcome::Cancelled;
        done(cancelled);
    });
}

void ModuleJob::finishEnd()
{
    if (m_ended)
        return;
    // A closing port drops what it has not sent yet: the last payload gets
    // its time to reach the module and be taken first.
    const qint64 wait = m_session && m_session->isConnected() ? nsBeforeNextStep(false) : 0;
    if (wait > 0) {
        QTimer::singleShot(roundedUpMs(wait), Qt::PreciseTimer, this, &ModuleJob::finishEnd);
        return;
    }
    m_ended = true;
    m_result.elapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    if (m_session) {
        disconnect(m_session.get(), nullptr, this, nullptr);
        // Closed once the session's own handler has returned; nothing is sent
        // in between (no step runs now).
        QTimer::singleShot(0, this, [this] {
            if (!m_threads) {
                m_session->close();
                return;
            }
            // The session lets go of the port, which closes on a thread of
            // its own.
            m_session->cancelReplyWindow();
            m_reader.reset();
            m_session.reset();
            m_threads->close(std::move(m_port));
        });
    }
    m_state = m_result.ok ? QStringLiteral("done") : QStringLiteral("failed");
    Q_EMIT progressed();
    Q_EMIT finished();
}

} // namespace korva::cli

#include "moc_module_job.cpp"

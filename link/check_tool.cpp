#include "check_tool.h"

#include "error.h"
#include "packing.h"
#include "settings_fields.h"
#include "settings_file_layout.h"
#include "value_panel.h"

#include <algorithm>

namespace korva {

namespace {

// A system record sent with an empty serial number (byte 0 is 0, as a locked
// "SN:" sends it) leaves the module's own: what the module should hold then
// is the record sent with the serial number it had.
QByteArray withSerialKept(QByteArray sent, std::span<const quint8> system)
{
    const auto offset = qsizetype(kSerialNumberField.offset);
    if (sent.at(offset) == 0) {
        const auto count = qsizetype(byteCount(kSerialNumberField));
        sent.replace(offset, count, reinterpret_cast<const char *>(system.data()) + offset, count);
    }
    return sent;
}

} // namespace

QList<SettingDifference> unheldSettings(const std::map<Section, QByteArray> &sent, const SettingsImage &readBack)
{
    // The image as it was sent: the read-back with the sent sections in it.
    SettingsImage sentImage = readBack;
    QList<FieldId> differing;
    for (const auto &[section, bytes] : sent) {
        const std::span<const quint8> held = sectionIn(readBack, section);
        const std::span<const quint8> out{reinterpret_cast<const quint8 *>(bytes.constData()), std::size_t(bytes.size())};
        differing += differingFields(section, out, held);
        std::copy(out.begin(), out.end(), sentImage.begin() + (held.data() - readBack.data()));
    }
    ValuePanel sentValues;
    ValuePanel moduleValues;
    showImage(sentValues, sentImage);
    showImage(moduleValues, readBack);
    QList<SettingDifference> unheld;
    int number = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        ++number;
        if (differing.contains(line.id))
            unheld.append({number, line.id, placeOf(line), QString::fromUtf8(line.row->caption),
                           shownValue(sentValues, line), shownValue(moduleValues, line), line.key});
    }
    return unheld;
}

CheckTool::CheckTool(ModuleSession &session, const ControlPanel &shown, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_shown(shown)
    , m_reader(session)
{
    connect(&m_reader, &SettingsReader::loadEnded, this, &CheckTool::loadEnded);
    connect(&m_reader, &SettingsReader::finished, this, &CheckTool::onRead);
    connect(&m_reader, &SettingsReader::failed, this, &CheckTool::onReadFailed);
    m_readBackTimer.setSingleShot(true);
    m_readBackTimer.setInterval(kReadBackDelayMs);
    connect(&m_readBackTimer, &QTimer::timeout, this, &CheckTool::readBack);
    m_compareTimer.setSingleShot(true);
    m_compareTimer.setInterval(kCompareRetryMs);
    connect(&m_compareTimer, &QTimer::timeout, this, &CheckTool::startCompare);
}

std::optional<CheckTool::Read> CheckTool::pendingRead() const
{
    if (!m_reading && m_compareTimer.isActive())
        return Read::Compare;
    if (!m_reading && m_readBackTimer.isActive() && !m_sent.empty())
        return Read::ReadBack;
    return m_reading;
}

void CheckTool::abandon()
{
    m_compareTimer.stop();
    m_readBackTimer.stop();
    m_sent.clear();
}

void CheckTool::compare()
{
    m_readBackTimer.stop();
    m_sent.clear();
    startCompare();
}

void CheckTool::startCompare()
{
    if (m_session.isWindowOpen() || m_session.sendAllRunning()) {
        m_compareTimer.start();
        return;
    }
    if (!m_session.isConnected())
        return;
    m_reading = Read::Compare;
    m_reader.start();
}

void CheckTool::onRead(const ModuleSettings &settings)
{
    if (m_reading != Read::Compare)
        return;
    m_reading.reset();
    ValuePanel module;
    showModuleSettings(module, settings.image, settings.network, settings.mac);
    QList<SettingDifference> differences = compareSettings(m_shown, module, CompareRule::AsLoaded);
    // A locked serial number is never sent: the module keeps its own.
    if (!m_shown.isEnabled(kSerialNumberId))
        differences.removeIf([](const SettingDifference &difference) { return difference.field == kSerialNumberId; });
    Q_EMIT compared(differences);
}

void CheckTool::onReadFailed(Operation operation, Outcome outcome, const QString &refusal)
{
    if (m_reading != Read::Compare)
        return;
    m_reading.reset();
    if (!refusal.isEmpty()) {
        Q_EMIT busyChanged();
        Q_EMIT refused(refusal);
        return;
    }
    Q_EMIT compareFailed(operation, outcome);
}

void CheckTool::sectionEnded(const OperationResult &result)
{
    Q_EMIT busyChanged();
    if (!m_verifying)
        return;
    if (!result.done()) {
        // The module did not take it; " Not Ready " says so.
        if (!m_session.sendAllRunning())
            m_sent.clear();
        return;
    }
    const std::optional<Section> section = sectionSetBy(result.operation, result.channel);
    if (!section)
        return;
    // The serial number the module had is the last load's (a write always
    // follows one since the port was opened).
    m_sent[*section] = *section == Section::System
                           ? withSerialKept(result.payload, sectionIn(m_session.settingsImage(), Section::System))
                           : result.payload;
    // The sections of a full send are read back once, after the last.
    if (!m_session.sendAllRunning())
        m_readBackTimer.start();
}

void CheckTool::readBack()
{
    if (m_sent.empty())
        return;
    // Never cut into an exchange under way.
    if (m_session.isWindowOpen() || m_session.sendAllRunning()) {
        m_readBackTimer.start();
        return;
    }
    if (!m_session.isConnected()) {
        m_sent.clear();
        return;
    }
    m_reading = Read::ReadBack;
    ModuleRequest *request = nullptr;
    try {
        request = m_session.loadAll();
    } catch (const Error &error) {
        // The port refused the command: nothing is read back.
        m_reading.reset();
        m_sent.clear();
        Q_EMIT busyChanged();
        Q_EMIT refused(error.message());
        return;
    }
    request->whenDone(this, [this](const OperationResult &result) { onReadBack(result); });
}

void CheckTool::onReadBack(const OperationResult &result)
{
    m_reading.reset();
    Q_EMIT busyChanged();
    Q_EMIT loadEnded(result);
    if (result.done())
        Q_EMIT verified(unheldSettings(std::exchange(m_sent, {}), result.image));
}

} // namespace korva

#include "moc_check_tool.cpp"

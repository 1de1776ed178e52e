#pragma once

#include "operation.h"
#include "network_config.h"
#include "records.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <utility>

namespace korva {

// How one operation on a module ended, with what it brought.
struct OperationResult {
    Operation operation = Operation::LoadAll;
    Outcome outcome = Outcome::Done;
    quint8 channel = 0;     // a channel set's channel number, 1..4; 0 otherwise
    qsizetype received = 0; // bytes the reply window took
    qsizetype expected = 0; // a load's whole answer; 0 for the sets
    // The loads' data, once taken (outcome Done).
    SettingsImage image{};
    NetworkBlock network{};
    MacBlock mac{};
    // A set's payload as it went out at the close of its window (a channel
    // set's without the channel number); empty for the reads and for the
    // network and MAC sets, whose block leaves with the command.
    QByteArray payload;
    // Outcome Failed: what the port said.
    QString error;

    bool done() const { return outcome == Outcome::Done; }
};

// One operation asked of a module session, in the manner of a network reply:
// it ends exactly once, with finished(result), and deletes itself later. An
// operation that cannot start (the port is closed) has ended already when
// the call returns; whenDone() serves both cases.
class ModuleRequest : public QObject
{
    Q_OBJECT
public:
    explicit ModuleRequest(Operation operation, QObject *parent = nullptr);

    Operation operation() const { return m_result.operation; }
    bool isFinished() const { return m_finished; }
    // The result so far; final once isFinished().
    const OperationResult &result() const { return m_result; }

    // Calls then(result) once the request ends: at once when it has ended
    // already, else from finished(), while context lives.
    template <typename Then>
    void whenDone(const QObject *context, Then &&then)
    {
        if (m_finished) {
            then(m_result);
            return;
        }
        connect(this, &ModuleRequest::finished, context, std::forward<Then>(then), Qt::SingleShotConnection);
    }

    // Ends the request with result (its operation stays this request's); a
    // second end is ignored.
    void finish(OperationResult result);

Q_SIGNALS:
    void finished(const korva::OperationResult &result);

private:
    OperationResult m_result;
    bool m_finished = false;
};

} // namespace korva

#include "result_message.h"

namespace korva {

namespace {

bool isSectionSet(Operation operation)
{
    return operation == Operation::ChannelSet || operation == Operation::AuxSet || operation == Operation::SystemSet;
}

bool isBlockOperation(Operation operation)
{
    return operation == Operation::NetworkSet || operation == Operation::NetworkLoad || operation == Operation::MacSet
           || operation == Operation::MacLoad;
}

bool isLoad(Operation operation)
{
    return operation == Operation::LoadAll || operation == Operation::NetworkLoad || operation == Operation::MacLoad;
}

QString doneMessage(Operation operation, ResultContext context)
{
    if (isLoad(operation))
        return context.ownRead ? QString() : msgLoadOk();
    if (isBlockOperation(operation))
        return msgSendOk();
    if (context.sendAllRunning || (context.readBackFollows && isSectionSet(operation)))
        return {};
    return msgSendOk();
}

} // namespace

QString msgIncompleteAnswer(qsizetype received, qsizetype expected)
{
    return QStringLiteral(" Incomplete answer from the module: %1 of %2 bytes. Nothing was changed. ")
        .arg(received)
        .arg(expected);
}

QString resultMessage(const OperationResult &result, ResultContext context)
{
    switch (result.outcome) {
    case Outcome::Done: return doneMessage(result.operation, context);
    case Outcome::NotReady: return msgNotReady();
    // A short network or MAC answer is dropped without a word.
    case Outcome::ShortReply:
        return result.operation == Operation::LoadAll ? msgIncompleteAnswer(result.received, result.expected)
                                                      : QString();
    // The network and MAC operations say nothing when the port is closed.
    case Outcome::PortClosed: return isBlockOperation(result.operation) ? QString() : msgComPortNotConnect();
    // The line's or the port's error is told where it is raised.
    case Outcome::Failed:
    case Outcome::Replaced:
    case Outcome::Cancelled: break;
    }
    return {};
}

} // namespace korva

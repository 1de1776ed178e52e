/*
 * Keeps and announces a request's first result, then leaves deletion to the event loop, so the
 * request stays readable right after it ends.
 */
#include "module_request.h"

namespace korva {

ModuleRequest::ModuleRequest(Operation operation, QObject *parent)
    : QObject(parent)
{
    m_result.operation = operation;
}

void ModuleRequest::finish(OperationResult result)
{
    if (m_finished)
        return;
    result.operation = m_result.operation;
    m_result = std::move(result);
    m_finished = true;
    Q_EMIT finished(m_result);
    deleteLater();
}

} // namespace korva

#include "moc_module_request.cpp"

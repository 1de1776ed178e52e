#pragma once

#include "error.h"
#include "messages.h"

#include <exception>

// Runs an event handler the way the application's default error handling
// does: an error that leaves the handler is shown in the error box, the rest
// of the handler does not run, and the program goes on.
template <typename Handler>
void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (const korva::Error &e) {
        ShowException(e.message());
    } catch (const std::exception &e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QString());
    }
}

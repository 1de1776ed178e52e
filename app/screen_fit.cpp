/*
 * Returns the form itself when it fits the screen, or else a scroll area that owns it and stands
 * in as the window. The form keeps its full size inside, and an event filter copies later title
 * and icon changes to the outer window.
 */
#include "screen_fit.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// The scroll area that holds the form as its window.
class FormHost : public QScrollArea
{
public:
    explicit FormHost(QWidget *form)
    {
        setFrameShape(QFrame::NoFrame);
        // The form keeps its own size; resizing it to the viewport would squeeze it instead of
        // scrolling it.
        setWidgetResizable(false);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setWindowTitle(form->windowTitle());
        setWindowIcon(form->windowIcon());
        setWidget(form);
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget()) {
            if (event->type() == QEvent::WindowTitleChange)
                setWindowTitle(widget()->windowTitle());
            else if (event->type() == QEvent::WindowIconChange)
                setWindowIcon(widget()->windowIcon());
        }
        // QScrollArea watches its widget through this filter as well, to update the scroll bars
        // when it is resized.
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

std::unique_ptr<QWidget> fitToScreen(std::unique_ptr<QWidget> form, const QRect &available)
{
    // A form of 1000x750 needs 1000x782, so it is wrapped on an available area of 1366x768.
    const QSize needed = form->size() + QSize(0, kWindowFrameAllowance);
    if (available.isEmpty() || (needed.width() <= available.width() && needed.height() <= available.height()))
        return form;

    auto host = std::make_unique<FormHost>(form.get());
    // setWidget made the host the form's parent; without the release both would delete it.
    QWidget *inner = form.release(); // owned by the scroll area now
    const int scrollBar = host->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room(available.width(), available.height() - kWindowFrameAllowance);
    QSize size = inner->size();
    // A scroll bar in one direction takes room from the other.
    if (size.height() > room.height())
        size.rwidth() += scrollBar;
    // Tested after the width may have grown: a vertical bar can itself make a horizontal one
    // necessary.
    if (size.width() > room.width())
        size.rheight() += scrollBar;
    host->resize(size.boundedTo(room));
    host->move(available.topLeft());
    return host;
}

#include "TBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

TBusyCursor::TBusyCursor()
{
    // The platform sends the cursor to the display as it is set, so it shows without the
    // event loop. Nothing here may run the loop (QGuiApplication::sync would): a key typed
    // during the work must wait in the queue and be handled after it, in the order typed, on
    // the page and selection the work leaves, and no timer or queued call may run a second
    // operation on the page store in the middle of this one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

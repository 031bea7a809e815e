#include "mainwindow/CommandInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace trunc32 {

namespace {

// The events a user's input makes, at the window and at the widgets. A shortcut override is only
// Qt asking the focused widget whether it takes a key, and answers without acting.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

// Whether a modal window other than the receiver's own is open.
bool BlockedByModal(QObject& receiver)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (const auto* widget = qobject_cast<QWidget*>(&receiver))
        return widget->window() != modal;
    return &receiver != modal->windowHandle();
}

} // namespace

TCommandInput::TCommandInput(QWidget& window, QAbstractButton& closeButton) : window_(window), closeButton_(closeButton)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TCommandInput::~TCommandInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (closeAsked_ || held_.empty())
        return;
    // Delivered from the event loop, after the command's caller is done (an error box may open
    // first); what a modal box then blocks goes, as Qt's own input for a blocked window does.
    auto held = std::make_shared<Held>(std::move(held_));
    QMetaObject::invokeMethod(QCoreApplication::instance(), [held] {
        for (auto& [receiver, event] : *held)
            if (receiver && !BlockedByModal(*receiver))
                QCoreApplication::sendEvent(receiver, event.get());
    }, Qt::QueuedConnection);
}

bool TCommandInput::CloseRequested()
{
    // Timers and sockets wait as the input does; what else is queued (paints, the close request)
    // is delivered.
    delivering_ = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    delivering_ = false;
    return closeAsked_;
}

// A left click on the close button, seen at the window or at a widget of it: pressed and
// released on the button.
bool TCommandInput::IsCloseClick(QObject* watched, const QEvent& event)
{
    if (watched == &closeButton_ && event.type() == QEvent::Shortcut)
        return true;   // its mnemonic, Alt+C
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (watched != window_.windowHandle() && !(widget && widget->window() == &window_))
        return false;
    if (event.type() != QEvent::MouseButtonPress && event.type() != QEvent::MouseButtonRelease)
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    const QPoint at = closeButton_.mapFromGlobal(mouse.globalPosition().toPoint());
    const bool onClose = mouse.button() == Qt::LeftButton && closeButton_.isEnabled() && closeButton_.rect().contains(at);
    if (event.type() == QEvent::MouseButtonPress) {
        pressedOnClose_ = onClose;
        return false;
    }
    return std::exchange(pressedOnClose_, false) && onClose;
}

bool TCommandInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == &window_) {
        closeAsked_ = true;
        event->ignore();   // the window stays until the command has stopped
        return true;
    }
    // A deferred paint waits too: the command paints at its repaints alone.
    const bool deferredPaint = delivering_ && event->type() == QEvent::UpdateRequest;
    if (!deferredPaint && !IsInput(event->type()))
        return false;
    if (IsCloseClick(watched, *event))
        closeAsked_ = true;
    else if (!closeAsked_)
        held_.emplace_back(watched, event->clone());
    return true;
}

} // namespace trunc32

#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QEvent;
class QWidget;

namespace trunc32 {

// The window's input while a long command runs on its thread. The command blocks the window: what
// the user does meanwhile waits and is handled when the command ends, in its order. Only a request
// to close (the close button, the window's close box or Alt+F4) is taken at once; the command
// stops at its next stop point and the window closes when it has.
class TCommandInput : public QObject {
public:
    // From now on the application's input is held, until this goes; then it is posted again, in
    // its order, unless a close was asked.
    TCommandInput(QWidget& window, QAbstractButton& closeButton);
    ~TCommandInput() override;
    TCommandInput(const TCommandInput&) = delete;
    TCommandInput& operator=(const TCommandInput&) = delete;

    // Takes what has arrived since the last call (holding the input) and answers whether the user
    // asked to close.
    bool CloseRequested();
    bool CloseAsked() const { return closeAsked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsCloseClick(QObject* watched, const QEvent& event);

    QWidget& window_;
    QAbstractButton& closeButton_;
    bool closeAsked_ = false;
    bool pressedOnClose_ = false;
    bool delivering_ = false;   // inside CloseRequested's delivery
    using Held = std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>>;
    Held held_;
};

} // namespace trunc32

/*
 * Turns whatever a guarded handler raises into a message for the user. RunGuarded gets the text
 * from CommandError and hands it to the presenter in force, which by default builds a message box
 * and waits for it to close.
 */
#include "mainwindow/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "session/CommandErrors.h"

namespace trunc32 {

namespace {

void ShowMessageBox(const QString& text)
{
    // The temporary that owns the box lives until exec returns, so the box is destroyed only after
    // it closes.
    MakeErrorBox(text, QApplication::activeWindow())->exec();
}

// Each part between single quotes that is longer than Kept + 1 + Kept characters is elided.
QString ElidedQuotes(const QString& text)
{
    // A part of 81 characters stays whole; one of 82 becomes 40, the ellipsis and 40.
    constexpr qsizetype Kept = 40;
    QString elided;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'\'', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'\'', open + 1);
        // A quote without a partner ends the loop, and the text from there on is copied unchanged
        // below.
        if (close < 0)
            break;
        const QStringView quoted = QStringView(text).mid(open + 1, close - open - 1);
        elided += QStringView(text).mid(from, open + 1 - from);
        if (quoted.size() > 2 * Kept + 1) {
            elided += quoted.first(Kept);
            elided += QChar(0x2026);
            elided += quoted.last(Kept);
        } else {
            elided += quoted;
        }
        elided += u'\'';
        from = close + 1;
    }
    elided += QStringView(text).mid(from);
    return elided;
}

} // namespace

Seam<void(const QString& text)>& ErrorPresenter()
{
    static Seam<void(const QString& text)> presenter(ShowMessageBox);
    return presenter;
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QApplication::applicationName(), ElidedQuotes(text),
        QMessageBox::Ok, parent);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void RunGuarded(const std::function<void()>& handler)
{
    const std::optional<QString> error = CommandError(handler);
    if (!error)
        return;
    // While an empty function is in place, the error is dropped without a message.
    if (const auto& present = ErrorPresenter().Current())
        present(*error);
}

} // namespace trunc32

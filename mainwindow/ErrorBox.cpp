#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "Exception.h"

namespace {

void ShowMessageBox(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

ErrorPresenter& Presenter()
{
    static ErrorPresenter presenter = ShowMessageBox;
    return presenter;
}

} // namespace

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

ErrorPresenter SetErrorPresenter(ErrorPresenter presenter)
{
    ErrorPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

void RunGuarded(const std::function<void()>& handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const Exception& error) {
        message = QString::fromStdString(error.Message());
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    Presenter()(ErrorBoxText(message));
}

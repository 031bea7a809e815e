#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "Exception.h"

namespace {

void ShowMessageBox(const QString& text)
{
    MakeErrorBox(text, QApplication::activeWindow())->exec();
}

} // namespace

Seam<void(const QString& text)>& ErrorPresenter()
{
    static Seam<void(const QString& text)> presenter(ShowMessageBox);
    return presenter;
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QApplication::applicationName(), text,
        QMessageBox::Ok, parent);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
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
    if (const auto& present = ErrorPresenter().Current())
        present(ErrorBoxText(message));
}

/*
 * Runs a command and turns whatever it throws into one message, ready to show to the user.
 */
#include "session/CommandErrors.h"

#include <exception>

#include "fpcontrol/Exception.h"

namespace trunc32 {

QString ErrorBoxText(const QString& message)
{
    // "Failed" gains a full stop; "Failed." and "Failed!" do not, as '!' has a lower code than
    // '.'.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

std::optional<QString> CommandError(const std::function<void()>& command)
{
    QString message;
    try {
        command();
        return std::nullopt;
    } catch (const Exception& error) {
        message = QString::fromStdString(error.Message());
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    return ErrorBoxText(message);
}

} // namespace trunc32

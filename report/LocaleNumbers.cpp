/*
 * Converts between Extended and text by handing the default locale's decimal separator to the
 * number routines.
 */
#include "report/LocaleNumbers.h"

#include <QLocale>

#include "fpcontrol/NumberText.h"

namespace trunc32 {

namespace {

std::string DecimalSeparator()
{
    // Read afresh on each call, so a changed default locale applies from the next conversion.
    return QLocale().decimalPoint().toStdString();
}

} // namespace

Extended TextToExtended(const QString& text)
{
    return StrToExtended(text.toStdString(), DecimalSeparator());
}

QString ExtendedToText(const Extended& x)
{
    return QString::fromStdString(FormatGeneral15(x, DecimalSeparator()));
}

} // namespace trunc32

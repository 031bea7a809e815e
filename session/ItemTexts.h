#pragma once

#include <QStringList>

namespace trunc32 {

// The item texts of a list of names (a catalogue, or the precision and rounding items).
template <class List> QStringList ItemTexts(const List& list)
{
    QStringList texts;
    for (const auto& entry : list) {
        if constexpr (requires { entry.name; })
            texts.append(QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        else
            texts.append(QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
    }
    return texts;
}

} // namespace trunc32

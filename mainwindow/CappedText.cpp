#include "mainwindow/CappedText.h"

#include <QLineEdit>

#include <limits>

namespace trunc32 {

QValidator::State TCappedText::validate(QString& input, int& position) const
{
    if (input.size() > Cap) {
        whole_ = input;
        input.truncate(Cap);
        cut_ = input;
        position = std::min(position, static_cast<int>(Cap));
    } else if (input != cut_) {
        whole_.clear();
        cut_.clear();
    }
    return Acceptable;
}

void CapText(QLineEdit& field)
{
    // The line edit's own limit would cut what is typed or pasted at 32,767 characters, silently
    // and before the validator sees the whole text.
    field.setMaxLength(std::numeric_limits<int>::max());
    field.setValidator(new TCappedText(&field));
}

QString WholeText(const QLineEdit& field)
{
    const auto* capped = qobject_cast<const TCappedText*>(field.validator());
    return capped ? capped->WholeText(field.text()) : field.text();
}

} // namespace trunc32

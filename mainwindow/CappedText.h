#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace trunc32 {

// What an edit field shows and lays out: at most Cap characters. Qt lays out and paints a line
// edit's whole text on every change and every blink of the cursor, which a pasted 10 MB line
// makes take seconds; no number needs this many characters. A change that gives more is cut
// here, before the field lays it out, and the whole text is kept for WholeText while the field
// holds what the cut left.
class TCappedText : public QValidator {
    Q_OBJECT

public:
    static constexpr qsizetype Cap = 4096;

    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;

    // The whole text of the last change, or the field's own when it was not cut.
    QString WholeText(const QString& shown) const { return shown == cut_ && !whole_.isEmpty() ? whole_ : shown; }

private:
    mutable QString whole_;
    mutable QString cut_;
};

// Caps the field's text at TCappedText::Cap.
void CapText(QLineEdit& field);

// The whole text the field was given: what it shows, or all of what a cut left out.
QString WholeText(const QLineEdit& field);

} // namespace trunc32

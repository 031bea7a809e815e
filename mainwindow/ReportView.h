#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include "ReportOrdering.h"

// The report view: a plain-text view whose text blocks are the report's lines, numbered from 0.
// It owns the list operations; the commands never reach into its document themselves.
class TReportView : public QPlainTextEdit, public ReportLineList {
    Q_OBJECT

public:
    // What the view holds at most, in characters (line breaks included).
    static constexpr qsizetype DefaultCapacity = 32 * 1024 * 1024;

    explicit TReportView(QWidget* parent = nullptr);

    int Count() const override;
    QString Line(int index) const override;
    // Raises "RichEdit line insertion error", leaving the report as it was, when the line would
    // take the text beyond the capacity.
    void Append(const QString& line);
    void Exchange(int i, int j) override;
    void Clear();
    // The lines in order.
    QStringList Lines() const;
    // A note on a line, shown as its tooltip: why a validation failed. It moves with the line's
    // text in Exchange; a line without one shows no tooltip.
    void SetLineNote(int index, const QString& note);
    QString LineNote(int index) const;

    // Tab stops at these distances from the left edge, in points, for every line, also after Clear.
    void SetTabStops(const QList<double>& points);

    qsizetype Capacity() const { return capacity_; }
    void SetCapacity(qsizetype characters) { capacity_ = characters; }

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    qsizetype capacity_ = DefaultCapacity;
};

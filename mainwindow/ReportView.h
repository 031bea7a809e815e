#pragma once

#include <QPlainTextEdit>
#include <QString>

// The report view: a plain-text view whose text blocks are the report's lines, numbered from 0.
// It owns the list operations; the commands never reach into its document themselves.
class TReportView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TReportView(QWidget* parent = nullptr);

    int Count() const;
    QString Line(int index) const;
    void Append(const QString& line);
    void Exchange(int i, int j);
    void Clear();
    // The lines in order.
    QStringList Lines() const;

    // Tab stops at these distances from the left edge, in points, for every line.
    void SetTabStops(const QList<double>& points);
};

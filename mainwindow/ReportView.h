#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <memory>

#include "session/ReportModel.h"

namespace trunc32 {

// The report view: a plain-text view of a report model's document, whose blocks are the report's
// lines. Its list operations are the model's; a view made on its own shows a model of its own
// until it is given one.
class TReportView : public QPlainTextEdit, public ReportLineList {
    Q_OBJECT

public:
    static constexpr qsizetype DefaultCapacity = ReportModel::DefaultCapacity;

    explicit TReportView(QWidget* parent = nullptr);
    ~TReportView() override;

    // Shows the model's document from now on; the model must outlive the view.
    void Show(ReportModel& model);
    ReportModel& Model() const { return *model_; }

    int Count() const override { return model_->Count(); }
    QString Line(int index) const override { return model_->Line(index); }
    void Append(const QString& line) { model_->Append(line); }
    void Exchange(int i, int j) override { model_->Exchange(i, j); }
    void Clear() { model_->Clear(); }
    QStringList Lines() const { return model_->Lines(); }
    // A line's note shows as its tooltip; a line without one shows none.
    void SetLineNote(int index, const QString& note) { model_->SetLineNote(index, note); }
    QString LineNote(int index) const { return model_->LineNote(index); }

    // Tab stops at these distances from the left edge, in points, for every line, also after Clear.
    void SetTabStops(const QList<double>& points);

    qsizetype Capacity() const { return model_->Capacity(); }
    void SetCapacity(qsizetype characters) { model_->SetCapacity(characters); }

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::unique_ptr<ReportModel> own_;
    ReportModel* model_ = nullptr;
};

} // namespace trunc32

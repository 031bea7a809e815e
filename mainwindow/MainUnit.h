#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "session/Session.h"

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace trunc32 {

class TCommandInput;
class TRadioGroup;
class TReportView;

// The tool's one window: a view of its session (session/), which holds the selections, the slots
// of the active candidates and the report that ReportRichEdit shows. Each handler is a call into
// the session; its body lives in the file of its subsystem: selections (MainSelection.cpp),
// validation (MainValidation.cpp), benchmarks (MainBenchmark.cpp), the report (MainReport.cpp),
// and the window itself with FormCreate and "Develop" (MainWindow.cpp).
class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The controls, in their order of declaration.
    QPushButton* DevelopButton = nullptr;
    TRadioGroup* FunctionExtendedSelectionRadioGroup = nullptr;
    TReportView* ReportRichEdit = nullptr;
    TRadioGroup* Set8087PrecisionRadioGroup = nullptr;
    TRadioGroup* SetRoundModeRadioGroup = nullptr;
    QLineEdit* IEdit = nullptr;
    QLineEdit* XEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* ValidateExtendedButton = nullptr;
    QPushButton* BenchmarkExtendedButton = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* SaveReportSpeedButton = nullptr;
    QToolButton* PrintSpeedButton = nullptr;
    QPushButton* CloseBitBtn = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* ErrorEdit = nullptr;
    QLineEdit* BenchEdit = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    TRadioGroup* FunctionDoubleSelectionRadioGroup = nullptr;
    TRadioGroup* FunctionSingleSelectionRadioGroup = nullptr;
    QPushButton* ValidateAllButton = nullptr;
    QPushButton* BenchmarkAllButton = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* BenchmarkDoubleButton = nullptr;
    QPushButton* BenchmarkSingleButton = nullptr;
    QPushButton* ValidateDoubleButton = nullptr;
    QPushButton* ValidateSingleButton = nullptr;
    QPushButton* BenchExtendedRTLButton = nullptr;
    QPushButton* BenchDoubleRTLButton = nullptr;
    QPushButton* BenchSingleRTLButton = nullptr;
    QPushButton* ClearButton = nullptr;

    // Event handlers. Each takes the control that triggered it and ignores it; nullptr is allowed.
    void FormCreate(QObject* Sender);
    void DevelopButtonClick(QObject* Sender);
    void Set8087PrecisionRadioGroupClick(QObject* Sender);
    void SetRoundModeRadioGroupClick(QObject* Sender);
    void FunctionExtendedSelectionRadioGroupClick(QObject* Sender);
    void FunctionDoubleSelectionRadioGroupClick(QObject* Sender);
    void FunctionSingleSelectionRadioGroupClick(QObject* Sender);
    void ValidateExtendedButtonClick(QObject* Sender);
    void ValidateDoubleButtonClick(QObject* Sender);
    void ValidateSingleButtonClick(QObject* Sender);
    void ValidateAllButtonClick(QObject* Sender);
    void BenchmarkExtendedButtonClick(QObject* Sender);
    void BenchmarkDoubleButtonClick(QObject* Sender);
    void BenchmarkSingleButtonClick(QObject* Sender);
    void BenchExtendedRTLButtonClick(QObject* Sender);
    void BenchDoubleRTLButtonClick(QObject* Sender);
    void BenchSingleRTLButtonClick(QObject* Sender);
    void BenchmarkAllButtonClick(QObject* Sender);
    void ClearButtonClick(QObject* Sender);
    void SaveReportSpeedButtonClick(QObject* Sender);
    void PrintSpeedButtonClick(QObject* Sender);

    // Paints the window at once, without handling any input.
    void RepaintNow();

    // The state the window shows.
    Session& Model() { return session_; }

private:
    Session session_;
    // While a long command runs, from its first stop point: the input it holds.
    std::unique_ptr<TCommandInput> commandInput_;
    bool stoppable_ = false;   // a command with stop points runs

    // Runs a command that has stop points: a close asked meanwhile stops it at the next one, and
    // the window closes once it has; the rest of the input waits for its end.
    void RunStoppable(const std::function<void()>& command);
    bool CloseRequested();

    // The session's group a radio group shows, or none.
    TRadioGroup* GroupShowing(SelectionGroup group) const;
    void ShowSession();

    void CreateControls();
    void resizeEvent(QResizeEvent* event) override;
};

// The process-wide reference to the one window, set when it is created.
extern TMainForm* MainForm;

} // namespace trunc32

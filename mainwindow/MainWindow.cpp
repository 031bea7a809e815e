// The window itself: its frame and look, the creation handler and the single-value trial.

#include "MainUnit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include "Catalogue.h"
#include "Invokers.h"
#include "LocaleNumbers.h"
#include "Pictures.h"
#include "ReportView.h"

TMainForm* MainForm = nullptr;

namespace {

// The Extended nearest to 458792/7, the value the X field starts with.
constexpr Extended InitialX = MakeExtended(0x400F, 0x8002DB6DB6DB6DB7);

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    if (MainForm == nullptr)
        MainForm = this;
    setWindowTitle(QStringLiteral("Trunc32 Benchmark & Validation for Quorvix Version 1.0"));
    setWindowIcon(ApplicationIcon());
    // Requested by name; where the family is missing the system substitutes its nearest font.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(690, 570);
    CreateControls();
    FormCreate(this);
    // Centred on the screen it first shows on (the frame is not known before it shows).
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    BenchmarkAllButton->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (Panel1)
        Panel1->resize(event->size().width(), Panel1->height());
}

void TMainForm::FormCreate(QObject* /*Sender*/)
{
    Set8087PrecisionRadioGroupClick(nullptr);
    SetRoundModeRadioGroupClick(nullptr);
    Trunc32ExtendedFunction = ExtendedCatalogue[0].routine;
    Trunc32DoubleFunction = DoubleCatalogue[0].routine;
    Trunc32SingleFunction = SingleCatalogue[0].routine;
    XEdit->setText(ExtendedToText(InitialX));
    IEdit->clear();
    ErrorEdit->clear();
    BenchEdit->clear();
    ReportRichEdit->Clear();
    ReportRichEdit->SetTabStops({120.0, 170.0});
}

void TMainForm::DevelopButtonClick(QObject* /*Sender*/)
{
    const Extended x = TextToExtended(XEdit->text());
    const std::int32_t result = Invoke(Trunc32ExtendedFunction, x);
    IEdit->setText(QString::number(result));
}

void TMainForm::RepaintNow()
{
    repaint();
}

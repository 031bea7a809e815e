// The window itself: its frame and look, the creation handler and the single-value trial.

#include "MainUnit.h"

#include <QAccessible>
#include <QAccessibleWidget>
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
#include "Version.h"

TMainForm* MainForm = nullptr;

namespace {

// The Extended nearest to 458792/7, the value the X field starts with.
constexpr Extended InitialX = MakeExtended(0x400F, 0x8002DB6DB6DB6DB7);

// Qt gives a plain top-level QWidget the role of a client area, which assistive technology reads
// as a filler; the window is a frame. Installed before the first window exists, so no interface
// of a window is ever cached with the other role.
QAccessibleInterface* MainFormAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String(TMainForm::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    static const bool accessibleAsAFrame = (QAccessible::installFactory(MainFormAccessible), true);
    Q_UNUSED(accessibleAsAFrame);
    if (MainForm == nullptr)
        MainForm = this;
    setWindowTitle(QStringLiteral("Trunc32 Benchmark & Validation for Quorvix Version ") + QLatin1String(CaptionVersion));
    setWindowIcon(ApplicationIcon());
    // Requested by name. Where the family is missing, the condensed DejaVu stands in: the plain one
    // is too wide for the longest captions and catalogue names at this size.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed")});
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

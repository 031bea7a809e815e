// The window itself: its frame and look, the creation handler and the single-value trial.

#include "mainwindow/MainUnit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QPalette>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>

#include "mainwindow/CappedText.h"
#include "mainwindow/CommandInput.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/RadioGroup.h"
#include "mainwindow/ReportView.h"
#include "mainwindow/WindowTypes.h"
#include "report/LocaleNumbers.h"
#include "Version.h"

namespace trunc32 {

TMainForm* MainForm = nullptr;

namespace {

const QColor PassedColour(0, 128, 0);
const QColor FailedColour(255, 0, 0);

// The background only; the field's text stays, and the colour shows at the next paint.
void ColourErrorField(QLineEdit& field, bool passed)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, passed ? PassedColour : FailedColour);
    field.setPalette(palette);
}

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
    ShowSession();
    FormCreate(this);
    // Centred on the screen it first shows on (the frame is not known before it shows).
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    BenchmarkAllButton->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm()
{
    commandInput_.reset();
    // The view shows the session's document: it goes before the session does.
    delete ReportRichEdit;
    ReportRichEdit = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

TRadioGroup* TMainForm::GroupShowing(SelectionGroup group) const
{
    switch (group) {
    case SelectionGroup::Precision: return Set8087PrecisionRadioGroup;
    case SelectionGroup::Rounding: return SetRoundModeRadioGroup;
    case SelectionGroup::Extended: return this->*WindowRowOf(InputType::Extended).catalogueGroup;
    case SelectionGroup::Double: return this->*WindowRowOf(InputType::Double).catalogueGroup;
    case SelectionGroup::Single: return this->*WindowRowOf(InputType::Single).catalogueGroup;
    }
    return nullptr;
}

// The controls show what the session holds and does: its selections in the groups, its report in
// the report view, its results in the fields.
void TMainForm::ShowSession()
{
    ReportRichEdit->Show(session_.Report());
    session_.SetView({
        [this] { RepaintNow(); },
        [this](const QString& text) { IEdit->setText(text); },
        [this](const QString& score) { BenchEdit->setText(score); },
        [this](bool passed) { ColourErrorField(*ErrorEdit, passed); },
        [this](SelectionGroup group, int index) { GroupShowing(group)->LoadItemIndex(index); },
        [this] { return CloseRequested(); },
    });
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
    session_.StartSlotsAndReport();
    XEdit->setText(ExtendedToText(InitialX));
    IEdit->clear();
    ErrorEdit->clear();
    BenchEdit->clear();
    ReportRichEdit->SetTabStops({120.0, 170.0});
}

void TMainForm::DevelopButtonClick(QObject* /*Sender*/)
{
    session_.Develop(WholeText(*XEdit));
}

void TMainForm::RepaintNow()
{
    repaint();
}

bool TMainForm::CloseRequested()
{
    if (!stoppable_)
        return false;
    if (!commandInput_)
        commandInput_ = std::make_unique<TCommandInput>(*this, *CloseBitBtn);
    return commandInput_->CloseRequested();
}

void TMainForm::RunStoppable(const std::function<void()>& command)
{
    bool closing = false;
    stoppable_ = true;
    {
        // On every way out, also an error's: the input is handed back before the error box opens.
        const auto ended = qScopeGuard([&] {
            closing = commandInput_ && commandInput_->CloseAsked();
            commandInput_.reset();
            stoppable_ = false;
        });
        try {
            command();
        } catch (const CommandStopped&) {
        }
    }
    if (closing)
        close();
}

} // namespace trunc32

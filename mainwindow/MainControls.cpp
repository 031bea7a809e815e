// The window's controls as data: one row per control (name, kind, place, caption or items, initial
// selection, handler), built by one small factory.

#include "mainwindow/MainUnit.h"

#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <type_traits>

#include "candidates/CandidateRegistry.h"
#include "mainwindow/CappedText.h"
#include "mainwindow/ErrorBox.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/RadioGroup.h"
#include "mainwindow/ReportView.h"

namespace trunc32 {

namespace {

using Handler = void (TMainForm::*)(QObject*);

// A loaded routine's item says where it came from; a built-in's has no tooltip.
void ShowOrigins(TRadioGroup& group, SelectionGroup shown)
{
    // Only groups that list routines match an input type here. For the precision and rounding
    // groups the loop runs through without setting a tooltip.
    for (InputType type : InputTypes) {
        if (GroupOf(type) != shown)
            continue;
        // Item i of the group and candidate i of the type are matched by position alone, so the
        // group's items must be in the registry's order.
        const std::vector<Candidate>& candidates = Candidates().Of(type);
        // The index stays below both counts, so a group and a candidate list of different lengths
        // are matched only as far as both reach.
        for (int i = 0; i < group.ItemCount() && i < static_cast<int>(candidates.size()); ++i)
            if (const Candidate& candidate = candidates[static_cast<std::size_t>(i)]; candidate.Loaded())
                group.Button(i)->setToolTip(QStringLiteral("%1\ncontract: %2")
                        .arg(QFile::decodeName(QByteArray::fromStdString(candidate.file)), QString::fromStdString(candidate.contract.name)));
    }
}

// One row of controlTable. CreateControls reads the columns according to the widget's class: a
// label uses only the top left corner of its place, a button may go without a handler, and a radio
// group needs both group and click, which are used there without a check.
struct ControlRow {
    const char* name;
    // An instance of Create for one member. It returns the plain QWidget, and CreateControls finds
    // the class again with qobject_cast.
    QWidget* (*create)(TMainForm& form, QWidget* parent);
    // It also decides what place is measured from, since a child's geometry is relative to its
    // parent: {16, 8} in a panel row is 16 px from Panel1's left edge, not the window's.
    bool inPanel;           // placed in Panel1 rather than in the window's client area
    QRect place;            // a label's size comes from its caption
    // Null becomes an empty string. The picture buttons rely on this to show an icon without text.
    const char* caption;
    std::optional<SelectionGroup> group;   // radio groups: the session's selection they show
    // Null leaves a button unconnected by the table loop; CloseBitBtn is such a row and is
    // connected on its own afterwards.
    Handler click;
    const char* accessibleName;
    const char* accessibleDescription;
};

// Creates the member's widget with the member's own type and stores it in the member.
template <auto Member> QWidget* Create(TMainForm& form, QWidget* parent)
{
    using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(form.*Member)>>;
    // The parent owns the widget and deletes it, so the form's member is a plain pointer that must
    // not be deleted separately.
    auto* widget = new Widget(parent);
    form.*Member = widget;
    return widget;
}

// Fills a row's first two columns from one word, so the object name is always the member's own
// name. CONTROL(XEdit) gives "XEdit" and the Create instance that stores into TMainForm::XEdit.
#define CONTROL(member) #member, &Create<&TMainForm::member>

// Panel1 comes first: the picture buttons go into it. The last two columns are what assistive
// technology reads: the accessible name and description.
const ControlRow controlTable[] = {
    {CONTROL(Panel1), false, {0, 0, 690, 41}, nullptr, {}, nullptr,
        "Report tools", "Saves or prints the report"},
    {CONTROL(SaveReportSpeedButton), true, {16, 8, 23, 22}, nullptr, {}, &TMainForm::SaveReportSpeedButtonClick,
        "Save report", "Saves the report as a text file (Ctrl+S)"},
    {CONTROL(PrintSpeedButton), true, {48, 8, 23, 22}, nullptr, {}, &TMainForm::PrintSpeedButtonClick,
        "Print report", "Prints the report on the default printer (Ctrl+P)"},
    {CONTROL(Label1), false, {24, 56, 0, 0}, "X", {}, nullptr,
        "X", "Caption of the value to try"},
    {CONTROL(XEdit), false, {24, 72, 121, 21}, nullptr, {}, nullptr,
        "X", "The value that Develop truncates with the selected Extended candidate"},
    {CONTROL(Label2), false, {24, 96, 0, 0}, "I", {}, nullptr,
        "I", "Caption of the integer result"},
    {CONTROL(IEdit), false, {24, 112, 121, 21}, nullptr, {}, nullptr,
        "I", "The integer result of Develop and of the last check or benchmark run"},
    {CONTROL(DevelopButton), false, {48, 144, 75, 25}, "Develop", {}, &TMainForm::DevelopButtonClick,
        "Develop", "Truncates X with the selected Extended candidate and writes the result into I"},
    {CONTROL(Set8087PrecisionRadioGroup), false, {24, 176, 145, 105}, "Set 8087 CW - Precision", SelectionGroup::Precision, &TMainForm::Set8087PrecisionRadioGroupClick,
        "Set 8087 CW - Precision", "The x87 precision control that candidates and sweeps run under"},
    {CONTROL(SetRoundModeRadioGroup), false, {24, 288, 145, 105}, "Set Round Mode", SelectionGroup::Rounding, &TMainForm::SetRoundModeRadioGroupClick,
        "Set Round Mode", "The x87 rounding mode that candidates and sweeps run under"},
    {CONTROL(FunctionExtendedSelectionRadioGroup), false, {184, 64, 185, 105}, "Function Extended Selection", SelectionGroup::Extended, &TMainForm::FunctionExtendedSelectionRadioGroupClick,
        "Function Extended Selection", "The Extended candidate that Develop, Validate Extended and Benchmark Extended use"},
    {CONTROL(FunctionDoubleSelectionRadioGroup), false, {184, 176, 185, 105}, "Function Double Selection", SelectionGroup::Double, &TMainForm::FunctionDoubleSelectionRadioGroupClick,
        "Function Double Selection", "The Double candidate that Validate Double and Benchmark Double use"},
    {CONTROL(FunctionSingleSelectionRadioGroup), false, {184, 288, 185, 105}, "Function Single Selection", SelectionGroup::Single, &TMainForm::FunctionSingleSelectionRadioGroupClick,
        "Function Single Selection", "The Single candidate that Validate Single and Benchmark Single use"},
    {CONTROL(Label3), false, {384, 48, 0, 0}, "Report", {}, nullptr,
        "Report", "Caption of the report"},
    {CONTROL(ReportRichEdit), false, {384, 64, 297, 329}, nullptr, {}, nullptr,
        "Report", "One line per validated or timed routine, its fields separated by tabs"},
    {CONTROL(Label5), false, {32, 408, 0, 0}, "Error", {}, nullptr,
        "Error", "Caption of the validation status"},
    {CONTROL(ErrorEdit), false, {32, 424, 121, 21}, nullptr, {}, nullptr,
        "Error", "Turns green when the last validation passed and red when it failed"},
    {CONTROL(Label4), false, {176, 408, 0, 0}, "Benchmark", {}, nullptr,
        "Benchmark", "Caption of the last score"},
    {CONTROL(BenchEdit), false, {176, 424, 121, 21}, nullptr, {}, nullptr,
        "Benchmark", "The score of the last benchmark; lower is faster"},
    {CONTROL(ValidateExtendedButton), false, {32, 464, 121, 25}, "Validate Extended", {}, &TMainForm::ValidateExtendedButtonClick,
        "Validate Extended", "Checks the selected Extended candidate against the reference"},
    {CONTROL(ValidateDoubleButton), false, {32, 496, 121, 25}, "Validate Double", {}, &TMainForm::ValidateDoubleButtonClick,
        "Validate Double", "Checks the selected Double candidate against the reference"},
    {CONTROL(ValidateSingleButton), false, {32, 528, 121, 25}, "Validate Single", {}, &TMainForm::ValidateSingleButtonClick,
        "Validate Single", "Checks the selected Single candidate against the reference"},
    {CONTROL(BenchmarkExtendedButton), false, {176, 464, 121, 25}, "Benchmark Extended", {}, &TMainForm::BenchmarkExtendedButtonClick,
        "Benchmark Extended", "Times the selected Extended candidate"},
    {CONTROL(BenchmarkDoubleButton), false, {176, 496, 121, 25}, "Benchmark Double", {}, &TMainForm::BenchmarkDoubleButtonClick,
        "Benchmark Double", "Times the selected Double candidate"},
    {CONTROL(BenchmarkSingleButton), false, {176, 528, 121, 25}, "Benchmark Single", {}, &TMainForm::BenchmarkSingleButtonClick,
        "Benchmark Single", "Times the selected Single candidate"},
    {CONTROL(BenchExtendedRTLButton), false, {320, 464, 113, 25}, "Bench Extended RTL", {}, &TMainForm::BenchExtendedRTLButtonClick,
        "Bench Extended RTL", "Times the reference truncation of Extended values"},
    {CONTROL(BenchDoubleRTLButton), false, {320, 496, 113, 25}, "Bench Double RTL", {}, &TMainForm::BenchDoubleRTLButtonClick,
        "Bench Double RTL", "Times the reference truncation of Double values"},
    {CONTROL(BenchSingleRTLButton), false, {320, 528, 113, 25}, "Bench Single RTL", {}, &TMainForm::BenchSingleRTLButtonClick,
        "Bench Single RTL", "Times the reference truncation of Single values"},
    {CONTROL(ClearButton), false, {392, 408, 75, 25}, "Clear", {}, &TMainForm::ClearButtonClick,
        "Clear", "Empties the report"},
    {CONTROL(ValidateAllButton), false, {480, 408, 89, 33}, "Validate All", {}, &TMainForm::ValidateAllButtonClick,
        "Validate All", "Checks every candidate of each type, one report line each"},
    {CONTROL(BenchmarkAllButton), false, {584, 408, 89, 33}, "Benchmark All", {}, &TMainForm::BenchmarkAllButtonClick,
        "Benchmark All", "Times every candidate and the reference, ordering the report by type and score"},
    {CONTROL(CloseBitBtn), false, {592, 520, 75, 25}, "&Close", {}, nullptr,
        "Close", "Closes the window and ends the program"},
};

#undef CONTROL

// The four edits and the report view: tooltip colours, the window's font, and no tab stop (the
// user reaches them with the mouse). All stay editable.
void ApplyFieldLook(QWidget& field, const QFont& font)
{
    // Works on a copy of the field's palette and changes two roles, so the other colours stay as
    // they were. The tooltip colours are read once, when the field is made.
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    field.setPalette(palette);
    field.setFont(font);
    field.setFocusPolicy(Qt::ClickFocus);
}

// The widgets the Tab key visits for a control: a radio group's items (only its checked one
// takes the Tab key), or the control itself.
QWidgetList TabChainOf(QWidget* control)
{
    // The result is in visiting order, since CreateControls joins these lists end to end and links
    // neighbours.
    QWidgetList chain;
    if (auto* group = qobject_cast<TRadioGroup*>(control)) {
        // Every item goes in, not just the checked one, because the user can check another later
        // and the Tab order is set only once.
        for (int i = 0; i < group->ItemCount(); ++i)
            chain.append(group->Button(i));
    } else {
        chain.append(control);
    }
    return chain;
}

// Enter and Return click the focused push button, as Space does. No button is the default, so
// nothing else would take them.
class EnterClicksFocusedButton : public QObject {
public:
    using QObject::QObject;

    // Sees the events of the push buttons it is installed on before they do. False passes the
    // event on to the button, true ends it here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Qt reports the main key as Key_Return and the numeric pad's as Key_Enter. The pad's key
        // also carries KeypadModifier, which the next test therefore leaves out of account.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A key held down clicks once, because its repeats are not taken as clicks. With Ctrl,
        // Shift or Alt held the key is not taken either and goes on to the button.
        if (!enter || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // The cast is unchecked and holds because CreateControls installs this filter on
        // QPushButton widgets only; installing it on another kind of widget would break it. A
        // disabled button ignores click().
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

// The picture buttons: picture, tooltip, and the window's shortcut that clicks them.
struct PictureButtonRow {
    // A member pointer rather than a widget, so the table can be a constant. It is looked up on
    // the form only after the control table has created the button.
    QToolButton* TMainForm::*button;
    Picture picture;
    const char* toolTip;
    // A standard key rather than a fixed combination, so Qt supplies the platform's own binding.
    QKeySequence::StandardKey shortcut;
};

constexpr PictureButtonRow pictureButtons[] = {
    {&TMainForm::SaveReportSpeedButton, Picture::SaveReport, "Save report", QKeySequence::Save},
    {&TMainForm::PrintSpeedButton, Picture::Print, "Print report", QKeySequence::Print},
};

// A group has room for four items: each further one makes it 19 px taller (the pitch of a
// four-item group), moves every control whose top lies at or below its old bottom down by as
// much, and makes the window as much taller.
void GrowGroupsToFit(TMainForm& form)
{
    constexpr int RoomFor = 4;
    constexpr int Pitch = 19;
    // The groups are direct children of the form. The list is a copy, so sorting it does not
    // disturb the form's own child order.
    QList<TRadioGroup*> groups = form.findChildren<TRadioGroup*>(Qt::FindDirectChildrenOnly);
    // Going from the top down, each group's position already includes the shifts from the groups
    // above it. With five items in both the Extended and the Double group, the Single group moves
    // from 288 to 307 and then to 326.
    std::sort(groups.begin(), groups.end(), [](const TRadioGroup* a, const TRadioGroup* b) { return a->y() < b->y(); });
    for (TRadioGroup* group : groups) {
        // Seven items give (7 - 4) * 19 = 57 px; four or fewer give 0, and the group keeps its
        // size from the table.
        const int extra = std::max(0, group->ItemCount() - RoomFor) * Pitch;
        if (extra == 0)
            continue;
        // Taken before the group is resized, because the controls below are still placed against
        // the old height. The Extended group at 64 with height 105 ends at 169, so the groups at
        // 176 move and the Develop button at 144 stays.
        const int oldBottom = group->y() + group->height();
        // Only direct children are moved. The items inside a group and the buttons inside Panel1
        // follow their parent, and moving them as well would shift them twice.
        for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != group && control->y() >= oldBottom)
                control->move(control->x(), control->y() + extra);
        group->resize(group->width(), group->height() + extra);
        form.resize(form.width(), form.height() + extra);
    }
}

} // namespace

// Builds the window in passes that depend on each other: the table loop creates and connects each
// control, then the close and picture buttons get their extras, then groups with many items grow,
// and last the Tab order is linked. The later passes use the members the loop has filled, and the
// session must already hold its item texts and selections.
void TMainForm::CreateControls()
{
    // One filter object serves all push buttons. It belongs to the form, so it lives as long as
    // the form does.
    auto* enterClicks = new EnterClicksFocusedButton(this);
    for (const ControlRow& row : controlTable) {
        // Panel1 is read afresh for each row, so its own row must come before any row with inPanel
        // set.
        QWidget* widget = row.create(*this, row.inPanel ? static_cast<QWidget*>(Panel1) : this);
        widget->setObjectName(QString::fromLatin1(row.name));
        widget->setAccessibleName(QString::fromLatin1(row.accessibleName));
        widget->setAccessibleDescription(QString::fromLatin1(row.accessibleDescription));
        const QString caption = row.caption ? QString::fromLatin1(row.caption) : QString();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(caption);
            label->move(row.place.topLeft());
            // Must follow setText, since the size is worked out from the caption; the table gives
            // labels a size of 0 by 0.
            label->adjustSize();
        } else {
            widget->setGeometry(row.place);
        }
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<TReportView*>(widget))
            ApplyFieldLook(*widget, font());
        // "Develop" converts the whole text however long; the field shows a capped part of it.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            CapText(*edit);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // Keeps Qt's own default button handling away from Enter, so that the event filter
            // alone decides what the key does.
            button->setAutoDefault(false);
            button->setDefault(false);
            button->installEventFilter(enterClicks);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // An ampersand in the caption marks the mnemonic: "&Close" shows as Close and answers
            // to Alt+C.
            button->setText(caption);
            if (row.click) {
                const Handler click = row.click;
                // The handler and the button are captured by value, as both are locals of this
                // loop. The button is passed as the sender, and RunGuarded keeps whatever the
                // handler raises out of Qt's event loop.
                connect(button, &QAbstractButton::clicked, this, [this, click, button] {
                    RunGuarded([&] { (this->*click)(button); });
                });
            }
        }
        if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
            // Requires a value in the row's group column; a new radio group row without one would
            // be read as if it had one.
            const SelectionGroup shown = *row.group;
            group->setTitle(caption);
            // The items come first: ShowOrigins sets tooltips on their buttons, and the index
            // loaded below refers to them.
            group->SetItems(session_.ItemTexts(shown));
            ShowOrigins(*group, shown);
            group->SetIndexHeld([this, shown](int index) { session_.Hold(shown, index); });
            // The session's current selection is loaded before the click handler is set, so
            // filling the group cannot run that handler while the window is still being built.
            group->LoadItemIndex(session_.ItemIndex(shown));
            const Handler click = row.click;
            group->SetClickHandler([this, click, group] { (this->*click)(group); });
        }
    }
    // Goes straight to QWidget::close, so the button takes the same close event path as the
    // window's own close box.
    connect(CloseBitBtn, &QAbstractButton::clicked, this, &QWidget::close);
    CloseBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    for (const PictureButtonRow& row : pictureButtons) {
        QToolButton* button = this->*row.button;
        button->setIcon(PictureIcon(row.picture));
        button->setIconSize(QSize(16, 16));
        // Clicking a picture button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(row.toolTip));
        // Through the button, so the shortcut runs the same guarded handler as a click.
        auto* shortcut = new QShortcut(row.shortcut, this);
        // Since the shortcut clicks the button, disabling the button also silences the shortcut.
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }

    // Has to wait until the loop is done: it needs every group's item count, and a control created
    // later would miss the shift.
    GrowGroupsToFit(*this);

    // The Tab key's order; the fields and the picture buttons are not in it.
    const QWidgetList tabOrder = {BenchmarkAllButton, ValidateAllButton, DevelopButton,
        FunctionExtendedSelectionRadioGroup, Set8087PrecisionRadioGroup, SetRoundModeRadioGroup,
        ValidateExtendedButton, BenchmarkExtendedButton, CloseBitBtn, FunctionDoubleSelectionRadioGroup,
        FunctionSingleSelectionRadioGroup, BenchmarkDoubleButton, BenchmarkSingleButton, ValidateDoubleButton,
        ValidateSingleButton, BenchExtendedRTLButton, BenchDoubleRTLButton, BenchSingleRTLButton, ClearButton};
    QWidgetList chain;
    for (QWidget* control : tabOrder)
        chain.append(TabChainOf(control));
    // Each call links one neighbouring pair, starting from the widget the previous call ended
    // with, so n widgets take n - 1 calls in this order.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

} // namespace trunc32

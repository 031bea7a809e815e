// The window's controls as data: one row per control (name, kind, place, caption or items, initial
// selection, handler), built by one small factory.

#include "MainUnit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <limits>
#include <type_traits>
#include <utility>

#include "Catalogue.h"
#include "ErrorBox.h"
#include "ItemTexts.h"
#include "Pictures.h"
#include "RadioGroup.h"
#include "ReportView.h"
#include "Selections.h"

namespace {

using Handler = void (TMainForm::*)(QObject*);

struct ControlRow {
    const char* name;
    QWidget* (*create)(TMainForm& form, QWidget* parent);
    bool inPanel;           // placed in Panel1 rather than in the window's client area
    QRect place;            // a label's size comes from its caption
    const char* caption;
    QStringList (*items)(); // radio groups only
    int itemIndex;          // radio groups: the item selected when the window is loaded
    Handler click;
};

// Creates the member's widget with the member's own type and stores it in the member.
template <auto Member> QWidget* Create(TMainForm& form, QWidget* parent)
{
    using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(form.*Member)>>;
    auto* widget = new Widget(parent);
    form.*Member = widget;
    return widget;
}

#define CONTROL(member) #member, &Create<&TMainForm::member>

QStringList PrecisionTexts() { return ItemTexts(PrecisionItems); }
QStringList RoundingTexts() { return ItemTexts(RoundingItems); }
QStringList ExtendedTexts() { return ItemTexts(ExtendedCatalogue); }
QStringList DoubleTexts() { return ItemTexts(DoubleCatalogue); }
QStringList SingleTexts() { return ItemTexts(SingleCatalogue); }

// Panel1 comes first: the picture buttons go into it.
const ControlRow controlTable[] = {
    {CONTROL(Panel1), false, {0, 0, 690, 41}, nullptr, nullptr, -1, nullptr},
    {CONTROL(SaveReportSpeedButton), true, {16, 8, 23, 22}, nullptr, nullptr, -1, &TMainForm::SaveReportSpeedButtonClick},
    {CONTROL(PrintSpeedButton), true, {48, 8, 23, 22}, nullptr, nullptr, -1, &TMainForm::PrintSpeedButtonClick},
    {CONTROL(Label1), false, {24, 56, 0, 0}, "X", nullptr, -1, nullptr},
    {CONTROL(XEdit), false, {24, 72, 121, 21}, nullptr, nullptr, -1, nullptr},
    {CONTROL(Label2), false, {24, 96, 0, 0}, "I", nullptr, -1, nullptr},
    {CONTROL(IEdit), false, {24, 112, 121, 21}, nullptr, nullptr, -1, nullptr},
    {CONTROL(DevelopButton), false, {48, 144, 75, 25}, "Develop", nullptr, -1, &TMainForm::DevelopButtonClick},
    {CONTROL(Set8087PrecisionRadioGroup), false, {24, 176, 145, 105}, "Set 8087 CW - Precision", PrecisionTexts, 2,
        &TMainForm::Set8087PrecisionRadioGroupClick},
    {CONTROL(SetRoundModeRadioGroup), false, {24, 288, 145, 105}, "Set Round Mode", RoundingTexts, 0,
        &TMainForm::SetRoundModeRadioGroupClick},
    {CONTROL(FunctionExtendedSelectionRadioGroup), false, {184, 64, 185, 105}, "Function Extended Selection", ExtendedTexts, 0,
        &TMainForm::FunctionExtendedSelectionRadioGroupClick},
    {CONTROL(FunctionDoubleSelectionRadioGroup), false, {184, 176, 185, 105}, "Function Double Selection", DoubleTexts, 0,
        &TMainForm::FunctionDoubleSelectionRadioGroupClick},
    {CONTROL(FunctionSingleSelectionRadioGroup), false, {184, 288, 185, 105}, "Function Single Selection", SingleTexts, 0,
        &TMainForm::FunctionSingleSelectionRadioGroupClick},
    {CONTROL(Label3), false, {384, 48, 0, 0}, "Report", nullptr, -1, nullptr},
    {CONTROL(ReportRichEdit), false, {384, 64, 297, 329}, nullptr, nullptr, -1, nullptr},
    {CONTROL(Label5), false, {32, 408, 0, 0}, "Error", nullptr, -1, nullptr},
    {CONTROL(ErrorEdit), false, {32, 424, 121, 21}, nullptr, nullptr, -1, nullptr},
    {CONTROL(Label4), false, {176, 408, 0, 0}, "Benchmark", nullptr, -1, nullptr},
    {CONTROL(BenchEdit), false, {176, 424, 121, 21}, nullptr, nullptr, -1, nullptr},
    {CONTROL(ValidateExtendedButton), false, {32, 464, 121, 25}, "Validate Extended", nullptr, -1, &TMainForm::ValidateExtendedButtonClick},
    {CONTROL(ValidateDoubleButton), false, {32, 496, 121, 25}, "Validate Double", nullptr, -1, &TMainForm::ValidateDoubleButtonClick},
    {CONTROL(ValidateSingleButton), false, {32, 528, 121, 25}, "Validate Single", nullptr, -1, &TMainForm::ValidateSingleButtonClick},
    {CONTROL(BenchmarkExtendedButton), false, {176, 464, 121, 25}, "Benchmark Extended", nullptr, -1, &TMainForm::BenchmarkExtendedButtonClick},
    {CONTROL(BenchmarkDoubleButton), false, {176, 496, 121, 25}, "Benchmark Double", nullptr, -1, &TMainForm::BenchmarkDoubleButtonClick},
    {CONTROL(BenchmarkSingleButton), false, {176, 528, 121, 25}, "Benchmark Single", nullptr, -1, &TMainForm::BenchmarkSingleButtonClick},
    {CONTROL(BenchExtendedRTLButton), false, {320, 464, 113, 25}, "Bench Extended RTL", nullptr, -1, &TMainForm::BenchExtendedRTLButtonClick},
    {CONTROL(BenchDoubleRTLButton), false, {320, 496, 113, 25}, "Bench Double RTL", nullptr, -1, &TMainForm::BenchDoubleRTLButtonClick},
    {CONTROL(BenchSingleRTLButton), false, {320, 528, 113, 25}, "Bench Single RTL", nullptr, -1, &TMainForm::BenchSingleRTLButtonClick},
    {CONTROL(ClearButton), false, {392, 408, 75, 25}, "Clear", nullptr, -1, &TMainForm::ClearButtonClick},
    {CONTROL(ValidateAllButton), false, {480, 408, 89, 33}, "Validate All", nullptr, -1, &TMainForm::ValidateAllButtonClick},
    {CONTROL(BenchmarkAllButton), false, {584, 408, 89, 33}, "Benchmark All", nullptr, -1, &TMainForm::BenchmarkAllButtonClick},
    {CONTROL(CloseBitBtn), false, {592, 520, 75, 25}, "&Close", nullptr, -1, nullptr},
};

#undef CONTROL

// The four edits and the report view: tooltip colours, the window's font, and no tab stop (the
// user reaches them with the mouse). All stay editable.
void ApplyFieldLook(QWidget& field, const QFont& font)
{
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
    QWidgetList chain;
    if (auto* group = qobject_cast<TRadioGroup*>(control)) {
        for (int i = 0; i < group->ItemCount(); ++i)
            chain.append(group->Button(i));
    } else {
        chain.append(control);
    }
    return chain;
}

} // namespace

void TMainForm::CreateControls()
{
    for (const ControlRow& row : controlTable) {
        QWidget* widget = row.create(*this, row.inPanel ? static_cast<QWidget*>(Panel1) : this);
        widget->setObjectName(QString::fromLatin1(row.name));
        const QString caption = row.caption ? QString::fromLatin1(row.caption) : QString();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(caption);
            label->move(row.place.topLeft());
            label->adjustSize();
        } else {
            widget->setGeometry(row.place);
        }
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<TReportView*>(widget))
            ApplyFieldLook(*widget, font());
        // A line edit cuts what is typed or pasted at 32,767 characters by default, and "Develop"
        // would convert the cut text: the fields take any length.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setMaxLength(std::numeric_limits<int>::max());
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(caption);
            if (row.click) {
                const Handler click = row.click;
                connect(button, &QAbstractButton::clicked, this, [this, click, button] {
                    RunGuarded([&] { (this->*click)(button); });
                });
            }
        }
        if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
            group->setTitle(caption);
            group->SetItems(row.items());
            group->LoadItemIndex(row.itemIndex);
            const Handler click = row.click;
            group->SetClickHandler([this, click, group] { (this->*click)(group); });
        }
    }
    connect(CloseBitBtn, &QAbstractButton::clicked, this, &QWidget::close);
    CloseBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    const std::pair<QToolButton*, Picture> pictures[] = {
        {SaveReportSpeedButton, Picture::SaveReport},
        {PrintSpeedButton, Picture::Print},
    };
    for (auto [button, picture] : pictures) {
        button->setIcon(PictureIcon(picture));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
    }

    // The Tab key's order; the fields and the picture buttons are not in it.
    const QWidgetList tabOrder = {BenchmarkAllButton, ValidateAllButton, DevelopButton,
        FunctionExtendedSelectionRadioGroup, Set8087PrecisionRadioGroup, SetRoundModeRadioGroup,
        ValidateExtendedButton, BenchmarkExtendedButton, CloseBitBtn, FunctionDoubleSelectionRadioGroup,
        FunctionSingleSelectionRadioGroup, BenchmarkDoubleButton, BenchmarkSingleButton, ValidateDoubleButton,
        ValidateSingleButton, BenchExtendedRTLButton, BenchDoubleRTLButton, BenchSingleRTLButton, ClearButton};
    QWidgetList chain;
    for (QWidget* control : tabOrder)
        chain.append(TabChainOf(control));
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

/*
 * Keeps an item index beside Qt's own button states and decides which changes run the click
 * handler. Code comes in through SetItemIndex or LoadItemIndex, a user through UserClicked, when
 * Qt has already checked the button. Both ways pass through Hold first, so the listener is up to
 * date when the handler runs.
 */
#include "mainwindow/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/ErrorBox.h"

namespace trunc32 {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 0, 2);
    layout->setSpacing(0);
    // idClicked follows clicks, not setChecked, so ShowSelection does not lead back into
    // UserClicked.
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::UserClicked);
}

void TRadioGroup::SetItems(const QStringList& items)
{
    for (QRadioButton* button : items_) {
        buttons_->removeButton(button);
        delete button;
    }
    items_.clear();
    // The old index would point at a deleted button; the listener hears of -1, but no click
    // handler runs.
    Hold(-1);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        // The id is the index the button is about to get in items_, the first being 0, and
        // idClicked hands it to UserClicked.
        buttons_->addButton(button, static_cast<int>(items_.size()));
        layout()->addWidget(button);
        items_.append(button);
    }
    UpdateTabStop();
}

int TRadioGroup::ItemCount() const { return static_cast<int>(items_.size()); }

QString TRadioGroup::ItemText(int index) const
{
    return index >= 0 && index < ItemCount() ? items_[index]->text() : QString();
}

QString TRadioGroup::SelectedText() const { return ItemText(itemIndex_); }

int TRadioGroup::IndexOf(const QString& text) const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (items_[i]->text() == text)
            return i;
    return -1;
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < ItemCount() ? items_[index] : nullptr;
}

// In an empty group index 0 is out of range too, and the result is null.
QRadioButton* TRadioGroup::TabStop() const { return Button(itemIndex_ >= 0 ? itemIndex_ : 0); }

void TRadioGroup::UpdateTabStop()
{
    const QRadioButton* stop = TabStop();
    for (QRadioButton* button : items_)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::LoadItemIndex(int index)
{
    Hold(index >= 0 && index < ItemCount() ? index : -1);
    ShowSelection(itemIndex_);
}

void TRadioGroup::SetItemIndex(int index)
{
    const int wanted = index >= 0 && index < ItemCount() ? index : -1;
    // Compared after the range check: with four items and none selected, 9 becomes -1 and nothing
    // runs.
    if (wanted == itemIndex_)
        return;
    LoadItemIndex(wanted);
    if (clickHandler_)
        clickHandler_();
}

void TRadioGroup::ShowSelection(int index)
{
    if (index < 0) {
        // An exclusive group cannot uncheck its last button.
        buttons_->setExclusive(false);
        for (QRadioButton* button : items_)
            button->setChecked(false);
        buttons_->setExclusive(true);
    } else {
        items_[index]->setChecked(true);
    }
    UpdateTabStop();
}

void TRadioGroup::UserClicked(int index)
{
    // Clicking the checked button again still arrives here.
    if (index == itemIndex_)
        return;
    Hold(index);
    UpdateTabStop();
    if (clickHandler_)
        RunGuarded(clickHandler_);
}

void TRadioGroup::Hold(int index)
{
    itemIndex_ = index;
    if (indexHeld_)
        indexHeld_(index);
}

} // namespace trunc32

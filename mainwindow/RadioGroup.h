#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace trunc32 {

// A titled group of real radio buttons with an item index (-1 = no item). Selecting an item, by
// the user or from code, runs the group's click handler whenever the selection changes, and
// nothing when it does not. A selection from code calls the handler directly, so its exception
// reaches the code that selected; a user's click runs it through the error-box guard.
// In the tab chain the group is one stop, its checked item (the first when none is checked);
// the arrow keys move among the items and select, as a user's click does.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    int ItemCount() const;
    QString ItemText(int index) const;
    int ItemIndex() const { return itemIndex_; }

    // Selects item index (-1 selects none); runs the click handler when the selection changes.
    void SetItemIndex(int index);

    // Selects without running the handler: the state a window is loaded with.
    void LoadItemIndex(int index);

    // The text of the selected item, or an empty text when none is selected.
    QString SelectedText() const;

    // The index of the item with this text, or -1.
    int IndexOf(const QString& text) const;

    void SetClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }

    // Told every item index the group takes, from code or from the user, before any handler runs:
    // the window hands it to the session that holds the selection.
    void SetIndexHeld(std::function<void(int)> held) { indexHeld_ = std::move(held); }

    QRadioButton* Button(int index) const;

    // The button that the Tab key lands on.
    QRadioButton* TabStop() const;

private:
    void ShowSelection(int index);
    void UpdateTabStop();
    void UserClicked(int index);
    void Hold(int index);

    QButtonGroup* buttons_;
    QList<QRadioButton*> items_;
    int itemIndex_ = -1;
    std::function<void()> clickHandler_;
    std::function<void(int)> indexHeld_;
};

} // namespace trunc32

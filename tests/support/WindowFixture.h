#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cstdint>
#include <string>

#include "candidates/ActiveCandidates.h"
#include "fpcontrol/ControlWord.h"
#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/RadioGroup.h"
#include "tests/support/KeptState.h"
#include "tests/support/QtPrinting.h"

namespace trunc32 {

// A window as at start-up, with the error box replaced by a recorder, and the control word and
// the slots put back afterwards.
class WindowTest : public testing::Test {
protected:
    // "Develop" on text, as the user clicks it.
    void Develop(const QString& text)
    {
        form.XEdit->setText(text);
        form.DevelopButton->click();
    }

    // Selects the item with this text, as a selection from code does.
    static void SelectText(TRadioGroup& group, const std::string& text)
    {
        const int index = group.IndexOf(QString::fromStdString(text));
        if (index < 0)
            ADD_FAILURE() << "no item " << text;
        else
            group.SetItemIndex(index);
    }

    static std::uint16_t PrecisionField(std::uint16_t word) { return (word >> 8) & 3; }
    static std::uint16_t RoundingField(std::uint16_t word) { return (word >> 10) & 3; }

    QStringList presented;   // what reached the error box, in order

private:
    const KeptState kept_;
    const Seam<void(const QString&)>::Override presenter_ =
        ErrorPresenter().Replace([this](const QString& text) { presented.append(text); });

protected:
    TMainForm form;
};

} // namespace trunc32

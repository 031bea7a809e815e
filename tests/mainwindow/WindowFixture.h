#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cstdint>

#include "ControlWord.h"
#include "ErrorBox.h"
#include "MainUnit.h"
#include "RadioGroup.h"

// A window as at start-up, with the error box replaced by a recorder and the control word and
// slots put back afterwards.
class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousPresenter_ = SetErrorPresenter([this](const QString& text) { presented.append(text); });
    }

    void TearDown() override
    {
        SetErrorPresenter(std::move(previousPresenter_));
        Set8087CW(startWord_);
        Trunc32ExtendedFunction = extended_;
        Trunc32DoubleFunction = double_;
        Trunc32SingleFunction = single_;
    }

    // "Develop" on text, as the user clicks it.
    void Develop(const QString& text)
    {
        form.XEdit->setText(text);
        form.DevelopButton->click();
    }

    static std::uint16_t PrecisionField(std::uint16_t word) { return (word >> 8) & 3; }
    static std::uint16_t RoundingField(std::uint16_t word) { return (word >> 10) & 3; }

    const std::uint16_t startWord_ = Get8087CW();
    const TTrunc32ExtendedFunction extended_ = Trunc32ExtendedFunction;
    const TTrunc32DoubleFunction double_ = Trunc32DoubleFunction;
    const TTrunc32SingleFunction single_ = Trunc32SingleFunction;
    TMainForm form;
    QStringList presented;   // what reached the error box, in order

private:
    ErrorPresenter previousPresenter_;
};

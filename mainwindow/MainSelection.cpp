// The selection handlers: precision and rounding into the control word, and the three candidate
// groups into their slots.

#include "MainUnit.h"

#include "Catalogue.h"
#include "Exception.h"
#include "RadioGroup.h"
#include "Selections.h"

namespace {

// The routine of the group's selected entry into the slot; no entry selected raises.
template <class Catalogue, class Routine>
void SelectCandidate(const TRadioGroup& group, const Catalogue& catalogue, Routine& slot)
{
    const int index = group.ItemIndex();
    if (index < 0 || index >= static_cast<int>(catalogue.size()))
        throw Exception("Invalid function selected");
    slot = catalogue[static_cast<std::size_t>(index)].routine;
}

} // namespace

void TMainForm::Set8087PrecisionRadioGroupClick(QObject* /*Sender*/)
{
    ApplyPrecisionSelection(Set8087PrecisionRadioGroup->ItemIndex());
}

void TMainForm::SetRoundModeRadioGroupClick(QObject* /*Sender*/)
{
    ApplyRoundingSelection(SetRoundModeRadioGroup->ItemIndex());
}

void TMainForm::FunctionExtendedSelectionRadioGroupClick(QObject* /*Sender*/)
{
    SelectCandidate(*FunctionExtendedSelectionRadioGroup, ExtendedCatalogue, Trunc32ExtendedFunction);
}

void TMainForm::FunctionDoubleSelectionRadioGroupClick(QObject* /*Sender*/)
{
    SelectCandidate(*FunctionDoubleSelectionRadioGroup, DoubleCatalogue, Trunc32DoubleFunction);
}

void TMainForm::FunctionSingleSelectionRadioGroupClick(QObject* /*Sender*/)
{
    SelectCandidate(*FunctionSingleSelectionRadioGroup, SingleCatalogue, Trunc32SingleFunction);
}

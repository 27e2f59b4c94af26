/*
 * Lays out a small search dialog and turns its buttons and keys into two callbacks. The
 * constructor creates the controls first and attaches handlers afterwards, since those need the
 * pointers CreateLayout fills in. A click or key press ends in FindNext or FindPrevious, which
 * pass the form to the bound callback; the search itself is left to that callback, which can read
 * Word and MatchCase and answer through ShowNotFound. Editing the text clears that answer.
 */
#include "Find.h"

#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TPanel.h"

#include <algorithm>

TFindForm* FindForm = nullptr;

namespace {

constexpr int ClientWidth = 330;
// Must hold the taller column, pnlFind: 6 + 16 + 22 + 4 + 22 + 16 + 6 = 92, counting the border
// above and below.
constexpr int ClientHeight = 104;
constexpr int ButtonsWidth = 96;
constexpr int Border = 6;
constexpr int LabelHeight = 16;
constexpr int EditHeight = 22;
constexpr int CheckHeight = 22;
constexpr int ButtonHeight = 26;
constexpr int Gap = 4;
// A stored size is kept between the design size and this many times it: smaller would cut
// the controls off, and a box of any size beyond that serves nobody.
constexpr int LargestSizeFactor = 4;
constexpr const char* FindCaption = "検索する文字列:";
constexpr const char* NextCaption = "次を検索";
constexpr const char* PreviousCaption = "前を検索";
constexpr const char* CaseCaption = "大文字と小文字を区別する";
constexpr const char* NotFoundText = "見つかりません";

constexpr auto Panel = CreateDocked<TPanel>;

// An empty strip that keeps the controls around it apart.
void Spacer(TWinControl* parent, const char* name)
{
    Panel(parent, name, TAlign::Top, Gap, Gap);
}

template <typename T>
T* Control(TWinControl* parent, const char* name, int height)
{
    return CreateDocked<T>(parent, name, TAlign::Top, ClientWidth, height);
}

} // namespace

TFindForm::TFindForm() : TBaseForm("FindForm")
{
    SetWidth(ClientWidth);
    SetHeight(ClientHeight);
    SetBorderStyle(TBorderStyle::Dialog);
    CreateLayout();
    btnNext->OnClick = [this](TObject*) { FindNext(); };
    btnPrevious->OnClick = [this](TObject*) { FindPrevious(); };
    edtFind->OnChange = [this](TObject*) { ShowNotFound(false); };
}

void TFindForm::CreateLayout()
{
    pnlButtons = Panel(this, "pnlButtons", TAlign::Right, ButtonsWidth, ClientHeight);
    pnlButtons->SetBorderWidth(Border);
    btnNext = Control<TButton>(pnlButtons, "btnNext", ButtonHeight);
    btnNext->SetCaption(NextCaption);
    Spacer(pnlButtons, "pnlButtonGap");
    btnPrevious = Control<TButton>(pnlButtons, "btnPrevious", ButtonHeight);
    btnPrevious->SetCaption(PreviousCaption);

    // The two panels share the design width: 330 - 96 leaves 234 for this one.
    pnlFind = Panel(this, "pnlFind", TAlign::Client, ClientWidth - ButtonsWidth, ClientHeight);
    pnlFind->SetBorderWidth(Border);
    lblFind = Control<TLabel>(pnlFind, "lblFind", LabelHeight);
    lblFind->SetCaption(FindCaption);
    edtFind = Control<TEdit>(pnlFind, "edtFind", EditHeight);
    Spacer(pnlFind, "pnlFindGap");
    chkCase = Control<TCheckBox>(pnlFind, "chkCase", CheckHeight);
    chkCase->SetCaption(CaseCaption);
    lblStatus = Control<TLabel>(pnlFind, "lblStatus", LabelHeight);
}

void TFindForm::FormCreate(TObject* Sender)
{
    TBaseForm::FormCreate(Sender);
    // Clamped after the base handler, so that a size set there is limited too: a width of 2000
    // becomes 1320, and a height of 50 becomes 104.
    SetWidth(std::clamp(Width(), ClientWidth, LargestSizeFactor * ClientWidth));
    SetHeight(std::clamp(Height(), ClientHeight, LargestSizeFactor * ClientHeight));
    chkCase->SetChecked(false);
}

void TFindForm::FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    TBaseForm::FormKeyDown(Sender, Key, Shift);
    // The base handler receives Key by reference and runs first, so this tests whatever value it
    // leaves there.
    if (Key != VK::Return && Key != VK::F3)
        return;
    if (Shift.Has(TShiftState::Shift))
        FindPrevious();
    else
        FindNext();
}

void TFindForm::Open(TForm& owner, const std::string& word)
{
    SetOwner(owner);
    // An empty word keeps the text already in the box, so the previous search can be repeated.
    if (!word.empty())
        edtFind->SetText(word);
    // OnChange alone would not do: with an empty word the text stays as it was, and an old miss
    // would remain on show.
    ShowNotFound(false);
    Show();
    edtFind->SetFocus();
    edtFind->SelectAll();
}

std::string TFindForm::Word() const
{
    return edtFind->Text();
}

bool TFindForm::MatchCase() const
{
    return chkCase->Checked();
}

void TFindForm::ShowNotFound(bool notFound)
{
    lblStatus->SetCaption(notFound ? NotFoundText : "");
}

std::string TFindForm::Status() const
{
    // The label is the only record of the state; no separate flag has to be kept in step.
    return lblStatus->Caption();
}

void TFindForm::FindNext()
{
    if (OnFindNext)
        OnFindNext(this);
}

void TFindForm::FindPrevious()
{
    if (OnFindPrevious)
        OnFindPrevious(this);
}

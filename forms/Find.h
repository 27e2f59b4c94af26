#pragma once

#include "Base.h"

#include <string>

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPanel;

// The find box: the word to find, whether its case counts, and the buttons that find it
// forward and backward. It does no finding of its own: its owner binds OnFindNext and
// OnFindPrevious and reports a miss back through ShowNotFound. It stays above its owner
// and leaves it free to use; Enter finds forward, Shift+Enter backward, F3 and Shift+F3
// likewise, and Esc closes the box alone.
class TFindForm final : public TBaseForm {
public:
    TFindForm();

    std::string ClassName() const override { return "TFindForm"; }

    void FormCreate(TObject* Sender) override;
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void PathsReceived() override {}

    /// Shows the box above `owner` with `word` (when not empty) as its text, all selected,
    /// and the focus in it.
    void Open(TForm& owner, const std::string& word);

    /// The word as typed, as bytes.
    std::string Word() const;
    /// True when the word's case must match.
    bool MatchCase() const;
    /// Says that the last search found nothing; any other search clears it.
    void ShowNotFound(bool notFound);
    /// The status line's text ("" when there is nothing to say).
    std::string Status() const;

    TNotifyEvent OnFindNext;
    TNotifyEvent OnFindPrevious;

    // The components, in layout order.
    TPanel* pnlButtons = nullptr;
    TButton* btnNext = nullptr;
    TButton* btnPrevious = nullptr;
    TPanel* pnlFind = nullptr;
    TLabel* lblFind = nullptr;
    TEdit* edtFind = nullptr;
    TCheckBox* chkCase = nullptr;
    TLabel* lblStatus = nullptr;

private:
    void CreateLayout();
    void FindNext();
    void FindPrevious();
};

/// The find box, once created.
extern TFindForm* FindForm;

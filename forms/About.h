#pragma once

#include "TForm.h"

#include <string>

class TImage;
class TLabel;
class TMemo;
class TPanel;

// The about box: the running executable's icon and name, the machine's free and total
// memory and swap as each showing finds them, the maker's web page (a click opens it) and a
// fixed note. It is shown modally, stays on top, and Esc closes it whatever has the focus.
class TAboutBox final : public TForm {
public:
    TAboutBox();

    std::string ClassName() const override { return "TAboutBox"; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void LblURLClick(TObject* Sender);

    /// The name shown for the executable at `exeName`: its file name without the folder and
    /// without the last extension.
    static std::string ProgramName(const std::string& exeName);

    // The components, in declaration order.
    TLabel* LblURL = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* ImgExe = nullptr;
    TLabel* LblCopy = nullptr;
    TPanel* Panel2 = nullptr;
    TMemo* Memo1 = nullptr;

private:
    void CreateLayout();
    void BindHandlers();
};

/// The about box, once created.
extern TAboutBox* AboutBox;

/*
 * Builds a fixed-size dialog in its constructor and fills in the changing parts later through
 * event handlers. The creation handler supplies the program's icon and name, while the show
 * handler replaces the memory captions, so those figures are renewed at each showing. The note and
 * the web address are constants set during layout. Clicking the address label opens whatever its
 * caption holds, and the form's key handler closes the box on Esc.
 */
#include "About.h"

#include "SysUtils.h"
#include "TApplication.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TMemoryStatus.h"
#include "TPanel.h"
#include "iUtils.h"

#include <algorithm>
#include <limits>

// The constructor does not set this pointer, so TBaseForm::SysMenuCommand tests it for null before
// showing the box.
TAboutBox* AboutBox = nullptr;

namespace {

constexpr int ClientWidth = 305;
constexpr int ClientHeight = 226;
constexpr const char* FontName = "Courier New";
constexpr int FontPixels = 13;
constexpr int CopyFontPixels = 16;
constexpr int HeaderHeight = 49;
constexpr int MemoryLineHeight = 20;
constexpr int NoteHeight = 98;
constexpr int NoteBorder = 5;
constexpr TPoint IconAt{16, 8};
constexpr int LayoutIconSize = 33; // until the icon is in
constexpr int IconSize = 32;
constexpr TPoint NameAt{72, 16};
constexpr TColor HotLight{0, 102, 204};
constexpr const char* Address = "https://pagememo.example/";
constexpr const char* Note = "P  M  D  V    2  0  0  3\r\n"
                             "Win2000  service  pack 2\r\n"
                             "g++ 12  Debian  update 2\r\n"
                             "------------------------\r\n"
                             "no Registory (only .ini)\r\n";

TPanel* Panel(TWinControl* parent, const char* name, TAlign align, int height)
{
    return CreateDocked<TPanel>(parent, name, align, ClientWidth, height);
}

TLabel* Label(TWinControl* parent, const char* name, TAlign align, int height, const char* caption)
{
    auto* label = CreateDocked<TLabel>(parent, name, align, ClientWidth, height);
    label->SetAlignment(TAlignment::Center, TTextLayout::Center);
    label->SetCaption(caption);
    return label;
}

// The figures are 64-bit all the way, so no size ever shows as negative.
std::string MemoryLine(const char* name, uint64_t available, uint64_t total)
{
    // Caps the value before the signed conversion: 2^63 bytes becomes 2^63 - 1 instead of a
    // negative number.
    const auto count = [](uint64_t bytes) {
        return static_cast<int64_t>(std::min<uint64_t>(bytes, std::numeric_limits<int64_t>::max()));
    };
    return std::string(name) + ":" + SizeText(count(available)) + "(" + SizeText(count(total)) + ")";
}

} // namespace

TAboutBox::TAboutBox() : TForm("AboutBox")
{
    // The layout has to come first, because BindHandlers dereferences LblURL, which is null until
    // CreateLayout makes it.
    CreateLayout();
    BindHandlers();
}

void TAboutBox::CreateLayout()
{
    SetCaption("バージョン情報");
    SetBorderStyle(TBorderStyle::Dialog);
    SetStayOnTop(true);
    // The memo gets the focus below, so the form must see keys ahead of its controls for Esc to
    // reach FormKeyDown.
    SetKeyPreview(true);
    SetCenterOnFirstShow(true);
    SetFixedSize({ClientWidth, ClientHeight});
    const TColor window = SystemColor(TSysColor::Window);
    SetColor(window);
    SetFont(FontName, FontPixels);

    // Docked in the order the dock layout places them: the tops, the bottom, then the rest.
    Panel1 = Panel(this, "Panel1", TAlign::Top, HeaderHeight);
    ImgExe = new TImage(Panel1, "ImgExe");
    ImgExe->SetDesignSize(LayoutIconSize, LayoutIconSize);
    ImgExe->SetAutoSize(true);
    ImgExe->SetPosition(IconAt);
    LblCopy = new TLabel(Panel1, "LblCopy");
    LblCopy->SetFont(FontName, CopyFontPixels);
    LblCopy->SetAlignment(TAlignment::LeftJustify, TTextLayout::Center);
    LblCopy->SetAutoSize(true);
    // A placeholder that FormCreate replaces with the program's name; the captions of Label1 and
    // Label2 likewise last only until FormShow.
    LblCopy->SetCaption("ExeName");
    LblCopy->SetPosition(NameAt);
    Label1 = Label(this, "Label1", TAlign::Top, MemoryLineHeight, "Label1");
    Label2 = Label(this, "Label2", TAlign::Top, MemoryLineHeight, "Label2");
    Panel2 = Panel(this, "Panel2", TAlign::Bottom, NoteHeight);
    Panel2->SetBorderWidth(NoteBorder);
    Memo1 = new TMemo(Panel2, "Memo1");
    // The border takes 5 pixels on each side, leaving 305 - 10 = 295 by 98 - 10 = 88 for the note.
    Memo1->SetDesignSize(ClientWidth - 2 * NoteBorder, NoteHeight - 2 * NoteBorder);
    Memo1->SetAlign(TAlign::Client);
    Memo1->Lines().SetText(Note);
    Memo1->SetCentered(true);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(TScrollBars::None);
    // Five lines of the monospace faces that stand in for the layout's one need all 88 rows.
    Memo1->SetMargin(0);
    // What the docked rows leave for the address: 226 - 49 - 2 * 20 - 98 = 39 pixels. Changing any
    // of those heights changes this one too.
    const int addressHeight = ClientHeight - HeaderHeight - 2 * MemoryLineHeight - NoteHeight;
    LblURL = Label(this, "LblURL", TAlign::Client, addressHeight, Address);
    LblURL->SetFont(FontName, FontPixels, TFontStyle::Underline);
    LblURL->SetTextColor(HotLight);
    LblURL->SetCursor(TCursor::HandPoint);
    Memo1->SetFocus();
}

void TAboutBox::BindHandlers()
{
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
    LblURL->OnClick = [this](TObject* sender) { LblURLClick(sender); };
}

std::string TAboutBox::ProgramName(const std::string& exeName)
{
    // Only the last extension goes: "tool.v2.exe" gives "tool.v2".
    return ChangeFileExt(ExtractFileName(exeName), "");
}

void TAboutBox::FormCreate(TObject*)
{
    // Without an application object or a usable icon the image is left without a picture, but the
    // name is still set.
    if (Application)
        if (const TPicture icon = Application->Icon(IconSize); !icon.Empty())
            ImgExe->SetPicture(icon);
    LblCopy->SetCaption(ProgramName(ApplicationExeName()));
}

void TAboutBox::FormShow(TObject*)
{
    // One reading serves both lines, so the RAM and swap figures belong to the same moment.
    const TMemoryStatus status = TMemoryStatus::Read();
    // The trailing space pads the name to the four characters of "SWAP".
    Label1->SetCaption(MemoryLine("RAM ", status.AvailPhys, status.TotalPhys));
    Label2->SetCaption(MemoryLine("SWAP", status.AvailPageFile, status.TotalPageFile));
}

void TAboutBox::FormKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    // Key is left unchanged, and keys other than Esc have no effect here.
    if (Key == VK::Escape)
        Close();
}

void TAboutBox::LblURLClick(TObject*)
{
    // The caption doubles as the link target, so changing the displayed text also changes what
    // opens.
    ShellOpen(LblURL->Caption());
}

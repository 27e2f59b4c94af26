// The main window's layout: the component tree in layout order, as a table.

#include "Main.h"

#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"

#include "SkinResources.h"

namespace {

constexpr int DesignLeft = 198;
constexpr int DesignTop = 346;
constexpr int DesignWidth = 251;
// UnshadedHeight in Main.cpp repeats this 300, and a click that unshades the window goes back to
// that value. Change both together, or the window unshades to a height other than the one it
// started with.
constexpr int DesignHeight = 300;
constexpr int MinWidth = 250;
constexpr int FontPixels = 13;
constexpr const char* FontName = "ＭＳ ゴシック";
// The shade click takes the height of imgCaption as the shaded height, so the caption's 22 in the
// table, this value and the shaded height given to SetSizeBounds have to agree.
constexpr int TitleHeight = 22;
constexpr int FooterHeight = 30;
constexpr int EdgeWidth = 6;
constexpr int MemoBorder = 5;
constexpr int FootRowHeight = 24;

// One bit for each flag, so a row can join them with | and Image can test each by itself: AutoSize
// | Stretch is 3, which leaves Center, 4, unset.
enum TImageFlag : unsigned { AutoSize = 1, Stretch = 2, Center = 4, Proportional = 8, Transparent = 16 };

// Where the skin has no picture, a plain one of this grey stands in.
constexpr TColor MissingPicture{204, 204, 204};

constexpr auto Panel = CreateDocked<TPanel>;

TImage* Image(TWinControl* parent, const char* name, const char* picture, TAlign align, int width, int height,
              unsigned flags, const char* hint = "", TCursor cursor = TCursor::Arrow)
{
    auto* image = new TImage(parent, name);
    image->SetDesignSize(width, height);
    image->LoadPicture(SkinResourcePath(std::string(picture) + ".bmp"), width, height, MissingPicture);
    image->SetAutoSize((flags & AutoSize) != 0);
    image->SetStretch((flags & Stretch) != 0);
    image->SetCenter((flags & Center) != 0);
    image->SetProportional((flags & Proportional) != 0);
    image->SetTransparent((flags & Transparent) != 0);
    // An auto-sized image docked to the client area keeps the size of the area.
    if (align == TAlign::Client)
        image->SetDesignSize(width, height);
    image->SetHint(hint);
    image->SetCursor(cursor);
    image->SetAlign(align);
    return image;
}

} // namespace

// Has to run before BindHandlers and the rest of the constructor: the component pointers are null
// until the rows here fill them, and that later code uses them unchecked.
void TMainForm::CreateLayout()
{
    SetBounds(DesignLeft, DesignTop, DesignWidth, DesignHeight);
    SetCaption("MainForm");
    SetBorderStyle(TBorderStyle::None);
    const TColor window = SystemColor(TSysColor::Window);
    SetColor(window);
    SetMinimumSize({MinWidth, 0});
    // Shaded, the window is its title bar; otherwise it is at least the title and the footer.
    SetSizeBounds({MinWidth, TitleHeight + FooterHeight}, TitleHeight);
    SetTitleHeight(TitleHeight);
    SetFont(FontName, FontPixels);

    const int W = DesignWidth;
    // The heights follow from the frame: 300 - 22 leaves 278 for the body, and 278 - 30 leaves 248
    // for the edges and the editor above the footer.
    const int bodyHeight = DesignHeight - TitleHeight;
    const int edgeHeight = bodyHeight - FooterHeight;
    const TCursor sizeAll = TCursor::SizeAll;

    // clang-format off
    //        parent       name           picture        align           size                  flags / hint / cursor
    pnlHeader = Panel(this, "pnlHeader", TAlign::Top, W, TitleHeight);
    // The widths of a row add up to the window's: 22 + 19 + 20 for the buttons and 190 for the
    // title make 251.
    imgClose = Image(pnlHeader, "imgClose", "imgClose", TAlign::Left, 22, 22, AutoSize, "close");
    imgShade = Image(pnlHeader, "imgShade", "imgShade", TAlign::Right, 19, 22, AutoSize, "shade");
    imgMaxMin = Image(pnlHeader, "imgMaxMin", "imgMaxMin", TAlign::Right, 20, 22, AutoSize, "not implemented");
    imgTitle = Image(pnlHeader, "imgTitle", "imgTitle", TAlign::Client, 190, 22, AutoSize | Stretch);
    // Shares the client area with imgTitle. Its transparency lets the stretched title picture show
    // around the centred caption, and a left press on it begins the window's move.
    imgCaption = Image(pnlHeader, "imgCaption", "imgCaption", TAlign::Client, 190, 22,
                       AutoSize | Center | Proportional | Transparent, "move", sizeAll);

    pnlBody = Panel(this, "pnlBody", TAlign::Client, W, bodyHeight);
    // Both side edges use the one picture, imgLeft.
    imgRight = Image(pnlBody, "imgRight", "imgLeft", TAlign::Right, EdgeWidth, edgeHeight, AutoSize | Stretch, "resize", sizeAll);
    imgLeft = Image(pnlBody, "imgLeft", "imgLeft", TAlign::Left, EdgeWidth, edgeHeight, AutoSize | Stretch, "resize", sizeAll);
    pnlMemo = Panel(pnlBody, "pnlMemo", TAlign::Client, W - 2 * EdgeWidth, edgeHeight);
    memBody = new TMemo(pnlMemo, "memBody");
    // The panel's border, set below, takes 5 on each side: 251 - 12 - 10 gives a width of 229, and
    // 248 - 10 a height of 238.
    memBody->SetDesignSize(W - 2 * EdgeWidth - 2 * MemoBorder, edgeHeight - 2 * MemoBorder);
    memBody->SetAlign(TAlign::Client);
    pnlFooter = Panel(pnlBody, "pnlFooter", TAlign::Bottom, W, FooterHeight);
    imgFootLeft = Image(pnlFooter, "imgFootLeft", "imgFootLeft", TAlign::Left, 6, 30, AutoSize);
    imgResize = Image(pnlFooter, "imgResize", "imgResize", TAlign::Right, 21, 30, AutoSize, "resize", sizeAll);
    // What the two corner pictures leave of the footer: 251 - 6 - 21 = 224.
    pnlFootBody = Panel(pnlFooter, "pnlFootBody", TAlign::Client, 224, FooterHeight);
    imgBottom = Image(pnlFootBody, "imgBottom", "imgBottom", TAlign::Bottom, 224, 6, Stretch, "resize", sizeAll);
    lblPage = new TLabel(pnlFootBody, "lblPage");
    // 224 less imgPage's 24 and imgAbout's 20 leaves 180, and the footer's 30 less the 6 of
    // imgBottom leaves the row height of 24.
    lblPage->SetDesignSize(180, FootRowHeight);
    lblPage->SetAlignment(TAlignment::Center, TTextLayout::Center);
    // Stands until the navigation starts on the page store and puts the first page label here.
    lblPage->SetCaption("page");
    lblPage->SetAlign(TAlign::Client);
    // One picture serves both directions: imgPageMouseDown steps back for a press in columns 0 to
    // 10 and forward for the rest, so a picture of another width needs PageIconBackColumns looked
    // at too.
    imgPage = Image(pnlFootBody, "imgPage", "imgPage", TAlign::Left, 24, 24, AutoSize, "<<->>");
    imgAbout = Image(pnlFootBody, "imgAbout", "imgAbout", TAlign::Right, 20, 24, AutoSize);
    // clang-format on

    pnlMemo->SetBorderWidth(MemoBorder);
    for (TPanel* panel : {pnlBody, pnlMemo, pnlFooter, pnlFootBody})
        panel->SetColor(window);
    memBody->SetFont(FontName, FontPixels);
    memBody->SetFocus();
}

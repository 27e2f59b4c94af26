#include "Main.h"

#include "About.h"
#include "AppFiles.h"
#include "TImage.h"
#include "TApplication.h"
#include "TLabel.h"
#include "TTimer.h"
#include "TMemo.h"
#include "iMemo.h"

TMainForm* MainForm = nullptr;
std::unique_ptr<TMemoList> MemoList;

namespace {

constexpr int PageIconBackColumns = 11; // columns 0..10 of the page icon step back
constexpr int UnshadedHeight = 300;
constexpr int AutoSaveDelayMs = 2000; // after the last change
// The longest a change waits for its autosave while typing goes on without a pause.
constexpr int AutoSaveLongestWaitMs = 10000;

} // namespace

TMainForm::TMainForm()
    : TBaseForm("MainForm"), m_navigation([this](const std::string& text) { lblPage->SetCaption(text); })
{
    CreateLayout();
    BindHandlers();
    m_autoSave = new TTimer(this, AutoSaveDelayMs, AutoSaveLongestWaitMs);
    m_autoSave->OnTimer = [this](TObject*) { AutoSave(); };
    memBody->OnChange = [this](TObject*) { m_autoSave->Restart(); };
}

void TMainForm::AutoSave()
{
    if (!MemoList)
        return;
    try {
        MemoList->SaveIfChanged();
    } catch (const std::exception&) {
        // Silent by design: the next change tries again and the exit write reports.
    }
}

TMainForm::~TMainForm() = default;

void TMainForm::BindHandlers()
{
    using namespace std::placeholders;
    imgPage->OnMouseDown = std::bind(&TMainForm::imgPageMouseDown, this, _1, _2, _3, _4, _5);
    imgCaption->OnMouseDown = std::bind(&TMainForm::imgCaptionMouseDown, this, _1, _2, _3, _4, _5);
    imgRight->OnMouseDown = std::bind(&TMainForm::imgRightMouseDown, this, _1, _2, _3, _4, _5);
    imgLeft->OnMouseDown = std::bind(&TMainForm::imgLeftMouseDown, this, _1, _2, _3, _4, _5);
    imgBottom->OnMouseDown = std::bind(&TMainForm::imgBottomMouseDown, this, _1, _2, _3, _4, _5);
    imgResize->OnMouseDown = std::bind(&TMainForm::imgResizeMouseDown, this, _1, _2, _3, _4, _5);
    imgShade->OnClick = [this](TObject* sender) { imgShadeClick(sender); };
    imgClose->OnDblClick = [this](TObject* sender) { imgCloseDblClick(sender); };
    imgAbout->OnClick = [this](TObject* sender) { imgAboutClick(sender); };
}

void TMainForm::FormShow(TObject* Sender)
{
    TBaseForm::FormShow(Sender);
    MemoList = std::make_unique<TMemoList>(memBody->Lines(), AppFileName(".dat"));
    m_navigation.Start(MemoList.get());
    if (Application)
        Application->OnSaveRequest = [this](TObject*) { AutoSave(); };
}

void TMainForm::FormDestroy(TObject* Sender)
{
    TBaseForm::FormDestroy(Sender);
    m_autoSave->Stop();
    // The store goes whatever happens; its last write may still fail and is reported.
    if (std::unique_ptr<TMemoList> store = std::move(MemoList))
        store->Close();
}

void TMainForm::FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    TBaseForm::FormKeyDown(Sender, Key, Shift);
    if (!Shift.Has(TShiftState::Ctrl))
        return;
    switch (Key) {
    case VK::A: memBody->SelectAll(); break;
    case VK::N: m_navigation.Step(+1); break;
    case VK::P: m_navigation.Step(-1); break;
    default: break;
    }
}

void TMainForm::imgPageMouseDown(TObject*, TMouseButton, TShiftState, int X, int)
{
    m_navigation.Step(X < PageIconBackColumns ? -1 : +1);
}

void TMainForm::StartMove()
{
    BeginMouseMove();
}

void TMainForm::MoveOnLeftPress(TMouseButton button)
{
    if (button == TMouseButton::Left)
        StartMove();
}

void TMainForm::imgCaptionMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    MoveOnLeftPress(Button);
}

void TMainForm::imgRightMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    MoveOnLeftPress(Button);
}

void TMainForm::imgLeftMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    MoveOnLeftPress(Button);
}

void TMainForm::imgBottomMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    MoveOnLeftPress(Button);
}

void TMainForm::imgResizeMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    MoveOnLeftPress(Button);
}

void TMainForm::imgShadeClick(TObject*)
{
    const int titleHeight = imgCaption->height();
    SetHeight(Height() == titleHeight ? UnshadedHeight : titleHeight);
}

void TMainForm::imgCloseDblClick(TObject*)
{
    Close();
}

void TMainForm::imgAboutClick(TObject*)
{
    if (AboutBox)
        AboutBox->ShowModal();
}

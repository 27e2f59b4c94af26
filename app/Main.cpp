#include "Main.h"

#include "About.h"
#include "AppFiles.h"
#include "Exception.h"
#include "Find.h"
#include "TApplication.h"
#include "TBusyCursor.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TTimer.h"
#include "iMemo.h"

#include <chrono>
#include <utility>

TMainForm* MainForm = nullptr;
std::unique_ptr<TMemoList> MemoList;

namespace {

constexpr int PageIconBackColumns = 11; // columns 0..10 of the page icon step back
constexpr int UnshadedHeight = 300;
constexpr int AutoSaveDelayMs = 2000; // after the last change
// Pages of this many bytes in all take long enough to search (and the page found to show)
// that the user sees the busy cursor.
constexpr size_t BusySearchBytes = 4 * 1024 * 1024;

size_t PageBytes(TMemoList& store)
{
    size_t bytes = 0;
    for (int page = 0; page < store.PageCount(); ++page)
        bytes += store.PageSize(page); // the file's bytes: a legacy page is not decoded for this
    return bytes;
}
// A flip that leaves or shows pages of this many bytes in all takes long enough (the editor
// takes the page in one piece) that the user sees the busy cursor.
constexpr size_t BusyFlipBytes = 4 * 1024 * 1024;
// The longest a change waits for its autosave while typing goes on without a pause.
constexpr int AutoSaveLongestWaitMs = 10000;
// Beside the page number while the pages cannot be written: "not saved".
constexpr const char* UnsavedMark = " 未保存";
const QColor UnsavedColor{192, 0, 0};
// How often the window looks whether the background read of the page file is over.
constexpr int LoadWatchMs = 100;
// A notice the program raises by itself waits for a pause in the typing this long, the same
// pause after which the pages are written, for as long as the typing goes on (the mark on the
// page label tells at once); the window looks this often whether the pause has come.
constexpr auto NoticePause = std::chrono::milliseconds(AutoSaveDelayMs);
constexpr int NoticeLookMs = 100;

} // namespace

TMainForm::TMainForm()
    : TBaseForm("MainForm"), m_navigation([this](const std::string& text) { LabelPage(text); },
                                          [this](int page) {
                                              memBody->CommitComposition();
                                              memBody->SetPage(page);
                                          })
{
    CreateLayout();
    BindHandlers();
    m_labelColor = lblPage->TextColor();
    // Until the page store exists nothing typed would have a page to go to: the editor
    // takes text only once the store holds the pages (and never when the page file cannot
    // be read, so nothing typed then can be lost).
    memBody->SetReadOnly(true);
    m_autoSave = new TTimer(this, AutoSaveDelayMs, AutoSaveLongestWaitMs);
    m_autoSave->OnTimer = [this](TObject*) { AutoSave(); };
    memBody->OnChange = [this](TObject*) { m_autoSave->Restart(); };
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    m_noticeWait = new TTimer(this, NoticeLookMs, NoticeLookMs);
    m_noticeWait->OnTimer = [this](TObject*) { ShowNoticesAfterAPause(); };
    m_loadWatch = new TTimer(this, LoadWatchMs, LoadWatchMs);
    m_loadWatch->OnTimer = [this](TObject*) {
        // A read that fails on the way is the program's own news, not an answer to the user.
        try {
            WatchLoad();
        } catch (const std::exception& failure) {
            Notify(failure.what());
        }
    };
}

void TMainForm::WatchLoad()
{
    if (!MemoList)
        return;
    if (MemoList->Loading()) {
        // The first look comes after the first frame: from then on the rest is read.
        MemoList->ReadOn();
        m_loadWatch->Restart();
        return;
    }
    try {
        MemoList->WaitUntilLoaded();
        m_allRead = true;
        HintPage();
    } catch (const Exception& failure) {
        // As with a file that cannot be read at the start: no store, and no typing that
        // would be lost. What was typed into the pages read so far never goes to the page
        // file, so it goes to a rescue file, and the error says where.
        const std::unique_ptr<TMemoList> store = std::move(MemoList);
        m_navigation.Start(nullptr);
        HintPage();
        memBody->SetReadOnly(true);
        store->StoreCurrent();
        if (store->Unsaved())
            if (const std::optional<std::string> rescued = store->Rescue())
                throw ERescued(failure.Message(), *rescued);
        throw;
    }
}

void TMainForm::AutoSave()
{
    if (!MemoList)
        return;
    try {
        MemoList->SaveIfChanged();
        SetSaveFailing(false);
        NotifyStoreNotice();
    } catch (const Exception& failure) {
        ReportSaveFailure(failure.Message());
    }
}

void TMainForm::SaveRequest()
{
    if (!MemoList)
        return;
    try {
        MemoList->SaveIfChanged();
        SetSaveFailing(false);
        NotifyStoreNotice();
    } catch (const Exception& failure) {
        // The session may end without another word to us (the display goes and takes the
        // process with it), so what cannot go where it belongs goes to a rescue file now.
        const std::optional<std::string> rescued = MemoList->Rescue();
        ReportSaveFailure(rescued ? ERescued(failure.Message(), *rescued).Message()
                                  : ENowhereWritten(failure.Message()).Message());
    }
}

void TMainForm::WriteAtAbruptEnd()
{
    const std::unique_ptr<TMemoList> store = std::move(MemoList);
    if (!store)
        return;
    const auto say = [](const std::string& text) {
        if (Application)
            Application->PrintException(text);
    };
    // No window is left to show a busy cursor in.
    store->OnWait = nullptr;
    try {
        store->SaveIfChanged();
    } catch (const Exception& failure) {
        std::optional<std::string> rescued;
        try {
            rescued = store->Rescue();
        } catch (...) {
            // The way out goes on whatever the rescue meets; the old file stays whole.
        }
        // Without a window there is nowhere left to keep the pages: standard error says so
        // plainly, for whoever reads the session's log.
        say(rescued ? ERescued(failure.Message(), *rescued).Message()
                    : EPagesLost(failure.Message()).Message());
    } catch (const std::exception& failure) {
        say(failure.what());
    }
    if (const std::optional<std::string> notice = store->TakeNotice())
        say(*notice);
}

void TMainForm::ShowNotice(TMemoList& store)
{
    if (const std::optional<std::string> notice = store.TakeNotice(); notice && Application)
        Application->ShowException(*notice);
}

void TMainForm::NotifyStoreNotice()
{
    if (MemoList)
        if (const std::optional<std::string> notice = MemoList->TakeNotice())
            Notify(*notice);
}

void TMainForm::Notify(const std::string& text)
{
    m_notices.push_back(text);
    ShowNoticesAfterAPause();
}

void TMainForm::ShowNoticesAfterAPause()
{
    // A box that comes up under the user's fingers takes the next keys, and a space or an
    // Enter among them dismisses it unread: it waits until the typing has paused.
    if (!Application || std::chrono::steady_clock::now() - Application->LastInput() >= NoticePause)
        ShowNotices();
    else
        m_noticeWait->Restart();
}

void TMainForm::ShowNotices()
{
    m_noticeWait->Stop();
    std::vector<std::string> notices;
    notices.swap(m_notices);
    if (!Application)
        return;
    for (const std::string& notice : notices)
        Application->ShowNotice(notice);
}

void TMainForm::ReportSaveFailure(const std::string& message)
{
    // One box for a spell of failures; the mark on the page label stays until a write
    // succeeds, so typing into a store that cannot be written is never unnoticed, and the
    // box does not come back at every change.
    const bool first = !m_saveFailing;
    SetSaveFailing(true);
    if (first)
        Notify(message);
}

void TMainForm::SetSaveFailing(bool failing)
{
    if (failing == m_saveFailing)
        return;
    m_saveFailing = failing;
    lblPage->SetTextColor(failing ? UnsavedColor : m_labelColor);
    LabelPage(m_pageLabel);
}

void TMainForm::LabelPage(const std::string& text)
{
    m_pageLabel = text;
    lblPage->SetCaption(m_saveFailing ? text + UnsavedMark : text);
    HintPage();
}

void TMainForm::HintPage()
{
    // The count waits for nothing: until the background read is over it is not yet known.
    if (!MemoList) {
        lblPage->SetHint("");
        return;
    }
    lblPage->SetHint(
        PageHint(MemoList->Current(), m_allRead ? std::optional<int>(MemoList->PageCount()) : std::nullopt));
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
    // The store puts its first page in as it is made.
    memBody->SetPage(0);
    MemoList = std::make_unique<TMemoList>(memBody->Lines(), AppFileName(".dat"));
    memBody->SetReadOnly(false);
    // A flip, an autosave or the exit that needs a page still being read waits for it.
    MemoList->OnWait = [](const std::function<void()>& wait) {
        TBusyCursor busy;
        wait();
    };
    m_navigation.Start(MemoList.get());
    m_loadWatch->Restart();
    if (Application)
        Application->OnSaveRequest = [this](TObject*) { SaveRequest(); };
}

void TMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!MemoList || m_exitWritten)
        return;
    // A word still being composed is part of the text the user sees: it goes with the pages.
    memBody->CommitComposition();
    try {
        MemoList->WaitUntilLoaded();
    } catch (const Exception&) {
        // The read failed part way: reported (with the rescue of what was typed) as the
        // watch on the read reports it, and the window stays for the user to read it.
        WatchLoad();
    }
    try {
        MemoList->Close();
    } catch (const ERescued& rescued) {
        // The pages are safe, though not where they belong: the exit says where.
        m_exitFailure = rescued.Message();
    } catch (const Exception& failure) {
        // No place took the pages: the window stays open with the text in it, however the
        // close was asked for, until a close finds room for them.
        CanClose = false;
        SetSaveFailing(true);
        ShowNotices();
        if (Application) {
            ShowNotice(*MemoList);
            const ENowhereWritten nowhere(failure.Message());
            Application->PrintException(nowhere.Message());
            // A close that the user asked for gets its answer at once; one that a signal
            // asked for comes to the user like any other news of the program's own.
            if (Application->EndingBySignal())
                Notify(nowhere.Message());
            else
                Application->ShowException(nowhere.Message());
        }
        return;
    }
    m_exitWritten = true;
    m_autoSave->Stop();
}

void TMainForm::FormDestroy(TObject* Sender)
{
    TBaseForm::FormDestroy(Sender);
    m_autoSave->Stop();
    if (Application)
        Application->OnSaveRequest = nullptr;
    m_loadWatch->Stop();
    // What was held back for a pause in the typing is told now, in the boxes of the exit.
    m_noticeWait->Stop();
    for (const std::string& notice : std::exchange(m_notices, {}))
        if (Application)
            Application->ShowException(notice);
    // The store goes whatever happens; its last write may still fail and is reported.
    if (std::unique_ptr<TMemoList> store = std::move(MemoList); store && m_exitWritten) {
        // The close has written the pages already.
        ShowNotice(*store);
        if (m_exitFailure)
            throw Exception(*m_exitFailure);
    } else if (store) {
        // The backup that holds the bytes after a NUL is made before the page file is
        // written; the user hears of it even when that write then fails, or would copy the
        // rescue file over the page file without knowing what only the backup holds.
        try {
            store->Close();
        } catch (...) {
            ShowNotice(*store);
            throw;
        }
        ShowNotice(*store);
    }
}

void TMainForm::FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    TBaseForm::FormKeyDown(Sender, Key, Shift);
    if (Key == VK::F3 && !Shift.Has(TShiftState::Ctrl) && !Shift.Has(TShiftState::Alt)) {
        FindAgain(Shift.Has(TShiftState::Shift) ? TFindDirection::Backward : TFindDirection::Forward);
        return;
    }
    if (!Shift.Has(TShiftState::Ctrl))
        return;
    switch (Key) {
    case VK::A: memBody->SelectAll(); break;
    case VK::F: ShowFindBox(); break;
    case VK::N: StepPage(+1); break;
    case VK::P: StepPage(-1); break;
    default: break;
    }
}

void TMainForm::ShowFindBox()
{
    // Made at its first use: a run that never finds anything pays nothing for it, in memory
    // or in the settings file.
    if (!FindForm && Application)
        Application->CreateForm(FindForm);
    if (!FindForm)
        return;
    FindForm->OnFindNext = [this](TObject*) { FindFromBox(TFindDirection::Forward); };
    FindForm->OnFindPrevious = [this](TObject*) { FindFromBox(TFindDirection::Backward); };
    FindForm->Open(*this, memBody->SelectedText());
}

void TMainForm::FindFromBox(TFindDirection direction)
{
    m_findWord = FindForm ? FindForm->Word() : std::string();
    m_findCase = FindForm && FindForm->MatchCase() ? TCaseSense::Match : TCaseSense::Ignore;
    FindWord(direction);
}

void TMainForm::FindAgain(TFindDirection direction)
{
    if (m_findWord.empty())
        ShowFindBox();
    else
        FindWord(direction);
}

void TMainForm::FindWord(TFindDirection direction)
{
    if (!MemoList || m_findWord.empty())
        return;
    // The search and the selection it makes work on the text as the user sees it.
    memBody->CommitComposition();
    const TFindPattern pattern(m_findWord, m_findCase);
    std::optional<TBusyCursor> busy;
    if (PageBytes(*MemoList) >= BusySearchBytes)
        busy.emplace();
    // Forward to the first match that starts after the selection's start (at the caret when
    // nothing is selected), backward to the last that starts before it: each press moves on,
    // also to a match that overlaps the one just found.
    const TByteRange selection = memBody->SelectionBytes();
    const bool forward = direction == TFindDirection::Forward;
    const size_t from = forward && selection.End > selection.Start ? selection.Start + 1 : selection.Start;
    const std::optional<TFound> found = MemoList->Find(pattern, direction, from);
    if (FindForm)
        FindForm->ShowNotFound(!found);
    if (!found)
        return;
    // A flip like any other: the page left is stored and the label follows.
    if (found->Page != MemoList->Current()) {
        m_navigation.Go(found->Page);
        ShowNotices();
    }
    memBody->SelectBytes(found->Match.Start, found->Match.End);
}

void TMainForm::imgPageMouseDown(TObject*, TMouseButton, TShiftState, int X, int)
{
    StepPage(X < PageIconBackColumns ? -1 : +1);
}

void TMainForm::StepPage(int delta)
{
    std::optional<TBusyCursor> busy;
    if (MemoList) {
        const int current = MemoList->Current();
        if (MemoList->PageSize(current) + MemoList->PageSize(current + delta) >= BusyFlipBytes)
            busy.emplace();
    }
    m_navigation.Step(delta);
    ShowNotices();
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

#pragma once

#include "Base.h"
#include "PageNavigation.h"
#include "iFind.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TImage;
class TLabel;
class TMemo;
class TMemoList;
enum class TFindDirection;
class TPanel;

// The memo pad's window: a self-drawn classic frame around a plain text editor that shows
// one page of the page store at a time.
class TMainForm final : public TBaseForm {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    std::string ClassName() const override { return "TMainForm"; }

    void FormShow(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    /// Writes the pages as the exit writes them (to the page file, or else to a rescue file)
    /// before the window may close. When no place at all takes them, the window stays open
    /// with the text in it, and the box says that closing again once there is room writes it.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void PathsReceived() override {}

    void imgPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgCaptionMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgRightMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgLeftMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgBottomMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgResizeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgShadeClick(TObject* Sender);
    void imgCloseDblClick(TObject* Sender);
    void imgAboutClick(TObject* Sender);

    /// Asks the store for the requested page and labels it.
    void ShowPage() { m_navigation.ShowPage(); }
    /// Begins a move of the window by the mouse.
    void StartMove();

    int PageNo() const { return m_navigation.PageNo(); }

    /// Opens the find box with the editor's selection as its word.
    void ShowFindBox();
    /// Finds the find box's word from the caret or the selection, in `direction`.
    void FindFromBox(TFindDirection direction);
    /// Finds the last word again without the box (the box opens when there is none yet).
    void FindAgain(TFindDirection direction);

    /// Writes the pages now when they changed since the last write. A failure marks the page
    /// label until a write succeeds again and shows the error box once per spell of failures;
    /// the next change tries again.
    void AutoSave();
    /// The same, when the session manager asks for a save; a failure also puts the pages in
    /// a rescue file, which the box names.
    void SaveRequest();
    /// Writes the pages, when they changed since the last write, as the process ends without
    /// the loop's return (the toolkit ends it when the display goes); what cannot go where
    /// it belongs goes to a rescue file, and what there is to say goes to standard error.
    /// The store is gone afterwards. Nothing happens once the store has ended.
    static void WriteAtAbruptEnd();
    /// Tells the user `text` in a box that the program raises by itself (not in answer to a
    /// key or a click): held back while the user types, and shown once typing has paused for
    /// a moment, at the next page flip or at the exit, whichever comes first.
    void Notify(const std::string& text);
    /// Shows every notice held back, now.
    void ShowNotices();
    /// True while the last write of the pages failed.
    bool SaveFailing() const { return m_saveFailing; }
    /// Follows the background read of the page file until it is over; a read that failed
    /// on the way is reported, and the store goes as if the file could not be read at all,
    /// so nothing is written from the part read.
    void WatchLoad();

    // The components, in layout order.
    TPanel* pnlHeader = nullptr;
    TImage* imgClose = nullptr;
    TImage* imgShade = nullptr;
    TImage* imgMaxMin = nullptr;
    TImage* imgTitle = nullptr;
    TImage* imgCaption = nullptr;
    TPanel* pnlBody = nullptr;
    TImage* imgRight = nullptr;
    TImage* imgLeft = nullptr;
    TPanel* pnlMemo = nullptr;
    TMemo* memBody = nullptr;
    TPanel* pnlFooter = nullptr;
    TImage* imgFootLeft = nullptr;
    TImage* imgResize = nullptr;
    TPanel* pnlFootBody = nullptr;
    TImage* imgBottom = nullptr;
    TLabel* lblPage = nullptr;
    TImage* imgPage = nullptr;
    TImage* imgAbout = nullptr;

private:
    void CreateLayout();
    void BindHandlers();
    void MoveOnLeftPress(TMouseButton button);
    void FindWord(TFindDirection direction);
    void StepPage(int delta);

    void ReportSaveFailure(const std::string& message);
    static void ShowNotice(TMemoList& store);
    void NotifyStoreNotice();
    void ShowNoticesAfterAPause();
    void SetSaveFailing(bool failing);
    void LabelPage(const std::string& text);
    void HintPage();

    TPageNavigation m_navigation;
    class TTimer* m_autoSave = nullptr;
    std::string m_findWord; // the word last searched for
    TCaseSense m_findCase = TCaseSense::Ignore;
    std::string m_pageLabel;
    QColor m_labelColor;
    bool m_saveFailing = false;
    class TTimer* m_loadWatch = nullptr;
    bool m_allRead = false;             // the page file has been read to its end: the count of pages is known
    std::vector<std::string> m_notices; // held back until typing pauses
    class TTimer* m_noticeWait = nullptr; // looks whether the typing has paused
    // The exit's write of the pages has been made by the close, and what it could not do.
    bool m_exitWritten = false;
    std::optional<std::string> m_exitFailure;
};

/// The main window, once created.
extern TMainForm* MainForm;
/// The page store, from the main window's showing to its destruction; empty when loading
/// the page file failed.
extern std::unique_ptr<TMemoList> MemoList;

#pragma once

#include <functional>
#include <optional>
#include <string>

class TMemoList;

// Page flipping as the main window does it, apart from any window: a requested page index
// that the steps change, the store that selects it, and a label that shows the page number.
class TPageNavigation {
public:
    using TSetLabel = std::function<void(const std::string&)>;
    using TBeforeLeave = std::function<void(int page)>;

    /// `beforeLeave` runs before every flip, ahead of the store's copy of the editor's text
    /// into the page being left: the place to finish what the editor holds only half. It is
    /// given the index of the page the store is about to show.
    explicit TPageNavigation(TSetLabel setLabel, TBeforeLeave beforeLeave = {})
        : m_setLabel(std::move(setLabel)), m_beforeLeave(std::move(beforeLeave))
    {
    }

    /// Binds the store (or none), which already shows its first page since its construction,
    /// and labels that page; PageNo starts at 0.
    void Start(TMemoList* store);
    /// Steps `delta` pages (+1 forward, -1 back) and shows the page. Without a store it does
    /// nothing.
    void Step(int delta);
    /// Shows page `index` as a step to it would. Without a store it does nothing.
    void Go(int index);
    /// Asks the store for PageNo and labels the page shown.
    void ShowPage();

    int PageNo() const { return m_pageNo; }

private:
    TSetLabel m_setLabel;
    TBeforeLeave m_beforeLeave;
    TMemoList* m_store = nullptr;
    int m_pageNo = 0;
};

/// The page label's text for a 0-based page index.
std::string PageLabel(int index);
/// The page label's hint for a 0-based page index and the count of pages ("3 / 8 ページ"),
/// with an ellipsis for a count not yet known.
std::string PageHint(int index, std::optional<int> count);

#include "PageNavigation.h"

#include "iMemo.h"

#include <algorithm>

std::string PageLabel(int index)
{
    return "- " + std::to_string(static_cast<long long>(index) + 1) + " -";
}

std::string PageHint(int index, std::optional<int> count)
{
    const std::string pages = count ? std::to_string(*count) : std::string("…");
    return std::to_string(static_cast<long long>(index) + 1) + " / " + pages + " ページ";
}

void TPageNavigation::Start(TMemoList* store)
{
    m_store = store;
    m_pageNo = 0;
    // The store put its first page into the editor when it was made; selecting it again
    // would only store the untouched editor and show the same text a second time, which for
    // a large first page is the better part of the start-up.
    if (m_store)
        m_setLabel(PageLabel(m_store->Current()));
}

void TPageNavigation::Step(int delta)
{
    if (!m_store)
        return;
    m_pageNo += delta;
    ShowPage();
}

void TPageNavigation::Go(int index)
{
    if (!m_store)
        return;
    m_pageNo = index;
    ShowPage();
}

void TPageNavigation::ShowPage()
{
    if (!m_store)
        return;
    // The store shows the first page for an index below it, and the page it appends for one
    // at the end, which a step from the page shown is at most.
    if (m_beforeLeave)
        m_beforeLeave(std::max(m_pageNo, 0));
    // The requested index follows the page actually shown, so a step forward always moves
    // on from the page in view, however often the first page was stepped back from.
    m_pageNo = m_store->SelectPage(m_pageNo);
    m_setLabel(PageLabel(m_pageNo));
}

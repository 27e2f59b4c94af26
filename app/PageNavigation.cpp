#include "PageNavigation.h"

#include "iMemo.h"

std::string PageLabel(int index)
{
    return "- " + std::to_string(static_cast<long long>(index) + 1) + " -";
}

void TPageNavigation::Start(TMemoList* store)
{
    m_store = store;
    m_pageNo = 0;
    ShowPage();
}

void TPageNavigation::Step(int delta)
{
    if (!m_store)
        return;
    m_pageNo += delta;
    ShowPage();
}

void TPageNavigation::ShowPage()
{
    if (!m_store)
        return;
    // The requested index follows the page actually shown, so a step forward always moves
    // on from the page in view, however often the first page was stepped back from.
    m_pageNo = m_store->SelectPage(m_pageNo);
    m_setLabel(PageLabel(m_pageNo));
}

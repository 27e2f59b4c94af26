#include "iMemo.h"

#include "Files.h"

#include <functional>

namespace {

constexpr char SeparatorByte = '\x01';
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view SeparatorLine = "\x01\r\n";

// Calls `onLine` for every line of `text` by the page file's reading rules: the text ends at
// its first NUL; a line ends at CR LF, a lone CR or an LF; a last line without a line end is
// still a line.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine)
{
    // Not memchr: the empty text of a new page has a null data pointer, which memchr must
    // never be given, even with a length of zero.
    text = text.substr(0, text.find('\0'));
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            onLine(text.substr(start));
            return;
        }
        onLine(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

std::string NormalizedText(std::string_view text)
{
    std::string page;
    ForEachLine(text, [&](std::string_view line) {
        page += line;
        page += LineEnd;
    });
    return page;
}

// The editor's text as a page. A NUL would end the page file's text at the next load and
// take every later page with it, so it is dropped here.
std::string PageFromEditor(std::string text)
{
    if (text.find('\0') != std::string::npos)
        std::erase(text, '\0');
    return NormalizedText(text);
}

} // namespace

std::vector<std::string> ParsePages(std::string_view fileText)
{
    std::vector<std::string> pages;
    std::string page;
    bool open = false; // content lines seen since the last separator
    ForEachLine(fileText, [&](std::string_view line) {
        if (line.size() == 1 && line[0] == SeparatorByte) {
            pages.push_back(std::move(page));
            page.clear();
            open = false;
            return;
        }
        page += line;
        page += LineEnd;
        open = true;
    });
    if (open || pages.empty())
        pages.push_back(std::move(page));
    return pages;
}

std::string FormatPages(const std::vector<std::string>& pages)
{
    size_t size = 0;
    for (const std::string& page : pages)
        size += page.size() + SeparatorLine.size();
    std::string text;
    text.reserve(size);
    for (const std::string& page : pages) {
        text += page;
        text += SeparatorLine;
    }
    return text;
}

TMemoList::TMemoList(TStrings& editorLines, std::string fileName)
    : m_editorLines(editorLines), m_fileName(std::move(fileName))
{
    LoadPages();
    ShowCurrent();
}

int TMemoList::SelectPage(int index)
{
    StoreCurrent();
    if (index < 0)
        m_current = 0;
    else if (index < PageCount())
        m_current = index;
    else {
        m_current = PageCount();
        AddPage({});
    }
    ShowCurrent();
    return m_current;
}

void TMemoList::Close()
{
    StoreCurrent();
    SavePages();
}

bool TMemoList::SaveIfChanged()
{
    StoreCurrent();
    std::string text = FormatPages(m_pages);
    const size_t hash = std::hash<std::string>{}(text);
    if (hash == m_savedHash)
        return false;
    ReplaceFileDurably(m_fileName, text);
    m_savedHash = hash;
    return true;
}

void TMemoList::AddPage(std::string_view text)
{
    m_pages.push_back(NormalizedText(text));
}

void TMemoList::StoreCurrent()
{
    m_pages.at(static_cast<size_t>(m_current)) = PageFromEditor(m_editorLines.Text());
}

void TMemoList::ShowCurrent()
{
    m_editorLines.SetText(m_pages.at(static_cast<size_t>(m_current)));
}

void TMemoList::LoadPages()
{
    m_pages.clear();
    m_current = 0;
    if (auto text = ReadWholeFile(m_fileName))
        m_pages = ParsePages(*text);
    else
        AddPage({});
    m_savedHash = std::hash<std::string>{}(FormatPages(m_pages));
}

void TMemoList::SavePages()
{
    m_buffer = FormatPages(m_pages);
    ReplaceFileDurably(m_fileName, m_buffer);
    m_savedHash = std::hash<std::string>{}(m_buffer);
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

std::string TMemoList::FileText() const
{
    return FormatPages(m_pages);
}

#include "iPageFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace pagefile;

namespace {

// Cuts text that arrives in pieces into lines by the page file's reading rules: the text
// ends at its first NUL; a line ends at CR LF, a lone CR or an LF; a last line without a line
// end is still a line. A CR at the end of one piece and an LF at the start of the next are one
// line end.
class TLineSplitter {
public:
    template <typename OnLine>
    void Feed(std::string_view text, OnLine&& onLine)
    {
        if (m_ended || text.empty())
            return;
        if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
            text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
            m_ended = true;
        }
        size_t start = 0;
        if (m_afterCR && !text.empty() && text[0] == '\n')
            start = 1;
        m_afterCR = false;
        // The next CR and the next LF, each found once by a fast scan and kept until passed.
        size_t nextCR = Find(text, '\r', start);
        size_t nextLF = Find(text, '\n', start);
        while (start < text.size()) {
            const size_t end = std::min(nextCR, nextLF);
            if (end == std::string_view::npos) {
                m_partial.append(text.substr(start));
                return;
            }
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            Emit(text.substr(start, end - start), onLine, crlf);
            start = end + 1;
            if (text[end] == '\r') {
                if (start == text.size())
                    m_afterCR = true;
                else if (text[start] == '\n')
                    ++start;
                nextCR = Find(text, '\r', start);
            }
            if (nextLF < start)
                nextLF = Find(text, '\n', start);
        }
    }

    /// The last line, when the text did not end with a line end.
    template <typename OnLine>
    void Finish(OnLine&& onLine)
    {
        if (!m_partial.empty())
            onLine(std::string_view(m_partial), false);
        m_partial.clear();
    }

private:
    static size_t Find(std::string_view text, char c, size_t from)
    {
        if (from >= text.size())
            return std::string_view::npos;
        const void* hit = std::memchr(text.data() + from, c, text.size() - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data())
                   : std::string_view::npos;
    }

    // `crlf`: the line is followed by CR LF in the same piece, right after its last byte.
    template <typename OnLine>
    void Emit(std::string_view line, OnLine& onLine, bool crlf)
    {
        if (m_partial.empty()) {
            onLine(line, crlf);
            return;
        }
        m_partial.append(line);
        onLine(std::string_view(m_partial), false);
        m_partial.clear();
    }

    std::string m_partial; // the start of a line whose end has not arrived yet
    bool m_afterCR = false;
    bool m_ended = false;
};

// Builds a page's text from its lines, each followed by CR LF. Lines that already stand in
// the input followed by CR LF, one after another, are taken as one run and appended in one
// go when the run ends, so text already in the written form is copied in large pieces.
class TPageText {
public:
    /// Adds one line; `crlf`: CR LF follows it in the same input piece.
    void Add(std::string_view line, bool crlf)
    {
        if (crlf && (m_run.empty() || m_run.data() + m_run.size() == line.data())) {
            m_run = std::string_view(m_run.empty() ? line.data() : m_run.data(),
                                     m_run.size() + line.size() + LineEnd.size());
            return;
        }
        Flush();
        if (crlf) {
            m_run = std::string_view(line.data(), line.size() + LineEnd.size());
            return;
        }
        m_text.append(line);
        m_text.append(LineEnd);
    }
    /// Appends the pending run; due before its input piece goes away.
    void Flush()
    {
        m_text.append(m_run);
        m_run = {};
    }
    /// The text so far (flushed).
    std::string& Text()
    {
        Flush();
        return m_text;
    }
    /// The text so far as a string of exactly its size; the builder starts over, keeping
    /// its room for the next page.
    std::string Take()
    {
        std::string page;
        if (m_text.empty()) {
            page.assign(m_run); // a page that stood in one piece: copied once
        } else {
            Flush();
            page.assign(m_text);
        }
        m_run = {};
        m_text.clear();
        return page;
    }

private:
    std::string m_text;
    std::string_view m_run; // lines with their CR LF, still in the input
};

} // namespace

namespace pagefile {

std::string NormalizedText(std::string_view text)
{
    TPageText page;
    TLineSplitter splitter;
    auto add = [&](std::string_view line, bool crlf) { page.Add(line, crlf); };
    splitter.Feed(text, add);
    page.Flush();
    splitter.Finish(add);
    return std::move(page.Text());
}

// The editor's text as a page. A NUL would end the page file's text at the next load and
// take every later page with it, so it is dropped here.
std::string PageFromEditor(std::string text)
{
    if (text.find('\0') != std::string::npos)
        std::erase(text, '\0');
    return NormalizedText(text);
}

// The size of the page file that holds `pages`.
size_t FileSizeOf(const std::vector<std::string>& pages)
{
    size_t size = 0;
    for (const std::string& page : pages)
        size += page.size() + SeparatorLine.size();
    return size;
}

} // namespace pagefile

// The reader's state between pieces: the splitter's pending CR and partial line, the page
// being built and the pages so far.
class TPageReader::TState {
public:
    void Feed(std::string_view piece)
    {
        m_splitter.Feed(piece, [this](std::string_view line, bool crlf) { Line(line, crlf); });
        m_page.Flush();
    }

    /// The pages finished since the last call, in order; the reader keeps none of them.
    std::vector<std::string> TakePages() { return std::exchange(m_pages, {}); }

    /// The pages not yet taken; content lines after the last separator form one last page,
    /// and a file without any page gives one empty page.
    std::vector<std::string> Finish()
    {
        m_splitter.Finish([this](std::string_view line, bool crlf) { Line(line, crlf); });
        if (m_open || !m_anyPage)
            m_pages.push_back(m_page.Take());
        return std::move(m_pages);
    }

private:
    void Line(std::string_view line, bool crlf)
    {
        if (line.size() == 1 && line[0] == SeparatorByte) {
            m_pages.push_back(m_page.Take());
            m_anyPage = true;
            m_open = false;
            return;
        }
        m_page.Add(line, crlf);
        m_open = true;
    }

    TLineSplitter m_splitter;
    std::vector<std::string> m_pages;
    TPageText m_page;
    bool m_open = false;    // content lines seen since the last separator
    bool m_anyPage = false; // a separator has ended a page
};

TPageReader::TPageReader() : m_state(std::make_unique<TState>()) {}

TPageReader::~TPageReader() = default;

void TPageReader::Feed(std::string_view piece)
{
    m_state->Feed(piece);
}

std::vector<std::string> TPageReader::Finish()
{
    return m_state->Finish();
}

std::vector<std::string> TPageReader::TakePages()
{
    return m_state->TakePages();
}

std::vector<std::string> ParsePages(std::string_view fileText)
{
    TPageReader reader;
    reader.Feed(fileText);
    return reader.Finish();
}

std::string FormatPages(const std::vector<std::string>& pages)
{
    std::string text;
    text.reserve(FileSizeOf(pages));
    for (const std::string& page : pages) {
        text += page;
        text += SeparatorLine;
    }
    return text;
}

TEncodingGuess::TEncodingGuess() : m_utf8(Utf8Encoding().NewCheck()), m_legacy(LegacyEncoding().NewCheck()) {}

void TEncodingGuess::Feed(std::string_view piece)
{
    if (m_ended)
        return;
    if (const size_t nul = piece.find('\0'); nul != std::string_view::npos) {
        piece = piece.substr(0, nul);
        m_ended = true;
    }
    // Once the legacy code page cannot read the file, UTF-8 it is, valid or with stand-ins:
    // the UTF-8 check stops there too, and a UTF-8 file costs its read little more.
    if (!m_legacy->ValidSoFar())
        return;
    m_legacy->Feed(piece);
    if (m_utf8->ValidSoFar())
        m_utf8->Feed(piece);
}

const TEncoding& TEncodingGuess::Encoding() const
{
    const auto valid = [&](const TEncoding::TCheck& check) {
        return m_finished ? check.Valid() : check.ValidSoFar();
    };
    return !valid(*m_utf8) && valid(*m_legacy) ? LegacyEncoding() : Utf8Encoding();
}

#include "Checks.h"

#include "iMemo.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view SeparatorLine = "\x01\r\n";
// Splits the input into raw pages for the formatting check; any byte would do.
constexpr char RawPageBreak = '\x02';

// The file's text as the page file's reading rules see it, written from those rules rather
// than from the code: cut at the first NUL, every line end (CR LF, lone CR, LF) made CR LF,
// a last line without one given one.
std::string NormalizedText(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += LineEnd;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n')
        out += LineEnd;
    return out;
}

bool EndsWithSeparatorLine(std::string_view text)
{
    return text == SeparatorLine || (text.ends_with(SeparatorLine) &&
                                     text.substr(0, text.size() - SeparatorLine.size()).ends_with(LineEnd));
}

// Pages taken straight from the bytes, with no regard to lines, as a caller might hand them in.
std::vector<std::string> RawPages(std::string_view bytes)
{
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t brk; (brk = bytes.find(RawPageBreak, start)) != std::string_view::npos; start = brk + 1)
        pages.emplace_back(bytes.substr(start, brk - start));
    pages.emplace_back(bytes.substr(start));
    return pages;
}

} // namespace

void CheckPageFile(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> pages = ParsePages(input);
    Require(!pages.empty(), "a page file gives at least one page");

    // Nothing is dropped, reordered or altered: writing the pages back gives the file's lines
    // with CR LF endings, closed by a separator line when the last page was still open.
    const std::string text = FormatPages(pages);
    std::string expected = NormalizedText(input);
    if (!EndsWithSeparatorLine(expected))
        expected += SeparatorLine;
    Require(text == expected, "written pages are the file's lines, closed by a separator");

    Require(ParsePages(text) == pages, "written pages read back as the same pages");

    const std::string once = FormatPages(ParsePages(FormatPages(RawPages(input))));
    Require(FormatPages(ParsePages(once)) == once, "formatting read pages is stable");
}

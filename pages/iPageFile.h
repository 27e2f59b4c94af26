#pragma once

#include "TEncoding.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The page file's format: every page's lines followed by a separator line holding the single
// byte 0x01, all lines ending in CR LF; read leniently (the text ends at the first NUL, lines
// end at CR LF, CR or LF, and content lines after the last separator form one last page).

/// Reads the pages of a page file whose text arrives piece by piece, as the program reads the
/// file; where a piece ends makes no difference.
class TPageReader {
public:
    TPageReader();
    ~TPageReader();
    TPageReader(const TPageReader&) = delete;
    TPageReader& operator=(const TPageReader&) = delete;

    /// Takes the next piece of the file's text; it need not outlive the call.
    void Feed(std::string_view piece);
    /// The pages finished since the last call (or the start), each as its lines followed by
    /// CR LF, in order; the reader keeps none of them.
    std::vector<std::string> TakePages();
    /// The pages not yet taken; content lines after the last separator form one last page,
    /// and a file that ended no page gives one empty page. The reader is done with after this.
    std::vector<std::string> Finish();

private:
    class TState;
    std::unique_ptr<TState> m_state;
};

/// The pages that a page file's text holds, each as its lines followed by CR LF; at least one.
std::vector<std::string> ParsePages(std::string_view fileText);

/// The page file's text for `pages` (each as its lines followed by CR LF).
std::string FormatPages(const std::vector<std::string>& pages);

/// The encoding of a page file, told from its text (up to its first NUL) as it is read: UTF-8
/// as long as the text is valid UTF-8 (so an empty or an ASCII file too); otherwise the legacy
/// code page as long as the text decodes in it; otherwise UTF-8, whose stand-ins keep every
/// byte.
class TEncodingGuess {
public:
    TEncodingGuess();
    /// Takes the next piece of the file.
    void Feed(std::string_view piece);
    /// Takes the end of the file: from now on Encoding is the file's.
    void Finish() { m_finished = true; }
    /// The encoding of the text so far; once finished, of the whole file.
    const TEncoding& Encoding() const;

private:
    std::unique_ptr<TEncoding::TCheck> m_utf8;
    std::unique_ptr<TEncoding::TCheck> m_legacy;
    bool m_ended = false; // a NUL ended the text
    bool m_finished = false;
};

// What the page store needs of the format beyond reading and writing whole files.
namespace pagefile {

inline constexpr char SeparatorByte = '\x01';
inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view SeparatorLine = "\x01\r\n";

/// `text` with its lines cut by the reading rules, each followed by CR LF.
std::string NormalizedText(std::string_view text);
/// The editor's text as a page.
std::string PageFromEditor(std::string text);
/// The size of the page file that holds `pages`.
size_t FileSizeOf(const std::vector<std::string>& pages);

} // namespace pagefile

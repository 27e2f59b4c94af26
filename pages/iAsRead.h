#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The page file's bytes as read, held as cheaply as they can be: as long as the file read so
// far is in the written form (every line ends in CR LF, no lone CR or LF, no NUL) its bytes
// are exactly what the pages read from it give when written, so only their count is kept;
// from the first point where the bytes leave that form on they are kept as they are.
class TAsReadBytes {
public:
    /// Takes the next piece read; `restOfFile` is how many bytes the file still holds with
    /// this piece, room made at once when the raw bytes start.
    void Feed(std::string_view piece, size_t restOfFile)
    {
        if (m_left) {
            m_rest.append(piece);
            return;
        }
        const size_t pos = WrittenFormIn(piece);
        if (m_left) {
            m_rest.reserve(m_rest.size() + std::max(restOfFile, piece.size()) - pos);
            m_rest.append(piece.substr(pos));
        }
    }
    /// The bytes at the start of the file that are in the written form and end in CR LF.
    size_t WrittenSize() const { return m_written; }
    /// The bytes after those: the file's last line when it has no line end, or everything
    /// from the line where the file leaves the written form.
    std::string TakeRest() { return std::move(m_rest); }

private:
    // Follows the written form through `piece`, m_rest holding the line not yet ended; sets
    // m_left where the form ends and returns where the piece's bytes still to keep start.
    size_t WrittenFormIn(std::string_view piece)
    {
        if (piece.empty())
            return 0;
        const char* const data = piece.data();
        const void* nul = std::memchr(data, '\0', piece.size());
        const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : piece.size();
        size_t pos = 0;
        if (!m_rest.empty() && m_rest.back() == '\r') {
            if (piece[0] != '\n')
                return Leave(0); // a lone CR at the last piece's end, or one before a NUL
            m_written += m_rest.size() + 1;
            m_rest.clear();
            pos = 1;
        }
        while (pos < end) {
            const void* lfHit = std::memchr(data + pos, '\n', end - pos);
            const size_t lf = lfHit ? static_cast<size_t>(static_cast<const char*>(lfHit) - data) : end;
            const void* crHit = std::memchr(data + pos, '\r', lf - pos);
            if (!crHit && !lfHit)
                break;
            const size_t cr = crHit ? static_cast<size_t>(static_cast<const char*>(crHit) - data) : lf;
            if (crHit && cr + 1 == piece.size()) {
                m_rest.append(piece.substr(pos)); // a CR at the piece's end: its LF may follow
                return piece.size();
            }
            if (!crHit || !lfHit || cr + 1 != lf)
                return Leave(pos); // a lone LF or CR, or a CR before a NUL
            m_written += m_rest.size() + lf + 1 - pos;
            m_rest.clear();
            pos = lf + 1;
        }
        if (nul)
            return Leave(pos);
        m_rest.append(piece.substr(pos));
        return piece.size();
    }
    // The bytes leave the written form in the line that starts at `pos` of the piece, or in
    // the one m_rest holds the start of.
    size_t Leave(size_t pos)
    {
        m_left = true;
        return pos;
    }

    size_t m_written = 0;
    std::string m_rest;
    bool m_left = false;
};

/// True when the reading rules ended the text at a NUL with bytes after it.
bool CutAtNul(std::string_view bytes);

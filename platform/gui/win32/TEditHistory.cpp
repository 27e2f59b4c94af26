/*
 * Keeps undo histories, and a copy of a text that is cheap to edit. Record grows the open step or
 * adds a new one; Undo and Redo only move m_done along the steps and hand one out, leaving the
 * change of the text to the caller. Histories of pages left are moved into and out of a list with
 * the newest first. In the gap text, the units from m_gapStart up to m_gapEnd are not part of the
 * text, so whatever reads it must skip them.
 */
#include "TEditHistory.h"

#include <algorithm>
#include <utility>

namespace {

constexpr size_t None = static_cast<size_t>(-1);

bool HasLineBreak(const std::wstring& text)
{
    return text.find_first_of(L"\r\n") != std::wstring::npos;
}

// What kind the edit really is: a typed character or an erased one only as described.
TEditKind Checked(TEditKind kind, const std::wstring& removed, const std::wstring& inserted)
{
    if (kind == TEditKind::Typed && (!removed.empty() || inserted.empty() || HasLineBreak(inserted)))
        return TEditKind::Other;
    if (kind == TEditKind::Erased && (!inserted.empty() || removed.empty() || HasLineBreak(removed)))
        return TEditKind::Other;
    return kind;
}

} // namespace

// Typed text joins any step but an erasure if it goes in where that step's insertion ends: after
// "ab" put in at 5, the next character must come at 7. An erased character may lie on either side
// of the last: with that one at 5, Backspace takes the one at 4 (4 + 1 = 5) and Delete the one now
// at 5.
bool TEditHistory::Joins(const TEditStep& last, size_t at, const std::wstring& removed, TEditKind kind) const
{
    switch (kind) {
    case TEditKind::Typed:
        return last.Kind != TEditKind::Erased && !last.Inserted.empty() && last.Inserted.back() != L'\n' &&
               last.Inserted.back() != L'\r' && last.At + last.Inserted.size() == at;
    case TEditKind::Erased:
        return last.Kind == TEditKind::Erased && (at + removed.size() == last.At || at == last.At);
    case TEditKind::Other: break;
    }
    return false;
}

void TEditHistory::Record(size_t at, std::wstring removed, std::wstring inserted, size_t selStart,
                          size_t selEnd, TEditKind kind)
{
    if (removed.empty() && inserted.empty())
        return;
    kind = Checked(kind, removed, inserted);
    // The undone steps go, and the open one with them, so the first edit after an undo starts a
    // new step.
    if (m_done < m_steps.size()) {
        m_steps.resize(m_done);
        if (m_open >= m_done)
            m_open = None;
    }
    // Only the last step done may grow. Its selection stays the one from before its first edit, so
    // a single undo brings that back for the whole run.
    if (m_open != None && m_open + 1 == m_done && Joins(m_steps[m_open], at, removed, kind)) {
        TEditStep& last = m_steps[m_open];
        if (kind == TEditKind::Typed) {
            last.Inserted += inserted;
        } else if (at == last.At) {
            last.Removed += removed; // Delete: the next character goes where the last one went
        } else {
            last.Removed.insert(0, removed); // Backspace: the one before it
            last.At = at;
        }
        return;
    }
    m_steps.push_back({at, std::move(removed), std::move(inserted), selStart, selEnd, kind});
    m_done = m_steps.size();
    m_open = m_done - 1;
}

// The step returned lies in m_steps, so the pointer holds only until the next Record or Clear.
const TEditStep* TEditHistory::Undo()
{
    if (m_done == 0)
        return nullptr;
    return &m_steps[--m_done];
}

const TEditStep* TEditHistory::Redo()
{
    if (m_done == m_steps.size())
        return nullptr;
    return &m_steps[m_done++];
}

void TEditHistory::Clear()
{
    m_steps.clear();
    m_done = 0;
    m_open = None;
}

void TPageHistories::Keep(int page, TEditHistory history, size_t characters)
{
    (void)Take(page);
    m_kept.insert(m_kept.begin(), {page, std::move(history), characters});
    size_t count = 0;
    size_t total = 0;
    // Goes from the newest page to the oldest, and a page turned down adds nothing to the sums.
    // With room for 10 characters and texts of 6, 7 and 3, the 7 goes (13) and the 3 stays (9).
    // The sums are captured by reference because the algorithm may copy the predicate.
    std::erase_if(m_kept, [&](const TKept& kept) {
        if (count + 1 > m_pages || total + kept.Characters > m_characters)
            return true;
        ++count;
        total += kept.Characters;
        return false;
    });
}

TEditHistory TPageHistories::Take(int page)
{
    const auto kept =
        std::find_if(m_kept.begin(), m_kept.end(), [&](const TKept& k) { return k.Page == page; });
    if (kept == m_kept.end())
        return {};
    TEditHistory history = std::move(kept->History);
    m_kept.erase(kept);
    return history;
}

uint64_t PrintOfUnits(std::wstring_view units, uint64_t print)
{
    for (const wchar_t c : units) {
        print ^= static_cast<uint16_t>(c);
        print *= 0x100000001B3u;
    }
    return print;
}

uint64_t TGapText::Print() const
{
    const std::wstring_view units(m_units);
    // The inner call hashes the units before the gap and its result starts off those after it, so
    // the print does not depend on where the gap is.
    return PrintOfUnits(units.substr(m_gapEnd), PrintOfUnits(units.substr(0, m_gapStart)));
}

bool TGapText::EndsWith(std::wstring_view end) const
{
    const size_t size = Size();
    if (end.size() > size)
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        const size_t at = size - end.size() + i;
        // A place at or past the gap is shifted by the gap's width: with a gap from 3 to 10, unit
        // 4 of the text is at 11.
        if (m_units[at < m_gapStart ? at : at + (m_gapEnd - m_gapStart)] != end[i])
            return false;
    }
    return true;
}

void TGapText::Assign(std::wstring text)
{
    // The gap is made now, while the text is put in, not by the first key typed: in a new
    // buffer only when the text's own has too little room to spare.
    const size_t size = text.size();
    // A text of 3200 units keeps its buffer if that has 164 units to spare. The gap then takes up
    // to 464 units, but never more than the capacity, so the resize below does not reallocate.
    const size_t least = size / 32 + 64;
    if (text.capacity() - size >= least) {
        m_units = std::move(text);
    } else {
        // The old units are let go first, so they do not take up memory beside both the text and
        // its new buffer.
        m_units.clear();
        m_units.shrink_to_fit();
        m_units.reserve(size + least);
        m_units.append(text);
        text = std::wstring();
    }
    m_units.resize(std::min(m_units.capacity(), size + size / 8 + 64));
    m_gapStart = size;
    m_gapEnd = m_units.size();
}

void TGapText::MoveGap(size_t at)
{
    if (m_gapStart == m_gapEnd) {
        m_gapStart = m_gapEnd = at; // no gap to move
        return;
    }
    wchar_t* units = m_units.data();
    if (at < m_gapStart) {
        const size_t moved = m_gapStart - at;
        // The two ranges may overlap, so the units are moved up from the last one back; moving
        // them down, as below, goes from the first one on.
        std::copy_backward(units + at, units + m_gapStart, units + m_gapEnd);
        m_gapStart = at;
        m_gapEnd -= moved;
    } else if (at > m_gapStart) {
        const size_t moved = at - m_gapStart;
        std::copy(units + m_gapEnd, units + m_gapEnd + moved, units + m_gapStart);
        m_gapStart = at;
        m_gapEnd += moved;
    }
}

// With the gap moved to `at`, the units to remove lie right behind it, and widening the gap over
// them takes them out. The new text then fills the gap from its front: 2 units replaced by 3 turn
// a gap of 10 into one of 9. The range must lie within the text, or the gap's end would pass the
// buffer's.
std::wstring TGapText::Replace(size_t at, size_t length, const std::wstring& text)
{
    MoveGap(at);
    std::wstring removed(m_units, m_gapEnd, length);
    m_gapEnd += length;
    if (m_gapEnd - m_gapStart < text.size()) {
        // A gap of an eighth of the text more than the insertion needs, in a new buffer.
        const size_t gap = text.size() + Size() / 8 + 64;
        std::wstring units;
        units.reserve(Size() + gap);
        units.append(m_units, 0, m_gapStart);
        units.append(gap, L'\0');
        units.append(m_units, m_gapEnd, std::wstring::npos);
        m_gapEnd = m_gapStart + gap;
        m_units = std::move(units);
    }
    std::copy(text.begin(), text.end(), m_units.begin() + static_cast<std::ptrdiff_t>(m_gapStart));
    m_gapStart += text.size();
    return removed;
}

std::wstring TGapText::Flat() const
{
    std::wstring text;
    text.reserve(Size());
    text.append(m_units, 0, m_gapStart);
    text.append(m_units, m_gapEnd, std::wstring::npos);
    return text;
}

size_t TGapText::CountPairs(wchar_t first, wchar_t second) const
{
    size_t count = 0;
    // Kept from one scan to the next, so a pair with the gap between its two units is counted too.
    wchar_t previous = 0;
    const auto scan = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const wchar_t c = m_units[i];
            count += previous == first && c == second;
            previous = c;
        }
    };
    scan(0, m_gapStart);
    scan(m_gapEnd, m_units.size());
    return count;
}

#pragma once

#include <string>

// An ordered list of lines, each a byte string without line-break bytes. The page store talks
// to the editor only through this interface, so a plain TStringList can stand in for it.
class TStrings {
public:
    virtual ~TStrings() = default;

    /// Number of lines.
    virtual int Count() const = 0;
    /// Line i (0-based) as bytes.
    virtual std::string Strings(int index) const = 0;
    /// Removes every line.
    virtual void Clear() = 0;
    /// Appends one line at the end.
    virtual void Add(const std::string& line) = 0;
    /// Starts a batch of changes; a view repaints only at the matching EndUpdate.
    virtual void BeginUpdate() {}
    /// Ends a batch of changes.
    virtual void EndUpdate() {}

    /// False when the lines are known to be as SetText or MarkUnchanged left them; a list
    /// that does not track it always says true.
    virtual bool Changed() const { return true; }
    /// Marks the lines as they are now as the unchanged state.
    virtual void MarkUnchanged() {}

    /// Every line followed by CR LF, as one text.
    virtual std::string Text() const;
    /// Replaces every line with the lines of `text` (ended by CR LF, CR or LF), in one update.
    virtual void SetText(const std::string& text);
};

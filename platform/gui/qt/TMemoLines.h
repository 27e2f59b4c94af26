#pragma once

#include "TStrings.h"

#include "TPageDocuments.h"

#include <QString>

class QPlainTextEdit;

// The editor's text as a list of lines: the logical lines the user typed (one per text
// block), never the rows that word wrap displays. A last empty line (text ending in a line
// break, or no text at all) is not counted. Lines are bytes; see TextCodec for how bytes
// that are not UTF-8 survive the editor.
class TMemoLines final : public TStrings {
public:
    explicit TMemoLines(QPlainTextEdit& editor) : m_editor(editor) {}

    int Count() const override;
    std::string Strings(int index) const override;
    void Clear() override;
    void Add(const std::string& line) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool Changed() const override;
    void MarkUnchanged() override;

    /// Stored pages go in through `pages`, which keeps what each page was left with; none by
    /// default.
    void SetPages(TPageDocuments* pages) { m_pages = pages; }

private:
    void Flush();

    QPlainTextEdit& m_editor;
    int m_updates = 0;
    bool m_pending = false;         // m_pendingText replaces the editor's text at the last EndUpdate
    bool m_pendingIsStored = false; // the pending text is a stored page (SetText), not an edit
    QString m_pendingText;
    TTextPrint m_pendingPrint; // of the pending stored page's bytes
    TPageDocuments* m_pages = nullptr;
};

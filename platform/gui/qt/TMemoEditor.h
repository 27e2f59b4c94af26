#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>

// The plain text editor inside a memo. Tab is never taken as text: the memo is the only
// control of its form that takes the focus, so there is nowhere for Tab to go either. What
// it puts on the clipboard are the bytes of the selected lines, joined by line feeds, and a
// paste of such bytes gives them back unchanged, so copying within the memo keeps every
// character (no-break spaces, line separators, bytes that are not UTF-8) as it stands.
class TMemoEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemoEditor(QWidget* parent);

    /// Commits the input method's open composition into the text at the cursor; nothing when
    /// none is open or the editor does not have the focus.
    void CommitComposition();
    /// The first block in view, at least in part.
    QTextBlock TopBlock() const { return firstVisibleBlock(); }

protected:
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_committing = false;
    // What CommitComposition handed over, as long as the input method may still send it again.
    QString m_echo;
};

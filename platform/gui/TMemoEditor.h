#pragma once

#include <QPlainTextEdit>

// The plain text editor inside a memo. Tab is never taken as text: the memo is the only
// control of its form that takes the focus, so there is nowhere for Tab to go either. What
// it puts on the clipboard are the bytes of the selected lines, joined by line feeds, and a
// paste of such bytes gives them back unchanged, so copying within the memo keeps every
// character (no-break spaces, line separators, bytes that are not UTF-8) as it stands.
class TMemoEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemoEditor(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

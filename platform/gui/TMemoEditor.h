#pragma once

#include <QPlainTextEdit>

// The plain text editor inside a memo. Tab is never taken as text: the memo is the only
// control of its form that takes the focus, so there is nowhere for Tab to go either.
class TMemoEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemoEditor(QWidget* parent);

protected:
    bool event(QEvent* event) override;
};

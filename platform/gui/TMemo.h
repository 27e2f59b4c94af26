#pragma once

#include "TControl.h"
#include "TMemoLines.h"

#include <memory>

class QPlainTextEdit;

// A plain multi-line editor: word wrap at the control's width, a vertical scroll bar only,
// no frame. Its Lines are the logical lines of its text. File drops are left to the form.
class TMemo final : public TControl {
    Q_OBJECT
public:
    TMemo(QWidget* parent, const char* name);
    ~TMemo() override;

    TStrings& Lines() { return *m_lines; }
    QPlainTextEdit* Editor() const { return m_editor; }

    void SelectAll();

    /// Runs after every change of the text, by typing or by replacing the lines.
    TNotifyEvent OnChange;
    void SetReadOnly(bool on);
    /// Centres every line (for read-only notes).
    void SetCentered(bool on);

private:
    QPlainTextEdit* m_editor;
    std::unique_ptr<TMemoLines> m_lines;
};

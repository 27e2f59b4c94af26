#pragma once

#include "TControl.h"

#include <string>

class QLineEdit;

// A one-line text field. Its text is bytes, kept through the editor exactly like the memo's.
class TEdit final : public TControl {
    Q_OBJECT
public:
    TEdit(QWidget* parent, const char* name);

    /// The text as bytes.
    std::string Text() const;
    void SetText(const std::string& text);
    /// Selects the whole text.
    void SelectAll();
    QLineEdit* Editor() const { return m_editor; }

    /// Runs after every change of the text.
    TNotifyEvent OnChange;

private:
    QLineEdit* m_editor;
};

#include "TMemo.h"

#include "TDockLayout.h"
#include "TMemoEditor.h"
#include "WrapRule.h"

#include <QPlainTextEdit>
#include <QTextDocument>

TMemo::TMemo(QWidget* parent, const char* name)
    : TControl(parent, name), m_editor(new TMemoEditor(this)), m_lines(std::make_unique<TMemoLines>(*m_editor))
{
    auto* dock = new TDockLayout(this);
    dock->AddWidget(m_editor, TAlign::Client);
    m_editor->setObjectName(objectName() + QStringLiteral("Editor"));
    m_editor->setFrameStyle(0);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor would take dropped files as text; drops belong to the form.
    m_editor->setAcceptDrops(false);
    m_editor->viewport()->setAcceptDrops(false);
    setFocusProxy(m_editor);
    // Typing or pasting a run that word wrap cannot break switches the wrap before the
    // layout of the change.
    connect(m_editor->document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { FitWrapToEdit(*m_editor, from, added); });
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

TMemo::~TMemo() = default;

void TMemo::SelectAll()
{
    m_editor->selectAll();
}

void TMemo::SetReadOnly(bool on)
{
    m_editor->setReadOnly(on);
}

void TMemo::SetCentered(bool on)
{
    // The plain editor lays every line out by the document's default option and ignores the
    // alignment of block formats.
    QTextDocument* document = m_editor->document();
    QTextOption option = document->defaultTextOption();
    option.setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
    document->setDefaultTextOption(option);
}

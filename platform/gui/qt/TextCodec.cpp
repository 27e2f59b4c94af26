/*
 * Passes UTF-16 units between Qt's strings and the byte codec unchanged; each result owns its own
 * copy.
 */
#include "TextCodec.h"
#include "Utf16Text.h"

QString BytesToText(std::string_view bytes, bool lineEnds)
{
    const std::u16string text = BytesToUtf16(bytes, lineEnds);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string TextToBytes(QStringView text)
{
    return Utf16ToBytes(std::u16string_view(text.utf16(), static_cast<size_t>(text.size())));
}

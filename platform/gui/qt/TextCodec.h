#pragma once

#include <QString>

#include <string>
#include <string_view>

// Pages are bytes; the editor holds QStrings. Valid UTF-8 decodes as usual. Every byte that
// is not part of valid UTF-8 decodes to the lone surrogate U+DC00 + byte, which valid UTF-8
// can never produce, and encodes back to that byte: a round trip through the editor gives
// back exactly the bytes that went in.

/// Decodes `bytes`; each CR LF (and each lone CR or LF) becomes one "\n" when `lineEnds`.
QString BytesToText(std::string_view bytes, bool lineEnds = false);

/// Encodes `text` back to bytes; escaped bytes come back as they were.
std::string TextToBytes(QStringView text);

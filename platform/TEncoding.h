#pragma once

#include <memory>
#include <string>
#include <string_view>

// How the bytes of a page file stand for characters. Everything above the page file (the
// editor, find, the clipboard) works on characters, held as UTF-8; a page file is in one
// encoding, decided when it is read: UTF-8, or the system's legacy code page for a file that
// only that code page reads. Bytes that stand for no character pass through as they are, and
// the editor shows them as stand-ins that give back exactly those bytes.
//
// A further legacy code page is one more implementation of this interface, chosen by
// LegacyEncoding.
class TEncoding {
public:
    /// Whether a file's whole text decodes, told piece by piece as the file is read.
    class TCheck {
    public:
        virtual ~TCheck() = default;
        /// Takes the next piece of the text.
        virtual void Feed(std::string_view piece) = 0;
        /// False once a piece held bytes that stand for no character.
        virtual bool ValidSoFar() const = 0;
        /// True when the whole text fed decodes, the end included (no character cut off).
        virtual bool Valid() const = 0;
    };

    virtual ~TEncoding() = default;
    /// The name a notice gives the encoding: "UTF-8", "CP932".
    virtual std::string_view Name() const = 0;
    /// True for UTF-8, in which the bytes are the characters as the program holds them.
    virtual bool IsUtf8() const = 0;
    /// Appends the characters of `bytes`, as UTF-8, to `text`; bytes that stand for none are
    /// appended as they are.
    virtual void Decode(std::string_view bytes, std::string& text) const = 0;
    /// Appends `text` (UTF-8) in this encoding to `bytes`; false when it holds a character, or
    /// a byte standing for itself, that this encoding cannot hold (`bytes` is then unspecified).
    virtual bool Encode(std::string_view text, std::string& bytes) const = 0;
    /// A new check of whether a text decodes.
    virtual std::unique_ptr<TCheck> NewCheck() const = 0;
};

/// UTF-8, the encoding of every new page file.
const TEncoding& Utf8Encoding();
/// Code page 932: Shift-JIS with the NEC and IBM extensions, as Windows defines it.
const TEncoding& Cp932Encoding();
/// The legacy code page of the page files: 932, on Linux and on Windows alike
/// (LegacyEncoding.cpp).
const TEncoding& LegacyEncoding();

/// The first byte of `text` at or after `at` that is not ASCII (the end when there is none),
/// found a machine word at a time: the encodings pass over ASCII runs with it.
size_t SkipAscii(std::string_view text, size_t at);

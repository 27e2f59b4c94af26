#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A settings file with the rules of the classic private-profile functions: "[section]"
// headers and "key=value" lines, section and key names matched without regard to ASCII
// letter case, spaces around names and values ignored, a value in matching quotes taken
// without them, the first of duplicate sections or keys the one in force, comment lines
// (";" or "#") and everything else left alone. Every read looks at the file as it is now;
// every write replaces the whole file durably, keeping all other sections and keys, unless
// the text would stay as it is. Between BeginUpdate and UpdateFile the writes go into the
// settings text in memory, and UpdateFile replaces the file once.
class TIniFile {
public:
    /// Remembers the file name; touches no file.
    explicit TIniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

    const std::string& FileName() const { return m_fileName; }

    /// The value text under section/key, or `defaultValue` when anything is missing or the
    /// file cannot be read.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    /// The integer under section/key, read by StrToIntDef, or `defaultValue`.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;

    /// Stores the value text, replacing the key's value or adding the key at the end of its
    /// section, creating the section and the file when missing; a value with blanks at either
    /// end or in matching quotes of its own is written in quotes, so it reads back unchanged.
    /// Throws when the file cannot be read or written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    /// Stores the integer in decimal.
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);

    /// Holds the following writes in memory (the file is read at the first of them) until
    /// UpdateFile; reads meanwhile see the held text.
    void BeginUpdate();
    /// Writes the text held since BeginUpdate in one durable replace, and not at all when it
    /// is what the file held; later writes happen at once again. Without BeginUpdate there is
    /// nothing to do. Throws when the file cannot be written.
    void UpdateFile();
    /// True between BeginUpdate and UpdateFile.
    bool Holding() const { return m_holding; }

    /// The value text under section/key in the settings text `text`, or nothing when it has
    /// none: what ReadString reads from a file holding `text`.
    static std::optional<std::string> ValueInText(std::string_view text, const std::string& section,
                                                  const std::string& key);
    /// The settings text that WriteString leaves in a file that held `text`.
    static std::string TextWithValue(std::string_view text, const std::string& section,
                                     const std::string& key, const std::string& value);

private:
    std::string m_fileName;
    bool m_holding = false;            // between BeginUpdate and UpdateFile
    std::optional<std::string> m_read; // the file's text as the first held write read it
    std::optional<std::string> m_held; // the text the held writes made
};

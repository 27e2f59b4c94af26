#pragma once

#include "TForm.h"
#include "TIniFile.h"
#include "TStringList.h"

#include <cstdint>
#include <memory>
#include <string>

class TFileDropTarget;
class TWindowMenu;
struct TDroppedFiles;

// The ids of the commands that every base form adds to its window menu.
namespace SysCommand {
constexpr int About = 101;
constexpr int ShellAbout = 102;
constexpr int InstallFolder = 103;
} // namespace SysCommand

// The base of the application's top-level forms: the form's geometry is read from the
// settings file when it is created and written back when it is destroyed, its caption is the
// application's title, Esc closes it, and the paths given on the command line or dropped
// onto it are sorted into Files and Folders and handed to PathsReceived. Its window menu
// (Alt+Space) ends with the about box, the desktop's about dialog and the folder that holds
// the executable.
class TBaseForm : public TForm {
public:
    explicit TBaseForm(const char* name);
    ~TBaseForm() override;

    /// Called after every intake of paths, with Files and Folders filled.
    virtual void PathsReceived() = 0;

    virtual void FormCreate(TObject* Sender);
    virtual void FormDestroy(TObject* Sender);
    virtual void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    virtual void FormShow(TObject* Sender);

    /// Restores Top, Left, Width and Height from the settings file, each on its own.
    void LoadBounds();
    /// Writes Top, Left, Width and Height to the settings file in one replace of it.
    void SaveBounds();
    /// The integer under `key` in this form class's section, or `defaultValue`; never throws.
    int32_t ReadSetting(const std::string& key, int32_t defaultValue);
    /// Stores `value` under `key` in this form class's section; failures are dropped.
    void WriteSetting(const std::string& key, int32_t value);

    /// The command-line intake: sorts the program's arguments, then PathsReceived.
    void TakeCommandLine();
    /// The drop intake: notes where the drop landed and on which control, sorts the dropped
    /// paths, then PathsReceived.
    void FilesDropped(const TDroppedFiles& drop);
    /// Appends `path` to Folders or Files by what it names; a path that names nothing, or
    /// any other failure, leaves it out silently.
    void SortPath(const std::string& path);

    /// Appends the about box, the desktop's about dialog and the installation folder to the
    /// window menu.
    void ExtendSystemMenu();
    /// Carries out window command `id`, chosen from the window menu or sent without one: the
    /// form's own commands, then the standard handling.
    void SysMenuCommand(int id);
    /// The window menu, made by the creation step.
    TWindowMenu* SystemMenu() const { return m_systemMenu.get(); }

    bool EscapeCloses = true;
    std::unique_ptr<TStringList> Files;
    std::unique_ptr<TStringList> Folders;
    /// Where the last drop landed and the control there (the form over none of them); before
    /// any drop, NoDropPoint and none.
    static constexpr TPoint NoDropPoint{-1, -1};
    TPoint DropPoint = NoDropPoint;
    TObject* DropTarget = nullptr;
    /// The settings file, one object for every base form on the same file.
    std::shared_ptr<TIniFile> Settings;

private:
    TPoint m_readPosition; // Left and Top as LoadBounds read them
    std::unique_ptr<TFileDropTarget> m_dropTarget;
    std::unique_ptr<TWindowMenu> m_systemMenu;
};

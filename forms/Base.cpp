#include "Base.h"

#include "About.h"
#include "AppFiles.h"
#include "Params.h"
#include "ShellAbout.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TFileDropTarget.h"
#include "TWindowMenu.h"
#include "iUtils.h"

namespace {

// The layout every base form starts from; a derived form's layout may override any of it.
constexpr int DesignLeft = 198;
constexpr int DesignTop = 143;
constexpr int DesignWidth = 250;
constexpr int DesignHeight = 199;
constexpr int FontPixels = 12;
constexpr const char* FontName = "ＭＳ Ｐゴシック";

// Every base form on one settings file shares one object for it, so that at the program's
// end the forms' geometry goes into the file in one replace, made by the last form to go.
std::shared_ptr<TIniFile> SharedSettings(const std::string& fileName)
{
    static std::weak_ptr<TIniFile> shared;
    std::shared_ptr<TIniFile> settings = shared.lock();
    if (!settings || settings->FileName() != fileName) {
        settings = std::make_shared<TIniFile>(fileName);
        shared = settings;
    }
    return settings;
}

} // namespace

TBaseForm::TBaseForm(const char* name) : TForm(name)
{
    SetBounds(DesignLeft, DesignTop, DesignWidth, DesignHeight);
    SetCaption("BaseForm");
    SetColor(SystemColor(TSysColor::BtnFace));
    SetFont(FontName, FontPixels);
    SetKeyPreview(true);
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
    OnShow = [this](TObject* sender) { FormShow(sender); };
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::FormCreate(TObject*)
{
    m_dropTarget =
        std::make_unique<TFileDropTarget>(*this, [this](const TDroppedFiles& drop) { FilesDropped(drop); });
    Files = std::make_unique<TStringList>();
    Folders = std::make_unique<TStringList>();
    DropPoint = NoDropPoint;
    DropTarget = nullptr;
    EscapeCloses = true;
    Settings = SharedSettings(AppFileName(".ini"));
    LoadBounds();
    SetCaption(Application ? Application->Title() : std::string());
    ExtendSystemMenu();
}

void TBaseForm::FormDestroy(TObject*)
{
    // At the program's end the forms go one after another, the main form last: each adds
    // its geometry to the held settings text, and the last one writes it.
    const bool ending = Application && Application->DestroyingForms() && Settings;
    if (ending)
        Settings->BeginUpdate();
    SaveBounds();
    if (ending && (Settings.use_count() == 1 || Application->MainForm() == this)) {
        try {
            Settings->UpdateFile();
        } catch (...) {
            // As in SaveBounds: the geometry is lost, never the close.
        }
    }
    Settings.reset();
    Files.reset();
    Folders.reset();
    m_dropTarget.reset();
}

void TBaseForm::FormShow(TObject*)
{
    TakeCommandLine();
}

void TBaseForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    if (EscapeCloses && Key == VK::Escape)
        Close();
}

void TBaseForm::LoadBounds()
{
    m_readPosition.Y = ReadSetting("Top", Top());
    SetTop(m_readPosition.Y);
    m_readPosition.X = ReadSetting("Left", Left());
    SetLeft(m_readPosition.X);
    SetWidth(ReadSetting("Width", Width()));
    SetHeight(ReadSetting("Height", Height()));
}

void TBaseForm::SaveBounds()
{
    // The four keys go into the settings text in memory and the file is replaced once (not
    // at all when it already holds them): one durable write at the exit instead of four.
    // Held already (the program's end): the writes join the text held for one replace.
    const bool hold = Settings && !Settings->Holding();
    if (hold)
        Settings->BeginUpdate();
    // Where the window system keeps the window's place to itself (Wayland), the form's own
    // position means nothing, and writing it would lose the one stored by a session that
    // knew it: the position read at the start goes back instead.
    const TPoint position = PositionKnown() ? TPoint{Left(), Top()} : m_readPosition;
    WriteSetting("Top", position.Y);
    WriteSetting("Left", position.X);
    WriteSetting("Width", Width());
    WriteSetting("Height", Height());
    try {
        if (hold)
            Settings->UpdateFile();
    } catch (...) {
        // Like each single write: a settings file that cannot be written costs the geometry,
        // never the close.
    }
}

int32_t TBaseForm::ReadSetting(const std::string& key, int32_t defaultValue)
{
    try {
        return Settings ? Settings->ReadInteger(ClassName(), key, defaultValue) : defaultValue;
    } catch (...) {
        return defaultValue;
    }
}

void TBaseForm::WriteSetting(const std::string& key, int32_t value)
{
    try {
        if (Settings)
            Settings->WriteInteger(ClassName(), key, value);
    } catch (...) {
        // A settings file that cannot be written costs the geometry, never the close.
    }
}

void TBaseForm::TakeCommandLine()
{
    Files->Clear();
    Folders->Clear();
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i)
        SortPath(ParamStr(i));
    PathsReceived();
}

void TBaseForm::FilesDropped(const TDroppedFiles& drop)
{
    DropPoint = drop.Point;
    DropTarget = FindDragTarget(*this, drop.Point);
    Files->Clear();
    Folders->Clear();
    for (const std::string& path : drop.Paths)
        SortPath(path);
    PathsReceived();
}

void TBaseForm::SortPath(const std::string& path)
{
    try {
        if (PathIsFolder(path))
            Folders->Add(path);
        else
            Files->Add(path);
    } catch (...) {
        // A path that names nothing, or cannot be looked at, is simply not taken.
    }
}

void TBaseForm::ExtendSystemMenu()
{
    if (!m_systemMenu) {
        m_systemMenu = std::make_unique<TWindowMenu>(*this);
        m_systemMenu->OnCommand = [this](int id) { SysMenuCommand(id); };
    }
    m_systemMenu->AppendSeparator();
    m_systemMenu->Append(SysCommand::About, "バージョン情報");
    m_systemMenu->Append(SysCommand::ShellAbout, "手抜きバージョン情報");
    m_systemMenu->Append(SysCommand::InstallFolder, "インストールフォルダ");
}

void TBaseForm::SysMenuCommand(int id)
{
    switch (id) {
    case SysCommand::About:
        if (AboutBox)
            AboutBox->ShowModal();
        break;
    case SysCommand::ShellAbout:
        ShellAbout(this, Application ? Application->Title() : std::string(), std::string());
        break;
    case SysCommand::InstallFolder: ShellOpen(ExtractFilePath(ApplicationExeName())); break;
    default: break;
    }
    TWindowMenu::StandardCommand(*this, id);
}

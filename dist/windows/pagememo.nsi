; Per-user installer of pagememo, built by scripts/package-windows.sh:
;   makensis -DVERSION=<x.y.z> -DEXE=<pagememo.exe> -DREADME=<README.txt> -DOUTFILE=<setup.exe> pagememo.nsi
; It needs no administrator rights: the program goes to %LOCALAPPDATA%\Programs\pagememo, the
; shortcut to the user's Start menu, the uninstaller's entry to HKCU. The program keeps its
; page file and settings beside itself there; the uninstaller removes only what this installer
; put down, so those (and their backups) stay.
; Neither installs over nor removes a pagememo that is running from the folder: interactively
; they ask for it to be closed (Retry/Cancel); silently (/S) they change nothing and end with
; status 2. The silent uninstaller's own process ends at once, as every NSIS uninstaller's
; does (it goes on from a copy of itself in %TEMP%): "uninstall.exe /S _?=<folder>" runs it in
; place and gives its status.

!ifndef VERSION | EXE | README | OUTFILE
  !error "define VERSION, EXE, README and OUTFILE (scripts/package-windows.sh does)"
!endif

; The default x86 stub does nothing under a 64-bit-only Wine; the program is 64-bit anyway.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma
; No file times in the installer: the same inputs give the same installer.
SetDateSave off
ManifestDPIAware true
RequestExecutionLevel user

!define APP "pagememo"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

; The project names no copyright holder, so the version information has no LegalCopyright.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP} ${VERSION} setup"

!include "MUI2.nsh"
!define MUI_FINISHPAGE_RUN "$INSTDIR\pagememo.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the fallback; a Japanese Windows gets the Japanese pages.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

!include "LogicLib.nsh"

LangString Running ${LANG_ENGLISH} "pagememo is running from $INSTDIR.$\r$\n$\r$\nClose it (it writes its pages as it closes) and click Retry, or click Cancel to leave everything as it is."
LangString Running ${LANG_JAPANESE} "pagememo が $INSTDIR で動いています.$\r$\n$\r$\npagememo を閉じてから (閉じるときにページを書き込みます) [再試行] を押してください. [キャンセル] を押すと何も変えずに終わります."

; A running program's executable cannot be opened for writing, whoever else has it open
; to read: the loader's image of it allows no writer. Opening it so (and closing it again at
; once) changes nothing, and is the test for a pagememo running from this folder in any
; session, whatever its window shows. While it runs, the user is asked to close it; Cancel,
; and a silent run at once, ends everything here before anything is changed.
!macro WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
  retry:
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\pagememo.exe", i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .r0 ?e'
  Pop $1
  ${If} $0 P<> -1
    System::Call 'kernel32::CloseHandle(p r0)'
    Return
  ${EndIf}
  ; ERROR_SHARING_VIOLATION; no file (a fresh folder) or another failure leaves it to File.
  ${If} $1 <> 32
    Return
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" /SD IDCANCEL IDRETRY retry
  DetailPrint "pagememo is running from $INSTDIR: nothing was changed"
  Abort
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

Section "pagememo"
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File "/oname=pagememo.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\pagememo.exe"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\pagememo.exe"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; Only the installer's own files by name: the folder goes only when nothing else is left in it,
; so pagememo.dat, pagememo.ini and .pagememo.dat.backups keep it.
Section "Uninstall"
  Call un.WaitUntilClosed
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
  Delete "$INSTDIR\pagememo.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

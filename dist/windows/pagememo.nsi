; Per-user installer of pagememo, built by scripts/package-windows.sh:
;   makensis -DVERSION=<x.y.z> -DEXE=<pagememo.exe> -DREADME=<README.txt> -DOUTFILE=<setup.exe> pagememo.nsi
; It needs no administrator rights: the program goes to %LOCALAPPDATA%\Programs\pagememo, the
; shortcut to the user's Start menu, the uninstaller's entry to HKCU. The program keeps its
; page file and settings beside itself there; the uninstaller removes only what this installer
; put down, so those (and their backups) stay.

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

Section "pagememo"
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
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
  Delete "$INSTDIR\pagememo.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

; The Windows installer of zyn, one for each build (dist/pack.sh runs it):
;
;   makensis -DVERSION=0.1.0 -DARCH=win64|win32 -DFILES=FOLDER -DOUTFILE=SETUP.exe
;            [-DHOMEPAGE=URL] zyn.nsi
;
; FOLDER holds zyn.exe, README.txt, LICENSE.txt and THIRD-PARTY-LICENSES.txt,
; as the zip has them. The installer installs them into Program Files\zyn
; (the 64-bit Program Files and the 64-bit registry view for win64; the
; 32-bit ones, "Program Files (x86)" and WOW6432Node on a 64-bit Windows, for
; win32), adds a Start-menu folder with the show, the show in a window and
; the benchmark, and registers its uninstaller under Add/Remove Programs.
; Both may be installed side by side: each has its own folder, Start-menu
; folder and entry.
;
; An earlier install of the same build (its Add/Remove Programs entry) is
; upgraded: its folder is the one offered, and an install into another
; folder first runs the earlier one's own uninstaller, so there is only ever
; one. While a zyn.exe that would be replaced or removed runs, the installer
; and the uninstaller refuse (Windows does not let a running program's file
; be written): Retry or Cancel, and a silent run ends with status 2 and
; changes nothing.
;
; Silent: SETUP.exe /S [/D=C:\some folder] (/D last, unquoted), and
; uninstall.exe /S. The uninstaller removes the files it installed and the
; folders only when they are empty then, so a folder chosen with /D keeps
; whatever else a user put there.

!macro zynNeeds NAME
  !ifndef ${NAME}
    !error "needs -D${NAME}=...: -DVERSION=0.1.0 -DARCH=win64|win32 -DFILES=FOLDER -DOUTFILE=SETUP.exe"
  !endif
!macroend
!insertmacro zynNeeds VERSION
!insertmacro zynNeeds ARCH
!insertmacro zynNeeds FILES
!insertmacro zynNeeds OUTFILE

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
SetDateSave off ; installed files get the time of the install, not the build's
; A file that cannot be written fails the install (Retry or Cancel; a silent
; run cancels), never a file skipped and the install reported as done.
AllowSkipFiles off

!include LogicLib.nsh
!include x64.nsh
!include MUI2.nsh

!if "${ARCH}" == "win64"
  !define BITS "64-bit"
  !define MENU "zyn"
  !define DEFAULT_DIR "$PROGRAMFILES64\zyn"
!else if "${ARCH}" == "win32"
  !define BITS "32-bit"
  !define MENU "zyn (32-bit)"
  !define DEFAULT_DIR "$PROGRAMFILES\zyn"
!else
  !error "ARCH is win64 or win32, not ${ARCH}"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zyn"

Name "zyn ${VERSION} (${BITS})"
OutFile "${OUTFILE}"
BrandingText "zyn ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; The version resource Explorer shows: four numbers, then the strings.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "zyn"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "zyn ${VERSION} installer (${BITS})"
VIAddVersionKey "CompanyName" "the zyn developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the zyn developers, MIT licence"

; The pages, with zyn's icon: the licence, the folder, the files, and a
; last page that can start the show.
!define MUI_ICON "zyn.ico"
!define MUI_UNICON "zyn.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zyn.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start zyn"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show README.txt (keys, options, benchmark)"
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends the install or the uninstall: the reason in the details and, unless
; silent, a box; status 2.
!macro zynFail WHY
  DetailPrint "${WHY}"
  MessageBox MB_ICONSTOP "${WHY}" /SD IDOK
  SetErrorLevel 2
  Abort "${WHY}"
!macroend

; Waits while the zyn.exe on the stack exists and cannot be opened for
; writing, which is what Windows answers while it runs: Retry checks again,
; Cancel (and a silent run) fails. One for the installer, one for the
; uninstaller.
!macro zynNotRunningFunction UN
Function ${UN}zynNotRunning
  Exch $0
  Push $1
  ${DoWhile} ${FileExists} "$0"
    ClearErrors
    FileOpen $1 "$0" a
    ${IfNot} ${Errors}
      FileClose $1
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "zyn is running from $0, which this would replace or remove.$\r$\n$\r$\nEnd the show (Escape ends it), then choose Retry." /SD IDCANCEL IDRETRY retry
    !insertmacro zynFail "zyn is running from $0: end it, then run this again."
    retry:
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro zynNotRunningFunction ""
!insertmacro zynNotRunningFunction "un."

Var previousDir ; the folder of an earlier install of this build, or ""

Function .onInit
  !if "${ARCH}" == "win64"
    ${IfNot} ${RunningX64}
      MessageBox MB_ICONSTOP "This is zyn for 64-bit Windows; on this Windows, install the 32-bit one (win32)." /SD IDOK
      Abort
    ${EndIf}
    SetRegView 64
  !endif
  ; The folder offered (and a silent install's) is the earlier install's,
  ; else Program Files\zyn; /D= has set $INSTDIR already. (InstallDir and
  ; InstallDirRegKey would do this, but InstallDirRegKey reads the 32-bit
  ; registry view whatever SetRegView says.)
  ReadRegStr $previousDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "$previousDir"
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "${DEFAULT_DIR}"
  ${EndIf}
FunctionEnd

; An earlier install in another folder goes first, by its own uninstaller
; run in place (_?=, so that ExecWait waits for it); it cannot remove its
; own file then, which is done here.
Function removePreviousInstall
  ${If} $previousDir == ""
    Return
  ${EndIf}
  GetFullPathName $0 "$previousDir"
  GetFullPathName $1 "$INSTDIR"
  ${If} $0 == $1 ; StrCmp ignores case, as Windows names do
  ${OrIfNot} ${FileExists} "$previousDir\uninstall.exe"
    Return
  ${EndIf}
  Push "$previousDir\zyn.exe"
  Call zynNotRunning
  DetailPrint "Removing the earlier install in $previousDir"
  ClearErrors
  ExecWait '"$previousDir\uninstall.exe" /S _?=$previousDir' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    !insertmacro zynFail "The earlier install in $previousDir did not uninstall (status $0); uninstall it from Settings > Apps, then run this again."
  ${EndIf}
  Delete "$previousDir\uninstall.exe"
  RMDir "$previousDir"
FunctionEnd

Section "zyn"
  SetShellVarContext all ; the Start-menu folder is every user's
  Push "$INSTDIR\zyn.exe"
  Call zynNotRunning
  Call removePreviousInstall
  SetOutPath "$INSTDIR"
  File "${FILES}\zyn.exe"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\THIRD-PARTY-LICENSES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${MENU}"
  CreateShortcut "$SMPROGRAMS\${MENU}\zyn.lnk" "$INSTDIR\zyn.exe" "" "$INSTDIR\zyn.exe" 0 SW_SHOWNORMAL "" "The show, fullscreen"
  CreateShortcut "$SMPROGRAMS\${MENU}\zyn (window).lnk" "$INSTDIR\zyn.exe" "--window" "$INSTDIR\zyn.exe" 0 SW_SHOWNORMAL "" "The show in an 800 x 600 window"
  CreateShortcut "$SMPROGRAMS\${MENU}\zyn benchmark.lnk" "$INSTDIR\zyn.exe" "-bmark" "$INSTDIR\zyn.exe" 0 SW_SHOWNORMAL "" "The show in benchmark mode: the machine's score at the end"
  CreateShortcut "$SMPROGRAMS\${MENU}\README.lnk" "$INSTDIR\README.txt"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "zyn (${BITS})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the zyn developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\zyn.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  !ifdef HOMEPAGE
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  !else
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "$INSTDIR\README.txt"
  !endif
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size Add/Remove Programs shows, in KiB.
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  !if "${ARCH}" == "win64"
    SetRegView 64
  !endif
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Push "$INSTDIR\zyn.exe"
  Call un.zynNotRunning
  Delete "$SMPROGRAMS\${MENU}\zyn.lnk"
  Delete "$SMPROGRAMS\${MENU}\zyn (window).lnk"
  Delete "$SMPROGRAMS\${MENU}\zyn benchmark.lnk"
  Delete "$SMPROGRAMS\${MENU}\README.lnk"
  RMDir "$SMPROGRAMS\${MENU}"
  Delete "$INSTDIR\zyn.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-LICENSES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The Windows installer of zyn, one for each build (dist/pack.sh runs it):
;
;   makensis -DVERSION=0.1.0 -DARCH=win64|win32 -DFILES=FOLDER -DOUTFILE=SETUP.exe zyn.nsi
;
; FOLDER holds zyn.exe, README.txt, LICENSE.txt and THIRD-PARTY-LICENSES.txt,
; as the zip has them. The installer installs them into Program Files\zyn
; (the 64-bit Program Files and the 64-bit registry view for win64; the
; 32-bit ones, "Program Files (x86)" and WOW6432Node on a 64-bit Windows, for
; win32), adds a Start-menu
; folder with the show, the show in a window and the benchmark, and
; registers its uninstaller under Add/Remove Programs. Both may be installed
; side by side: each has its own folder, Start-menu folder and entry.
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

!include LogicLib.nsh
!include x64.nsh

!if "${ARCH}" == "win64"
  !define BITS "64-bit"
  !define MENU "zyn"
  InstallDir "$PROGRAMFILES64\zyn"
!else if "${ARCH}" == "win32"
  !define BITS "32-bit"
  !define MENU "zyn (32-bit)"
  InstallDir "$PROGRAMFILES\zyn"
!else
  !error "ARCH is win64 or win32, not ${ARCH}"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zyn"

Name "zyn ${VERSION} (${BITS})"
OutFile "${OUTFILE}"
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

LicenseData "${FILES}\LICENSE.txt"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  !if "${ARCH}" == "win64"
    ${IfNot} ${RunningX64}
      MessageBox MB_ICONSTOP "This is zyn for 64-bit Windows; on this Windows, install the 32-bit one (win32)." /SD IDOK
      Abort
    ${EndIf}
    SetRegView 64
  !endif
FunctionEnd

Section "zyn"
  SetShellVarContext all ; the Start-menu folder is every user's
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

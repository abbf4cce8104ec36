; The Windows installer of OSK ZABRO, built by scripts/package-windows.sh with
; NSIS (makensis) on Linux. The script passes:
;   VERSION      the release's version
;   STAGE        a folder laid out as the installation: "OSK ZABRO.exe",
;                zabro-render.exe, zabro.ico, LICENSE.txt, README.txt,
;                patterns\<the example pattern files> and VST3\<the two
;                bundles>, with patterns-install.nsh and patterns-uninstall.nsh
;                naming the pattern files
;   OUTFILE      the installer to write
; Installs the VST3 bundles into Common Files\VST3, where Windows hosts look,
; and the app, the renderer and the example patterns into
; Program Files\OSK Audio\OSK ZABRO, with a
; Start menu entry and an entry under Add/Remove Programs. /S installs and
; uninstalls silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define PRODUCT "OSK ZABRO"
!define PUBLISHER "OSK Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define BUNDLE "OSK ZABRO.vst3"
!define MULTI_BUNDLE "OSK ZABRO Multi.vst3"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}, GPL-3.0-or-later"

!define MUI_ICON "${STAGE}\zabro.ico"
!define MUI_UNICON "${STAGE}\zabro.ico"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${STAGE}\OSK ZABRO.exe"
    File "${STAGE}\zabro-render.exe"
    File "${STAGE}\zabro.ico"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\README.txt"
    SetOutPath "$INSTDIR\patterns"
    !include "${STAGE}\patterns-install.nsh"

    ; Each bundle is replaced whole, so no file of an older version stays.
    RMDir /r "$COMMONFILES64\VST3\${BUNDLE}"
    RMDir /r "$COMMONFILES64\VST3\${MULTI_BUNDLE}"
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${STAGE}\VST3\${BUNDLE}"
    File /r "${STAGE}\VST3\${MULTI_BUNDLE}"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\OSK ZABRO.exe" "" "$INSTDIR\zabro.ico"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zabro.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; The size Add/Remove Programs shows, in KiB: the program folder and the bundles.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${BUNDLE}" "/S=0K" $3 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${MULTI_BUNDLE}" "/S=0K" $4 $1 $2
    IntOp $0 $0 + $3
    IntOp $0 $0 + $4
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    RMDir /r "$COMMONFILES64\VST3\${BUNDLE}"
    RMDir /r "$COMMONFILES64\VST3\${MULTI_BUNDLE}"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    Delete "$INSTDIR\OSK ZABRO.exe"
    Delete "$INSTDIR\zabro-render.exe"
    Delete "$INSTDIR\zabro.ico"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\Uninstall.exe"
    !include "${STAGE}\patterns-uninstall.nsh"
    RMDir "$INSTDIR\patterns"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${PUBLISHER}"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The Windows installer of OSK ZABRO, built by scripts/package-windows.sh with
; NSIS (makensis) on Linux. The script passes:
;   VERSION      the release's version
;   STAGE        a folder laid out as the installation: "OSK ZABRO.exe",
;                zabro-render.exe, zabro.ico, LICENSE.txt, README.txt,
;                patterns\<the example pattern files>, kits\<the example
;                kit files> and VST3\<the two bundles>, with
;                patterns-install.nsh, patterns-uninstall.nsh,
;                kits-install.nsh and kits-uninstall.nsh naming the pattern
;                and kit files
;   OUTFILE      the installer to write
; Installs the VST3 bundles into Common Files\VST3, where Windows hosts look,
; the app, the renderer and the example patterns into
; Program Files\OSK Audio\OSK ZABRO and the example kits into
; ProgramData\OSK Audio\OSK ZABRO\Example Kits, where both plug-ins and the
; app look for them; adds a Start menu entry and an entry under Add/Remove
; Programs. Uninstalling removes exactly what was installed: the kits users
; saved themselves, in their own AppData\Roaming, are never touched. /S
; installs and uninstalls silently.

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
; With the shell folders of all users (.onInit), $APPDATA is ProgramData.
!define KITS "$APPDATA\${PUBLISHER}\${PRODUCT}\Example Kits"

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
    SetOutPath "${KITS}"
    !include "${STAGE}\kits-install.nsh"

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

    ; The size Add/Remove Programs shows, in KiB: the program folder, the
    ; bundles and the example kits.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${BUNDLE}" "/S=0K" $3 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${MULTI_BUNDLE}" "/S=0K" $4 $1 $2
    ${GetSize} "${KITS}" "/S=0K" $5 $1 $2
    IntOp $0 $0 + $3
    IntOp $0 $0 + $4
    IntOp $0 $0 + $5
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

    ; The example kits, each by name; the folders go only when nothing else
    ; is left in them.
    !include "${STAGE}\kits-uninstall.nsh"
    RMDir "${KITS}"
    RMDir "$APPDATA\${PUBLISHER}\${PRODUCT}"
    RMDir "$APPDATA\${PUBLISHER}"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

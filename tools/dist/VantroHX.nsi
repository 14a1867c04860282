; The Windows installer of Vantro HX (makensis, from `./vhx dist`).
;   makensis -DVERSION=X.Y.Z -DSTAGE=<folder with the files> -DOUTFILE=<installer.exe> VantroHX.nsi
;
; It installs VantroHX.exe, vantrohx-cli.exe and VantroHX.html into the folder of
; the host they manage (the program manages the host it lies beside), adds a
; Start-menu entry and an entry in the installed programs. The uninstaller
; first brings every plug-in back (the program's own uninstall), then removes
; the files; when a plug-in could not be brought back it removes nothing.
;
; Silent use:  VantroHX-X.Y.Z-setup.exe /S /D=C:\Program Files\Adobe\Photoshop 7.0
;              "<host folder>\Uninstall Vantro HX.exe" /S

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"

!define PRODUCT "Vantro HX"
!define PUBLISHER "Brenlock, Inc."
!define UNINSTALLER "Uninstall Vantro HX.exe"
!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\Adobe"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION} - ${PUBLISHER}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Var Hosts        ; the host folders found, separated by "|"
Var HostCount
Var HostListBox
Var HostName     ; the last part of the install folder: names the entries

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Vantro HX keeps named sets of the plug-ins of Adobe Premiere, Photoshop, After Effects and Illustrator, and switches between them.$\r$\n$\r$\nIt is installed into the folder of the host it manages (the folder that holds Photoshp.exe, Premiere.exe, AfterFX.exe or Illustrator.exe).$\r$\n$\r$\nClose the host before you go on."
!insertmacro MUI_PAGE_WELCOME
Page custom HostPageShow HostPageLeave
!define MUI_DIRECTORYPAGE_TEXT_TOP "Vantro HX manages the host whose folder it lies in. Choose the folder of the host: the one that holds Photoshp.exe, Premiere.exe, AfterFX.exe or Illustrator.exe and its Plug-ins folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Host folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE HostFolderLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\VantroHX.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\VantroHX.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the manual"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Every plug-in Vantro HX has disabled is first moved back into the host's plug-ins folder, and your sets (config.VantroHX) are deleted. Then the programs are removed. Close the host before you go on."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; True (1) in $0 when the folder on the stack holds a host's executable.
!macro IsHostFolder
    Exch $1
    StrCpy $0 0
    ${If} ${FileExists} "$1\Photoshp.exe"
    ${OrIf} ${FileExists} "$1\Premiere.exe"
    ${OrIf} ${FileExists} "$1\AfterFX.exe"
    ${OrIf} ${FileExists} "$1\Illustrator.exe"
        StrCpy $0 1
    ${EndIf}
    Pop $1
!macroend

; Adds the host folders found one level below the folder in $R0 to $Hosts.
Function FindHostsIn
    FindFirst $R1 $R2 "$R0\*"
    ${DoWhile} $R2 != ""
        ${If} $R2 != "."
        ${AndIf} $R2 != ".."
        ${AndIf} ${FileExists} "$R0\$R2\*"
            Push "$R0\$R2"
            !insertmacro IsHostFolder
            ${If} $0 == 1
                ${If} $Hosts == ""
                    StrCpy $Hosts "$R0\$R2"
                ${Else}
                    StrCpy $Hosts "$Hosts|$R0\$R2"
                ${EndIf}
                IntOp $HostCount $HostCount + 1
            ${EndIf}
        ${EndIf}
        FindNext $R1 $R2
    ${Loop}
    FindClose $R1
FunctionEnd

Function .onInit
    SetShellVarContext all
    StrCpy $Hosts ""
    StrCpy $HostCount 0
    StrCpy $R0 "$PROGRAMFILES64\Adobe"
    Call FindHostsIn
    ${If} "$PROGRAMFILES32" != "$PROGRAMFILES64"
        StrCpy $R0 "$PROGRAMFILES32\Adobe"
        Call FindHostsIn
    ${EndIf}
    ; Without /D, the first host found is the folder offered.
    ${If} $INSTDIR == "$PROGRAMFILES64\Adobe"
    ${AndIf} $HostCount > 0
        ${WordFind} "$Hosts" "|" "+1" $0
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

; The hosts found under Program Files\Adobe, one to pick; the folder page
; that follows shows the choice and takes any other folder.
Function HostPageShow
    ${If} $HostCount == 0
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Choose the host" "The hosts found under Program Files\Adobe."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "Vantro HX is installed into the folder of one host. Pick it here, or go on to choose another folder."
    Pop $0
    ${NSD_CreateListBox} 0 28u 100% 100u ""
    Pop $HostListBox
    StrCpy $1 1
    ${Do}
        ${WordFind} "$Hosts" "|" "+$1" $0
        ${If} $1 > $HostCount
            ${ExitDo}
        ${EndIf}
        ${NSD_LB_AddString} $HostListBox $0
        IntOp $1 $1 + 1
    ${Loop}
    ${NSD_LB_SelectString} $HostListBox $INSTDIR
    nsDialogs::Show
FunctionEnd

Function HostPageLeave
    ${NSD_LB_GetSelection} $HostListBox $0
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Function HostFolderLeave
    Push $INSTDIR
    !insertmacro IsHostFolder
    ${If} $0 == 0
        MessageBox MB_YESNO|MB_ICONQUESTION "$INSTDIR holds none of Photoshp.exe, Premiere.exe, AfterFX.exe or Illustrator.exe. Vantro HX manages the host it lies beside: install it there anyway?" /SD IDYES IDYES +2
        Abort
    ${EndIf}
FunctionEnd

Section "Vantro HX"
    SetShellVarContext all
    ${GetFileName} "$INSTDIR" $HostName
    SetOutPath "$INSTDIR"
    File "${STAGE}\VantroHX.exe"
    File "${STAGE}\vantrohx-cli.exe"
    File "${STAGE}\VantroHX.html"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} ($HostName).lnk" "$INSTDIR\VantroHX.exe" "" "$INSTDIR\VantroHX.exe" 0
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual ($HostName).lnk" "$INSTDIR\VantroHX.html"

    ; One entry per host folder: Vantro HX may manage several hosts.
    StrCpy $0 "${UNINSTALL_KEYS}\VantroHX $HostName"
    WriteRegStr HKLM $0 "DisplayName" "${PRODUCT} ($HostName)"
    WriteRegStr HKLM $0 "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM $0 "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM $0 "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM $0 "DisplayIcon" "$INSTDIR\VantroHX.exe"
    WriteRegStr HKLM $0 "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM $0 "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM $0 "NoModify" 1
    WriteRegDWORD HKLM $0 "NoRepair" 1
SectionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

; ${Locate}'s call for each file found below a disabled folder: one is enough.
Function un.FoundDisabledFile
    StrCpy $1 $R9
    Push "StopLocate"
FunctionEnd

Section "Uninstall"
    ${GetFileName} "$INSTDIR" $HostName
    ; The program's own uninstall first: every plug-in back into the
    ; plug-ins folder, config.VantroHX deleted. In silent mode the command
    ; line does it (the window program would show its messages in boxes
    ; that nobody answers); otherwise the window program, as /UNINSTALL.
    ${If} ${Silent}
        DetailPrint "vantrohx-cli.exe --host $\"$INSTDIR$\" uninstall"
        nsExec::ExecToLog '"$INSTDIR\vantrohx-cli.exe" --host "$INSTDIR" uninstall'
        Pop $0
    ${Else}
        ; The window program says what went wrong itself; its exit status
        ; is that of its main window (1: not OK), which says nothing here.
        DetailPrint "VantroHX.exe /UNINSTALL"
        ExecWait '"$INSTDIR\VantroHX.exe" /UNINSTALL'
        StrCpy $0 0
    ${EndIf}
    ; The program keeps config.VantroHX while a plug-in is still disabled
    ; (in use, the host running); a file left in a disabled folder is a
    ; plug-in not brought back, config.VantroHX or not. The programs then
    ; stay, so that the uninstall can be run again.
    StrCpy $2 $0
    StrCpy $1 ""
    ${Locate} "$INSTDIR\Plug-ins (disabled)" "/L=F /M=*" un.FoundDisabledFile
    ${Locate} "$INSTDIR\Plugins (disabled)" "/L=F /M=*" un.FoundDisabledFile
    ${If} $2 != 0
    ${OrIf} $1 != ""
    ${OrIf} ${FileExists} "$INSTDIR\config.VantroHX"
        MessageBox MB_OK|MB_ICONEXCLAMATION "Vantro HX could not bring every plug-in back into the plug-ins folder of $INSTDIR (is the host running?). Nothing was removed: close the host and run the uninstall again." /SD IDOK
        SetErrorLevel 3
        Abort "Nothing was removed: not every plug-in could be brought back."
    ${EndIf}

    ; A lock the program left (it ran while the host did, and found nothing
    ; to bring back) goes with it.
    Delete "$INSTDIR\config.VantroHX.lock"
    Delete "$INSTDIR\VantroHX.exe"
    Delete "$INSTDIR\vantrohx-cli.exe"
    Delete "$INSTDIR\VantroHX.html"
    Delete "$INSTDIR\${UNINSTALLER}"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} ($HostName).lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual ($HostName).lnk"
    ; The Start-menu folder goes with the last host's entries.
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey HKLM "${UNINSTALL_KEYS}\VantroHX $HostName"
SectionEnd

; The Windows installer: for the current user, no administrator rights. makensis is run by
; scripts/windows/package.sh with VERSION, STAGE (the program's folder), ICON, OUTFILE,
; INSTALLED_KB and STAGED (the list of the staged files and folders, as NSIS includes) defined.
; A 64-bit installer for the 64-bit program: it runs where the program does, also on a Wine
; without its 32-bit half.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Tonnelix"
!define PROGID "Tonnelix.Audio"
!define APPKEY "Software\Classes\Applications\tonnelix.exe"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tonnelix"
; Settings' Default apps: what the program can open, offered, never made the default.
!define CAPABILITIES "Software\Tonnelix\Capabilities"
; The user's library folder: the shortcut's working folder, where tonnelix.db and the logo live.
!define LIBRARY "$LOCALAPPDATA\Tonnelix"

!include "MUI2.nsh"
!include "Integration.nsh"
!include "WinVer.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "Tonnelix ${VERSION}"
InstallDir "$LOCALAPPDATA\Programs\Tonnelix"
; An upgrade goes where the last install went.
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Tonnelix"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "Tonnelix developers"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Tonnelix developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE own_folder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tonnelix.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--user-library"
!define MUI_FINISHPAGE_RUN_TEXT "Lancer Tonnelix"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    ${IfNot} ${AtLeastWin10}
        MessageBox MB_OK|MB_ICONSTOP "Tonnelix demande Windows 10 ou plus récent." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

; A folder the user chose that holds anything but an earlier Tonnelix gets a Tonnelix folder of
; its own inside it: the uninstaller then never touches what was there.
Function own_folder
    IfFileExists "$INSTDIR\uninstall.exe" done
    FindFirst $0 $1 "$INSTDIR\*"
    next:
        StrCmp $1 "" close
        StrCmp $1 "." skip
        StrCmp $1 ".." skip
        FindClose $0
        StrCpy $INSTDIR "$INSTDIR\Tonnelix"
        Goto done
    skip:
        FindNext $0 $1
        Goto next
    close:
    FindClose $0
    done:
FunctionEnd

; A running program cannot be replaced or removed whole: it is asked to close first.
!macro WAIT_FOR_CLOSE UN
Function ${UN}wait_for_close
    IfFileExists "$INSTDIR\tonnelix.exe" 0 closed
    check:
        ClearErrors
        FileOpen $0 "$INSTDIR\tonnelix.exe" a
        IfErrors 0 free
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Tonnelix est ouvert. Fermez sa fenêtre, puis cliquez sur Réessayer." \
            /SD IDCANCEL IDRETRY check
        Abort "Tonnelix est ouvert : fermez-le, puis recommencez."
    free:
        FileClose $0
    closed:
FunctionEnd
!macroend
!insertmacro WAIT_FOR_CLOSE ""
!insertmacro WAIT_FOR_CLOSE "un."

Section "Tonnelix"
    SetShellVarContext current
    ; A silent install's /D= is checked as the folder page checks a folder.
    IfSilent 0 +2
        Call own_folder
    Call wait_for_close
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The library folder, and the logo in it unless the user has one of their own.
    CreateDirectory "${LIBRARY}\image"
    IfFileExists "${LIBRARY}\image\TONNELIX.png" logo_done
        CopyFiles /SILENT "$INSTDIR\image\TONNELIX.png" "${LIBRARY}\image\TONNELIX.png"
        WriteRegDWORD HKCU "${UNINSTKEY}" "LogoPlaced" 1
    logo_done:

    ; The shortcut's working folder is the one SetOutPath names last.
    SetOutPath "${LIBRARY}"
    CreateShortcut "$SMPROGRAMS\Tonnelix.lnk" "$INSTDIR\tonnelix.exe" "--user-library" \
        "$INSTDIR\tonnelix.exe" 0
    SetOutPath "$INSTDIR"
    ; The shortcut takes the name the program's windows have for the taskbar, so they are grouped
    ; with it and pinning one pins it. Writing that property takes COM, which NSIS has not: the
    ; installed program does it, once; a shortcut without it still starts the program.
    ExecWait '"$INSTDIR\tonnelix.exe" --name-shortcut "$SMPROGRAMS\Tonnelix.lnk"'

    ; "Open with" for the three formats, never the default program of any of them. Explorer
    ; starts the program in the song's folder: the option takes it to the user's library.
    WriteRegStr HKCU "${APPKEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APPKEY}\DefaultIcon" "" "$INSTDIR\tonnelix.exe,0"
    WriteRegStr HKCU "${APPKEY}\shell\open\command" "" '"$INSTDIR\tonnelix.exe" --user-library "%1"'
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Fichier audio (Tonnelix)"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tonnelix.exe,0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tonnelix.exe" --user-library "%1"'
    !macro OPEN_WITH EXT
        WriteRegStr HKCU "${APPKEY}\SupportedTypes" "${EXT}" ""
        WriteRegStr HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
    !macroend
    !insertmacro OPEN_WITH ".mp3"
    !insertmacro OPEN_WITH ".flac"
    !insertmacro OPEN_WITH ".wav"
    WriteRegStr HKCU "${CAPABILITIES}" "ApplicationName" "${PRODUCT}"
    WriteRegStr HKCU "${CAPABILITIES}" "ApplicationDescription" "Lecteur de musique"
    WriteRegStr HKCU "${CAPABILITIES}\FileAssociations" ".mp3" "${PROGID}"
    WriteRegStr HKCU "${CAPABILITIES}\FileAssociations" ".flac" "${PROGID}"
    WriteRegStr HKCU "${CAPABILITIES}\FileAssociations" ".wav" "${PROGID}"
    WriteRegStr HKCU "Software\RegisteredApplications" "${PRODUCT}" "${CAPABILITIES}"
    ${NotifyShell_AssocChanged}

    ; Apps & features.
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\tonnelix.exe,0"
    WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "Tonnelix developers"
    WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTKEY}" "EstimatedSize" ${INSTALLED_KB}
    WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Call un.wait_for_close
    Delete "$SMPROGRAMS\Tonnelix.lnk"
    ; The logo goes only if the installer put it there; the library itself stays.
    ReadRegDWORD $0 HKCU "${UNINSTKEY}" "LogoPlaced"
    StrCmp $0 1 0 logo_kept
        Delete "${LIBRARY}\image\TONNELIX.png"
        RMDir "${LIBRARY}\image"
    logo_kept:
    !macro NO_OPEN_WITH EXT
        DeleteRegValue HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
        DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}\OpenWithProgids"
        DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}"
    !macroend
    !insertmacro NO_OPEN_WITH ".mp3"
    !insertmacro NO_OPEN_WITH ".flac"
    !insertmacro NO_OPEN_WITH ".wav"
    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    DeleteRegKey HKCU "${APPKEY}"
    DeleteRegValue HKCU "Software\RegisteredApplications" "${PRODUCT}"
    DeleteRegKey /ifempty HKCU "Software\RegisteredApplications"
    DeleteRegKey HKCU "${CAPABILITIES}"
    DeleteRegKey /ifempty HKCU "Software\Tonnelix"
    DeleteRegKey HKCU "${UNINSTKEY}"
    ${NotifyShell_AssocChanged}
    ; Exactly the files the installer put there, then their folders if nothing else is left in
    ; them: never what the user keeps in the same folder.
    !include "${STAGED}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd

; The Windows installer: for the current user, no administrator rights. makensis is run by
; scripts/windows/package.sh with VERSION, STAGE (the program's folder), ICON, OUTFILE and
; INSTALLED_KB defined.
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
; The user's library folder: the shortcut's working folder, where tonnelix.db and the logo live.
!define LIBRARY "$LOCALAPPDATA\Tonnelix"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Tonnelix"
ShowInstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Tonnelix"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "Tonnelix developers"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Tonnelix developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LoadLanguageFile "${NSISDIR}\Contrib\Language files\French.nlf"

Section "Tonnelix"
    SetShellVarContext current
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
    CreateShortcut "$SMPROGRAMS\Tonnelix.lnk" "$INSTDIR\tonnelix.exe" "" "$INSTDIR\tonnelix.exe" 0
    SetOutPath "$INSTDIR"

    ; "Open with" for the three formats, never the default program of any of them.
    WriteRegStr HKCU "${APPKEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APPKEY}\DefaultIcon" "" "$INSTDIR\tonnelix.exe,0"
    WriteRegStr HKCU "${APPKEY}\shell\open\command" "" '"$INSTDIR\tonnelix.exe" "%1"'
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Fichier audio (Tonnelix)"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tonnelix.exe,0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tonnelix.exe" "%1"'
    !macro OPEN_WITH EXT
        WriteRegStr HKCU "${APPKEY}\SupportedTypes" "${EXT}" ""
        WriteRegStr HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
    !macroend
    !insertmacro OPEN_WITH ".mp3"
    !insertmacro OPEN_WITH ".flac"
    !insertmacro OPEN_WITH ".wav"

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
    DeleteRegKey HKCU "${UNINSTKEY}"
    RMDir /r "$INSTDIR"
SectionEnd

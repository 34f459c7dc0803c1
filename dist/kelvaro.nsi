; Kelvaro's per-user installer. Built by the build (dist/CMakeLists.txt) with:
;   makensis -DVERSION=1.0.0 -DARCH=x64|x86 -DBIN=<folder of the programs> -DCHM=<Kelvaro.chm>
;            -DICON=<kelvaro.ico> -DPLUGINS=<plugins.nsh> -DOUTFILE=<Kelvaro-VERSION-ARCH-setup.exe> kelvaro.nsi
; plugins.nsh (made by the build) holds the macros InstallBundledPlugins and RemoveBundledPlugins
; over the bundled plugins' file names.
; Installs for the current user only, without elevation, into the user's own programs folder: that
; folder is writable, so the settings file and Log.txt beside the program work there.
; The uninstaller keeps the user's settings and Log.txt unless asked (its check box, or /PURGE).

Unicode true
!if "${ARCH}" == "x64"
  Target amd64-unicode
!endif

!define PRODUCT "Kelvaro"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvaro"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup (${ARCH})"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) the Kelvaro developers."

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${PLUGINS}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kelvaro.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Kelvaro.chm"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the help"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "Your settings and Log.txt stay, so that a new installation finds them. Check the box to remove them too."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "Kelvaro" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BIN}\kelvaro.exe"
  File "${BIN}\kelvaro-cli.exe"
  File "${BIN}\kv.exe"
  !if /FileExists "${BIN}\plugin-tool.exe"
    File "${BIN}\plugin-tool.exe"
  !endif
  File "${CHM}"
  SetOutPath "$INSTDIR\Plugins"
  !insertmacro InstallBundledPlugins
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\kelvaro.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} Help.lnk" "$INSTDIR\Kelvaro.chm"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  ; Apps and Features (Add or Remove Programs), for this user.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvaro.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.Kelvaro" UnSecProgram
  SectionIn RO
  SetShellVarContext current
  Delete "$INSTDIR\kelvaro.exe"
  Delete "$INSTDIR\kelvaro-cli.exe"
  Delete "$INSTDIR\kv.exe"
  Delete "$INSTDIR\plugin-tool.exe"
  Delete "$INSTDIR\Kelvaro.chm"
  ; What older versions deciphered a plugin into.
  Delete "$INSTDIR\Tmp.tmp"
  ; The bundled plugins; plugins the user added stay (with the folder) unless purged.
  !insertmacro RemoveBundledPlugins
  RMDir "$INSTDIR\Plugins"
  Delete "$INSTDIR\uninstall.exe"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} Help.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; "Load program when Windows starts" would start a program that is gone.
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
SectionEnd

Section /o "un.My settings and Log.txt" UnSecPurge
  SetShellVarContext current
  Delete "$INSTDIR\Kelvaro.ini"
  Delete "$INSTDIR\Log.txt"
  Delete "$INSTDIR\Plugins\*.plugin"
  RMDir "$INSTDIR\Plugins"
  ; The options: the user's application-data folder, and the Windows folder of older set-ups.
  Delete "$APPDATA\Kelvaro\Kelvaro.ini"
  RMDir "$APPDATA\Kelvaro"
  Delete "$WINDIR\Kelvaro.ini"
SectionEnd

Section "-un.Folder"
  RMDir "$INSTDIR" ; only when nothing of the user's is left in it
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecPurge}
  ${EndIf}
FunctionEnd

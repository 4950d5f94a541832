; The toVANTRA installer: the 64-bit program folder for all users of the machine, a Start-menu
; folder and an uninstaller listed in Windows' installed programs.
;
; Built by scripts/package-windows.sh, which lays out the program folder and passes with -D:
;   VERSION          the program's version, as Windows lists it (1.0.0)
;   FILE_VERSION     the same in four numbers, for the installer's own version resource
;   INSTALLED_KB     the size of the program folder, for Windows' list of programs
;   INSTALL_LIST     generated include: SetOutPath and File for every file of the folder
;   UNINSTALL_LIST   generated include: Delete for those files, RMDir for their subfolders
;   OUTFILE          the installer to write
;
; Silent use: toVANTRA-setup.exe /S [/D=C:\Other\Folder] and Uninstall.exe /S. Nothing on the way
; asks a question, so neither waits for an answer.

!ifndef VERSION | FILE_VERSION | INSTALLED_KB | INSTALL_LIST | UNINSTALL_LIST | OUTFILE
  !error "Build with scripts/package-windows.sh, which defines these with -D"
!endif

Unicode true
; The program is 64-bit only, and a 64-bit installer sees the 64-bit Program Files folder and
; registry without redirection.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define PRODUCT "toVANTRA"
!define PUBLISHER "The toVANTRA developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define START_MENU "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A new version goes where the last one was put.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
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

Section "${PRODUCT}" SectionProgram
  SectionIn RO

  ; An earlier installation in this folder takes its own files away first, so that a file this
  ; version no longer ships does not linger. It leaves what the program itself wrote there.
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    DetailPrint "Removing the earlier installation in $INSTDIR"
    ExecWait '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}

  !include "${INSTALL_LIST}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The folder stays as Program Files makes it: writable by administrators only, so that no
  ; user can replace a program or library that others run. The program then keeps each user's
  ; settings and logs in that user's application-data folder.

  ; Shortcuts start in the program folder, where the program keeps its files.
  SetOutPath "$INSTDIR"
  CreateDirectory "${START_MENU}"
  CreateShortcut "${START_MENU}\${PRODUCT}.lnk" "$INSTDIR\toVANTRA.exe"
  CreateShortcut "${START_MENU}\${PRODUCT} User Guide.lnk" "$INSTDIR\vt_UserGuide.pdf"
  CreateShortcut "${START_MENU}\${PRODUCT} Export File Reference.lnk" "$INSTDIR\vt_txtRef.pdf"
  CreateShortcut "${START_MENU}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\toVANTRA.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KB}
SectionEnd

Section "Uninstall"
  ; Only the files the installer put here: the folder may be one the user chose and keeps other
  ; files in, and the program's own settings and logs stay for a later installation.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${START_MENU}\${PRODUCT}.lnk"
  Delete "${START_MENU}\${PRODUCT} User Guide.lnk"
  Delete "${START_MENU}\${PRODUCT} Export File Reference.lnk"
  Delete "${START_MENU}\Uninstall ${PRODUCT}.lnk"
  RMDir "${START_MENU}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

#pragma once

// Shared small services: the version text, the application title with the
// message boxes that carry it, opening files and web addresses in the
// user's default programs, and the standard folders.

#include <QString>
#include <QStringList>

namespace ledgrove {

// Shell folder numbers GetSpecialFolderPath understands.
constexpr int CSIDL_PERSONAL = 0x0005;  // documents
constexpr int CSIDL_APPDATA = 0x001A;   // application data (XDG config home)

// The build's file version, "3.0.0.2".
QString GetFileVersion();
// The version text: the file version, then "-" and the first line of
// "origin.txt" beside the executable (at most 50 characters, trimmed) when
// that is not empty. ExeName empty: the running executable. Never fails.
QString GetAppVersion(const QString& ExeName = QString());
// The same from a given file version (empty: no version resource), for
// executables other than this build's and for tests.
QString ComposeAppVersion(const QString& FileVersion, const QString& ExeName);

void SetAppTitle(const QString& Title);
QString AppTitle();

// The caption text the main window's translation sets; GetDataFolder
// receives it and does not use it.
QString DataFolderCaptionText();
void SetDataFolderCaptionText(const QString& Text);

// A modal message box (plain text) with a Windows style number (16 error,
// 64 information, 36 question with Yes/No); an empty caption is AppTitle.
// Returns the button id (1 OK, 6 Yes, 7 No).
int ShowMessageBox(const QString& Text, unsigned short Flags, const QString& Caption = QString());
// Yes/No question captioned AppTitle; true on Yes.
bool Confirm(const QString& Text);

// Opens a file, or an address with a scheme, in its default program; the
// outcome is ignored.
void ShellOpen(const QString& FileName);
// Opens a web address in the browser: the registered browser program with
// the address as its one argument, else the default program. The address is
// percent-encoded first and never passes through a shell.
void OpenURL(const QString& URL);
// Percent-encodes what an address may not hold (blanks, non-ASCII, quotes)
// and keeps existing escapes.
QString EncodeURL(const QString& URL);

// Path of a special folder without a trailing separator; empty when unknown.
QString GetSpecialFolderPath(int CSIDL);
QString GetDocumentsFolder();  // with trailing "/"
QString GetTempFolder();       // with trailing "/"
// Base (documents when empty) + Name, each with a trailing "/", created when
// missing; returned even when it could not be created. Caption is unused.
QString GetDataFolder(const QString& Name, const QString& Caption, const QString& Base);

// Appends TrueText or FalseText; returns the new line's index.
int AddIfThen(QStringList& List, bool Condition, const QString& TrueText, const QString& FalseText);

// Clears the module texts (program end, tests).
void FinalizeUtils();

}  // namespace ledgrove

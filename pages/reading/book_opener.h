// Opening a downloaded package book named on the program's command line ("lectoria '\books\2001.rm'"):
// the book opens on its chapter catalogue as soon as the start-up pages are done.
#pragma once

class CLocalBookmarks;
class CPageManager;

// Whether a command-line text names a package book: a device path ending in ".rm".
int IsPackageBookPath(const char16_t* text);
// Remembers the book to open (the last one named wins).
void SetPendingBook(const char16_t* path);
int HasPendingBook();
// Opens the remembered book on its chapter catalogue once a page other than the splash page is on
// screen, offering the position the history holds for it; 1 when it was opened now.
int OpenPendingBook(CPageManager* manager, CLocalBookmarks* history = nullptr);

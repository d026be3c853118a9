// Opening a downloaded package book named on the program's command line ("lectoria '\books\2001.rm'"):
// the book opens on the book reading page as soon as the start-up pages are done.
#pragma once

class CPageManager;

// Whether a command-line text names a package book: a device path ending in ".rm".
int IsPackageBookPath(const char16_t* text);
// Remembers the book to open (the last one named wins).
void SetPendingBook(const char16_t* path);
int HasPendingBook();
// Opens the remembered book on the book reading page once a page other than the splash page is on
// screen; 1 when it was opened now.
int OpenPendingBook(CPageManager* manager);

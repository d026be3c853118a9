// The catalogue pages' place in the page factory.
#pragma once

// Puts the creators of the channel pages (7, 41, 42, 43) and the block content page (25) into the
// root view's creator table.
void RegisterCatalogPages();

// Registration of the download and bookshelf pages with the root view's page factory.
#pragma once

void RegisterDownloadPages();

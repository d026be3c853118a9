// Starting a download from a content's page: the portal is asked where the content's package is
// (downloadContent), and its answer opens the bookshelf on the running downloads with the new task.
#pragma once

struct tagLastReadRequest;

// Asks where the content of the request is (what-code 38).
void StartContentDownload(const tagLastReadRequest* request, int whatCode);

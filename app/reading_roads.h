// The roads between the reading pages, the catalogue pages and the viewers: each folder offers its
// hooks, and the application joins them here at start.
#pragma once

void InstallReadingRoads();

struct tagReaderFeeArgs;
// The reader's order prompt shown on the fee page, with the offer it was answered with.
void ShowReaderFeePage(const tagReaderFeeArgs* args, int requesterPageId);

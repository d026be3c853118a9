// Every reply record of the portal client in one include: chapters and bookmarks, content
// information, catalogues, blocks and ranks, and the list replies of the other families.
#pragma once

#include "portal/catalog_replies.h"
#include "portal/chapter_replies.h"
#include "portal/content_info_reply.h"

// libcurl, opened on the first transfer: a program that never downloads anything (a headless run
// that shows its first frame, say) does not map it, nor the thirty libraries it brings with it
// (TLS, SSH, LDAP, name resolution), whose loading and relocation made up much of the start-up.
#pragma once

#include <curl/curl.h>

// The libcurl functions the transfer worker uses.
struct CurlLibrary {
  decltype(&::curl_global_init) GlobalInit;
  decltype(&::curl_easy_init) EasyInit;
  decltype(&::curl_easy_reset) EasyReset;
  decltype(&::curl_easy_setopt) EasySetopt;
  decltype(&::curl_easy_cleanup) EasyCleanup;
  decltype(&::curl_multi_init) MultiInit;
  decltype(&::curl_multi_add_handle) MultiAddHandle;
  decltype(&::curl_multi_remove_handle) MultiRemoveHandle;
  decltype(&::curl_multi_perform) MultiPerform;
  decltype(&::curl_multi_info_read) MultiInfoRead;
  decltype(&::curl_multi_poll) MultiPoll;
  decltype(&::curl_multi_wakeup) MultiWakeup;
  decltype(&::curl_multi_cleanup) MultiCleanup;
  decltype(&::curl_slist_append) SlistAppend;
  decltype(&::curl_slist_free_all) SlistFreeAll;
};

// libcurl, opened and set up (curl_global_init) on the first call and kept until the process
// ends; null when it cannot be opened or lacks a function. The transfer workers call it before
// they touch libcurl, never the window's thread: the first call is the one owner of
// curl_global_init, which must not run beside any other libcurl call, and a worker that asks
// meanwhile waits for it to end.
const CurlLibrary* Curl();

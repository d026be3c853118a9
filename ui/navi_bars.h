// The sliding title strip ("TitleTab") of navigation pages and the bottom navigation bar ("NaviTab")
// in their plain form: top tab bars of equal tabs made from their skin element.
#pragma once
#include "ui/tab_bar.h"

class CLeftTabBar : public CTopTabBar {};
class CBottomTabBar : public CTopTabBar {};

// Factories: null when out of memory.
CLeftTabBar* CreateLeftTabBar(CAppFrame* frame, const char16_t* element);
CBottomTabBar* CreateBottomTabBar(CAppFrame* frame, const char16_t* element);

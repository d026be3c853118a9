// Layout metrics chosen once at start-up by screen size: font heights, reading font-size choices,
// text widths, a scale factor and the lengths of the design grid, each named after its value on a
// 240x320 screen. Nine screen sizes are supported; the values are a table, not a formula.
#pragma once

struct tagScreenMetrics {
  int m_nScreenWidth;
  int m_nScreenHeight;
  float m_fScale;
  int m_nFontLarge;
  int m_nFontMedium;
  int m_nFontNormal;
  int m_nFontReadDefault;
  int m_nReadFont1;
  int m_nReadFont2;
  int m_nReadFont3;
  int m_nReadFont4;
  int m_nReadFont5;
  int m_nReadFont6;
  int m_nReadFont7;
  int m_nReadFont8;
  int m_nReadFont9;
  int m_nReadFont10;
  int m_nReadFont11;
  int m_nReadFont12;
  int m_nReadFont13;
  int m_nReadFont14;
  int m_nReadFont15;
  int m_nReadFont16;
  int m_nTextWidth;
  int m_nTextWidthWide;
  int m_nLen1a;
  int m_nLen1b;
  int m_nLen2a;
  int m_nLen2b;
  int m_nLen2c;
  int m_nLen2d;
  int m_nLen2e;
  int m_nLen3a;
  int m_nLen3b;
  int m_nLen4a;
  int m_nLen4b;
  int m_nLen5a;
  int m_nLen5b;
  int m_nLen6;
  int m_nLen7;
  int m_nLen8a;
  int m_nLen8b;
  int m_nLen9;
  int m_nLen10a;
  int m_nLen10b;
  int m_nLen20a;
  int m_nLen20b;
  int m_nLen24;
  int m_nLen30;
  int m_nLen40;
  int m_nLen50a;
  int m_nLen50b;
  int m_nLen51;
  int m_nLen60;
  int m_nLen68;
  int m_nLen70;
  int m_nLen80a;
  int m_nLen80b;
  int m_nLen90a;
  int m_nLen90b;
  int m_nLen100a;
  int m_nLen100b;
  int m_nLen200;
};

// The one set of metrics, all 0 until InitScreenMetrics runs; read everywhere as plain values.
extern tagScreenMetrics g_screenMetrics;

// Sets every metric for the given screen size. An unlisted size sets nothing (every metric stays 0);
// the host refuses such sizes before start-up, see IsSupportedScreenSize.
void InitScreenMetrics(int width, int height);

// 1 for the nine screen sizes the metrics table covers.
int IsSupportedScreenSize(int width, int height);

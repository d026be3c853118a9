// Layout lengths of the personal pages by screen size (240x320, 240x400, 320x240, 320x480, 360x640,
// 480x640, 480x720, 480x800, 800x480), chosen from the current screen metrics.
#pragma once

struct tagPersonalMetrics {
  float scale;
  int listFont;     // default list font height
  int rowPad;       // row padding
  int margin;       // margin
  int smallGap;     // small gap
  int buttonGap;    // gap between buttons
  int comboWidth;   // combo box width
  int editWidth;    // edit field width
  int editExtra;    // extra edit height
  int headIndent;   // head picture indent
  int hintWidth;    // hint width
  int hintExtra;    // extra hint height
  int labelWidth;   // label width
  int lineGap;      // line gap
  int textGap;      // text gap
  int lineWidth;    // outline width
  // The message lists.
  int msgMargin;    // M
  int msgGap;       // G
  int msgInset;     // P
  int msgEdge;      // edge margin; a row's left margin is edge + P
  int msgButtonGap;
  int msgLabelExtra;
  int msgLabelReserve;
  // The consumption history.
  int consumeGap;       // vertical spacing of its rows
  int consumeMargin;    // row margin
  int monthDropWidth;   // month drop-down width
  int textLeft;         // text margin of the drop-down
};

// The metrics of the screen size the program runs at (240x320 values for unknown sizes).
const tagPersonalMetrics& PersonalMetrics();
